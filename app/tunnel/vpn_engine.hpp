#pragma once

#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "tunnel/service_client.hpp"
#include "tunnel/tunnel_engine.hpp"

namespace tovra::app {

struct VpnEngineTimings {
    int pingAttempts = 11;
    std::chrono::milliseconds pingPause{400};  // after each failed PING but the last
    std::chrono::milliseconds pollPeriod{1500};
};

// A connect the service refused: "service_start_failed:" and its reply.
class EngineException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tunnel service through its control channel. Work begun for an older `generation` (every
// connect and disconnect starts a new one) drops its results instead of being cancelled.
class VpnEngine final : public TunnelEngine {
    Q_OBJECT
public:
    explicit VpnEngine(ServiceClient client = ServiceClient(), VpnEngineTimings timings = {},
                       QObject* parent = nullptr);

    QCoro::Task<bool> waitForService() override;
    QCoro::Task<void> connect(ServerEntryPtr server) override;
    QCoro::Task<void> disconnect() override;
    // Polls STATUS every period on behalf of generation `g`: a running status is a connected event
    // with the counters; anything else stops polling with an error event. There is no retry.
    void startPolling(std::uint64_t g);

    std::uint64_t generation() const { return m_generation; }
    const ServiceClient& client() const { return m_client; }

private:
    QCoro::Task<void> poll(std::uint64_t g);

    ServiceClient m_client;
    VpnEngineTimings m_timings;
    QTimer m_pollTimer;
    std::uint64_t m_pollGeneration = 0;
    std::optional<QDateTime> m_connectedAt;
    std::uint64_t m_generation = 0;
};

}  // namespace tovra::app
