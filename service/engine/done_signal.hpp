#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tovra::service {

// One-shot signal that a proxy-core process has ended: closed once by the process's watcher,
// waited on by anyone else.
class DoneSignal {
public:
    void close() {
        {
            std::lock_guard lock(m_mu);
            m_closed = true;
        }
        m_cv.notify_all();
    }

    bool isClosed() const {
        std::lock_guard lock(m_mu);
        return m_closed;
    }

    // True when the signal was closed within `timeout`.
    bool waitFor(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(m_mu);
        return m_cv.wait_for(lock, timeout, [this] { return m_closed; });
    }

private:
    mutable std::mutex m_mu;
    mutable std::condition_variable m_cv;
    bool m_closed = false;
};

}  // namespace tovra::service
