#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "catalogue/server_entry.hpp"
#include "latency/latency_probe.hpp"

namespace tovra::app {

// The servers' measured connect times, and the test that measures them on the user's demand
// (never on its own: a probe of every server tells each network on the way which service the
// user has). A result is kept for ten minutes; it belongs to the server's profile, so it survives
// a reload of the same list.
class ServerLatency : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kKeptFor{10};
    static constexpr int kNoAnswer = LatencyProbe::kNoAnswer;

    using Clock = std::function<QDateTime()>;
    explicit ServerLatency(Clock clock, ProbeLimits limits = {}, QObject* parent = nullptr);

    // Measures every server of the list, cancelling a test that is running.
    void test(std::vector<ServerEntryPtr> servers);
    void cancel();
    bool running() const { return m_probe.running(); }
    std::size_t measured() const { return m_probe.reported(); }
    std::size_t total() const { return m_probe.total(); }

    // Records a time measured now for the entry (kNoAnswer: it did not answer) and tells the
    // listeners at once.
    void remember(const ServerEntry& entry, int milliseconds);

    // Forgets every result (a test under way goes on).
    void clear();

    // The entry's time in milliseconds, kNoAnswer when it did not answer, none when it has no
    // result of the last ten minutes.
    std::optional<int> latencyOf(const ServerEntry& entry) const;
    // Of the list, the entry with the lowest time of the last ten minutes (the first of equals);
    // null when none has one.
    ServerEntryPtr fastest(const std::vector<ServerEntryPtr>& servers) const;

signals:
    void runningChanged();
    void progressChanged();
    // Results arrived (at most a few times a second while a test runs) or grew too old.
    void resultsChanged();

private:
    struct Result {
        int milliseconds = kNoAnswer;
        QDateTime at;
    };

    static std::size_t keyOf(const ServerEntry& entry);
    static bool fresh(const Result& result, const QDateTime& now);
    std::optional<int> latencyAt(const ServerEntry& entry, const QDateTime& now) const;
    void onMeasured(std::size_t index, int milliseconds);
    void flush();

    Clock m_clock;
    LatencyProbe m_probe;
    std::vector<ServerEntryPtr> m_testing;  // the list of the test under way
    std::unordered_map<std::size_t, Result> m_results;
    QTimer m_batch;   // gathers results before telling the listeners
    QTimer m_expiry;  // tells them when the newest results have grown too old
};

}  // namespace tovra::app
