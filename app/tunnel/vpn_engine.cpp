/*
 * Drives the tunnel through service requests and reports progress as engine events. A successful
 * connect starts a repeating status poll, whose replies become counter updates or an error.
 * Connect and disconnect both raise a shared generation number, which connect and poll compare
 * after their awaits to notice that they have been overtaken.
 */
#include "tunnel/vpn_engine.hpp"

#include <QCoro/QCoroTimer>

#include "profiles/outbound_for_profile.hpp"

namespace tovra::app {

VpnEngine::VpnEngine(ServiceClient client, VpnEngineTimings timings, QObject* parent)
    : TunnelEngine(parent), m_client(std::move(client)), m_timings(timings) {
    m_pollTimer.setInterval(m_timings.pollPeriod);
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        // Polls may overlap: each uses its own connection and checks the generation on return.
        if (m_pollGeneration == m_generation) [[maybe_unused]]
            auto running = poll(m_pollGeneration);
    });
}

QCoro::Task<bool> VpnEngine::waitForService() {
    // With 11 attempts, this loop makes up to ten pings, each failure followed by 400 ms, and the
    // last ping comes after it without a pause. A count of 1 or less still pings once.
    for (int i = 1; i < m_timings.pingAttempts; ++i) {
        if (co_await m_client.ping()) co_return true;
        // A precise timer: the default coarse one may fire up to 5 % early.
        QTimer pause;
        pause.setTimerType(Qt::PreciseTimer);
        pause.setSingleShot(true);
        pause.start(m_timings.pingPause);
        co_await qCoro(pause).waitForTimeout();
    }
    const bool answered = co_await m_client.ping();
    co_return answered;
}

QCoro::Task<void> VpnEngine::connect(ServerEntryPtr server) {
    const std::uint64_t g = ++m_generation;
    m_pollTimer.stop();
    emitEvent(EngineEvent{EngineState::Connecting, 0, 0});
    // A profile that does not convert throws SingboxConfigException out of connect.
    const std::string outbound = outboundText(outboundForProfile(server->shareLink, server->xrayConfig));
    const QString reply = co_await m_client.startTunnel(QString::fromStdString(outbound));
    // A newer connect or disconnect ran during the await, so even a failure reply is dropped here
    // instead of thrown.
    if (m_generation != g) co_return;
    if (reply != QLatin1String("OK")) {
        // No Error event precedes the throw; the caller learns of the failure from the exception
        // alone.
        throw EngineException("service_start_failed:" + reply.toStdString());
    }
    m_connectedAt = QDateTime::currentDateTimeUtc();
    emitEvent(EngineEvent{EngineState::Connected, 0, 0});
    startPolling(g);
}

void VpnEngine::startPolling(std::uint64_t g) {
    m_pollTimer.stop();
    m_pollGeneration = g;
    m_pollTimer.start();
}

QCoro::Task<void> VpnEngine::poll(std::uint64_t g) {
    const ServiceStatus status = co_await m_client.readStatus();
    if (m_generation != g) co_return;
    if (status.running) {
        emitEvent(EngineEvent{EngineState::Connected, status.sentBytes, status.receivedBytes});
    } else {
        m_pollTimer.stop();
        emitEvent(EngineEvent{EngineState::Error, 0, 0});
    }
}

QCoro::Task<void> VpnEngine::disconnect() {
    // Raised before STOP is sent, so a poll still in flight cannot report the intended stop as an
    // error.
    ++m_generation;
    m_pollTimer.stop();
    emitEvent(EngineEvent{EngineState::Disconnecting, 0, 0});
    const QString reply = co_await m_client.stopTunnel();
    // A reply other than "OK" does not show that the tunnel is still up, so the status is asked as
    // well; only a RUNNING answer makes this an error.
    if (reply != QLatin1String("OK") && co_await m_client.isTunnelRunning()) {
        emitEvent(EngineEvent{EngineState::Error, 0, 0});
        co_return;
    }
    m_connectedAt.reset();
    emitEvent(EngineEvent{EngineState::Disconnected, 0, 0});
}

}  // namespace tovra::app
