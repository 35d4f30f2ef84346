#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "latency/server_endpoint.hpp"

namespace tovra::app {

struct ProbeLimits {
    int parallel = 16;                        // connects in flight at once
    std::chrono::milliseconds timeout{2000};  // from the start of a connect to giving up on it
};

// Measures how long a TCP connect to each endpoint takes (the name look-up is not counted, the
// timeout covers both). Nothing is sent: the connection is closed as soon as it stands.
class LatencyProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoAnswer = -1;  // refused, unreachable, timed out or no endpoint at all

    explicit LatencyProbe(ProbeLimits limits = {}, QObject* parent = nullptr);
    ~LatencyProbe() override;

    // Measures the targets in order, replacing a run in progress. A missing endpoint is reported
    // as kNoAnswer straight away.
    void start(std::vector<std::optional<ServerEndpoint>> targets);
    // Stops the run: no more results, no `finished`.
    void cancel();
    bool running() const { return m_reported < m_targets.size(); }
    std::size_t reported() const { return m_reported; }
    std::size_t total() const { return m_targets.size(); }
    // Connects under way now; never more than the limit.
    int inFlight() const;

signals:
    // The time of targets[index] in whole milliseconds, or kNoAnswer.
    void measured(std::size_t index, int milliseconds);
    void finished();

private:
    struct Slot {
        QPointer<QTcpSocket> socket;
        QPointer<QTimer> deadline;
        QElapsedTimer clock;
        std::size_t index = 0;
    };

    void fill();
    void launch(Slot& slot, std::size_t index);
    void settle(Slot& slot, int milliseconds);
    void report(std::size_t index, int milliseconds);
    void stopSlots();

    ProbeLimits m_limits;
    std::vector<std::optional<ServerEndpoint>> m_targets;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::size_t m_next = 0;      // the first target not yet started
    std::size_t m_reported = 0;  // results given so far
    bool m_filling = false;
};

}  // namespace tovra::app
