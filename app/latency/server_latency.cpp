/*
 * Runs connect tests over a list of servers and keeps each result with its time, keyed by a hash
 * of the profile text. A test turns the entries into endpoints for the probe, whose results come
 * back as indexes into m_testing; they are stored at once, but listeners hear of them in batches
 * through flush(). Age is judged on reading, so an expired result stays in the map, passed over,
 * until it is overwritten or cleared.
 */
#include "server_latency.hpp"

#include <algorithm>
#include <string_view>

namespace tovra::app {

namespace {

constexpr std::chrono::milliseconds kBatchInterval{200};

}  // namespace

ServerLatency::ServerLatency(Clock clock, ProbeLimits limits, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_probe(limits) {
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchInterval);
    connect(&m_batch, &QTimer::timeout, this, &ServerLatency::flush);
    m_expiry.setSingleShot(true);
    // The extra second puts the interval past the greatest age fresh() still accepts: 601000 ms
    // against 600000.
    m_expiry.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kKeptFor) +
                         std::chrono::seconds(1));
    connect(&m_expiry, &QTimer::timeout, this, &ServerLatency::resultsChanged);
    connect(&m_probe, &LatencyProbe::measured, this, &ServerLatency::onMeasured);
    connect(&m_probe, &LatencyProbe::finished, this, [this] {
        m_testing.clear();
        flush();
        emit runningChanged();
    });
}

std::size_t ServerLatency::keyOf(const ServerEntry& entry) {
    // A view of the stored text: this runs for every entry of a list, and must not copy it.
    const std::string_view profile = entry.shareLink    ? std::string_view(*entry.shareLink)
                                     : entry.xrayConfig ? std::string_view(*entry.xrayConfig)
                                                        : std::string_view(entry.name);
    return std::hash<std::string_view>{}(profile);
}

void ServerLatency::test(std::vector<ServerEntryPtr> servers) {
    const bool wasRunning = running();
    std::vector<std::optional<ServerEndpoint>> targets;
    targets.reserve(servers.size());
    for (const ServerEntryPtr& entry : servers) {
        // An empty target holds the entry's place, so the probe's indexes still match m_testing.
        targets.push_back(entry ? serverEndpoint(*entry) : std::nullopt);
    }
    // Set before the start: the probe reports targets without an endpoint from inside start(), and
    // onMeasured() looks them up here.
    m_testing = std::move(servers);
    m_probe.start(std::move(targets));
    if (running() != wasRunning) emit runningChanged();
    emit progressChanged();
}

void ServerLatency::cancel() {
    if (!running()) return;
    m_probe.cancel();
    m_testing.clear();
    flush();
    emit runningChanged();
}

void ServerLatency::onMeasured(std::size_t index, int milliseconds) {
    if (index >= m_testing.size() || !m_testing[index]) return;
    m_results[keyOf(*m_testing[index])] = Result{milliseconds, m_clock()};
    // A running timer is left alone: results at 0, 50 and 150 ms go out together at 200, while
    // restarting it would put them off for as long as results kept coming.
    if (!m_batch.isActive()) m_batch.start();
}

void ServerLatency::remember(const ServerEntry& entry, int milliseconds) {
    m_results[keyOf(entry)] = Result{std::max(kNoAnswer, milliseconds), m_clock()};
    flush();
}

void ServerLatency::clear() {
    m_results.clear();
    flush();
}

void ServerLatency::flush() {
    m_batch.stop();
    m_expiry.start();
    emit progressChanged();
    emit resultsChanged();
}

bool ServerLatency::fresh(const Result& result, const QDateTime& now) {
    const qint64 age = result.at.msecsTo(now);
    // The age is negative when the clock was set back after the measurement; such a result does
    // not count.
    return age >= 0 && age <= std::chrono::duration_cast<std::chrono::milliseconds>(kKeptFor).count();
}

std::optional<int> ServerLatency::latencyOf(const ServerEntry& entry) const {
    return m_results.empty() ? std::nullopt : latencyAt(entry, m_clock());
}

std::optional<int> ServerLatency::latencyAt(const ServerEntry& entry, const QDateTime& now) const {
    const auto found = m_results.find(keyOf(entry));
    if (found == m_results.end() || !fresh(found->second, now)) return std::nullopt;
    return found->second.milliseconds;
}

ServerEntryPtr ServerLatency::fastest(const std::vector<ServerEntryPtr>& servers) const {
    if (m_results.empty()) return nullptr;
    const QDateTime now = m_clock();
    ServerEntryPtr best;
    int bestTime = 0;
    for (const ServerEntryPtr& entry : servers) {
        if (!entry) continue;
        const std::optional<int> time = latencyAt(*entry, now);
        // Strictly less, so times of 40, 25 and 25 give the second entry, not the third.
        if (time && *time != kNoAnswer && (!best || *time < bestTime)) {
            best = entry;
            bestTime = *time;
        }
    }
    return best;
}

}  // namespace tovra::app
