#pragma once

#include <chrono>
#include <memory>

namespace tovra::service::platform {

// Tells a waiter that the system's interfaces or their addresses may have changed, so that a wait
// for the tunnel adapter to appear or to go looks again at once instead of at its next poll.
// Every change made after watchAdapters() returned wakes the waiter; a wake-up does not say what
// changed, and may be for an unrelated interface. Used by one thread at a time.
class AdapterWatch {
public:
    virtual ~AdapterWatch() = default;
    // Blocks until a change may have happened since the previous call (true) or `timeout` has
    // passed (false). Changes that came before this call return at once.
    virtual bool waitForChange(std::chrono::milliseconds timeout) = 0;
};

// Subscribes to the system's notifications of interface and address changes; nullptr when they
// cannot be had, and the caller then polls.
std::unique_ptr<AdapterWatch> watchAdapters();

}  // namespace tovra::service::platform
