#include "shell/leftover_tunnel.hpp"

#include "base/debug_log.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/service_client.hpp"

namespace tovra::app {

QCoro::Task<bool> stopLeftoverTunnel(const ServiceClient& client, ConnectionController& controller) {
    const auto attempt = controller.attempt();
    const bool running = co_await client.isTunnelRunning();
    if (!running) co_return false;
    // A connect or disconnect of the user's own since we asked owns the tunnel now.
    if (controller.attempt() != attempt || controller.state() != ConnectionController::VpnState::Disconnected)
        co_return false;
    const QString reply = co_await client.stopTunnel();
    DebugLog::write(QStringLiteral("[bootstrap] a tunnel left from an earlier run was stopped: ") + reply);
    co_return reply == QLatin1String("OK");
}

}  // namespace tovra::app
