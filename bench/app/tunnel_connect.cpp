// How long the controller takes to bring the tunnel up and down against the real service with the
// stand-in core, against a baseline from the same run: one bare PING exchange, and START→OK and
// STOP→OK sent straight to the service. Runs as root in a private network namespace of its own, so
// the service's port and adapter touch nothing on the machine.
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "netns.hpp"
#include "profiles/outbound_for_profile.hpp"
#include "service_run.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/service_client.hpp"
#include "tunnel/vpn_engine.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovra::app::ConnectionController;
using VpnState = ConnectionController::VpnState;

// The loop in main runs 21 times, because round 0 is dropped. With 20 samples kept, p50 is the
// 10th smallest value and p90 the 18th.
constexpr int kRounds = 20;
const std::string kLink =
    "vless://11111111-2222-3333-4444-555555555555@192.0.2.1:443?security=tls&sni=example.com#A";

// Hands the controller a single entry built from kLink without any I/O, so loading the server list
// cannot fail on a download.
struct OneServer final : tovra::app::SubscriptionSource {
    QCoro::Task<tovra::app::SubscriptionResult> load() override {
        tovra::app::SubscriptionResult result;
        result.entries = {std::make_shared<const tovra::app::ServerEntry>(
            tovra::app::ServerEntry{"A", std::nullopt, kLink, true})};
        // Nothing is awaited here; the co_return is what makes the function a coroutine, as the
        // Task return type needs.
        co_return result;
    }
};

// Runs the event loop until `done` holds or `limit` passes; false on the limit.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so a state already reached returns true whatever
    // the limit. The limit is only checked between passes, so a slow handler can overrun it.
    while (!done()) {
        if (clock.elapsed() > limit.count()) return false;
        // Without WaitForMoreEvents this returns at once when nothing is pending, so the loop
        // spins rather than sleeps and notices a state change with little delay.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Nearest-rank percentile.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    // Adding just under 1 and truncating rounds up, while a whole product stays put: 0.9 * 20 +
    // 0.999999 = 18.999999 gives rank 18, and 0.9 * 19 = 17.1 also gives 18. The list must not be
    // empty, since the clamp below needs an upper bound of at least 1.
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size()) + 0.999999);
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void report(const char* name, const std::vector<double>& values) {
    std::printf("%-40s p50 %8.1f ms   p90 %8.1f ms\n", name, percentile(values, 0.5),
                percentile(values, 0.9));
}

}  // namespace

int main(int argc, char** argv) {
    // Empty when the stand-in core was not built.
    if (std::string_view(TOVRA_FAKE_CORE_BINARY).empty()) {
        std::fprintf(stderr, "the stand-in core was not built (configure with tests on)\n");
        return 1;
    }
    if (::geteuid() != 0) {
        std::fprintf(stderr, "needs root: it runs the service in a private network namespace\n");
        return 1;
    }
    // An empty string means success. This comes before the application, the service and the client
    // are created, so that the sockets they open belong to the new namespace.
    if (const std::string failure = tovra::test::enterPrivateNetwork(); !failure.empty()) {
        std::fprintf(stderr, "no private network namespace: %s\n", failure.c_str());
        return 1;
    }
    QCoreApplication app(argc, argv);

    tovra::test::ServiceRun service(TOVRA_SERVICE_BINARY, TOVRA_FAKE_CORE_BINARY);
    const fs::path tokenPath = service.tokenPath();
    // Stays 1 unless every round passes, so a service that fails to start also ends in a failing
    // exit code.
    int status = 1;
    if (service.start()) {
        // The product's own timings throughout.
        const tovra::app::ServiceClient client(QString::fromStdString(tokenPath.string()));
        tovra::app::VpnEngine engine(client);
        OneServer source;
        ConnectionController controller(engine, &source, nullptr);
        QCoro::waitFor(controller.loadServers());
        // Built from the same link as the controller's only entry, so the direct START and the
        // controller's connect concern the same server.
        const QString outbound = QString::fromStdString(
            tovra::app::outboundText(tovra::app::outboundForProfile(kLink, std::nullopt)));

        QElapsedTimer clock;
        // Pings are repeated for up to 10 seconds, as the service may not be listening yet right
        // after its start.
        clock.start();
        bool up = false;
        while (!up && clock.elapsed() < 10000) up = QCoro::waitFor(client.ping());

        std::vector<double> ping, start, stop, connect, disconnect;
        // Starting from the ping result skips all rounds when the service never answered.
        bool ok = up;
        // Round 0 warms up and is not counted.
        for (int round = 0; ok && round <= kRounds; ++round) {
            clock.restart();
            ok = QCoro::waitFor(client.ping());
            const double pingMs = msSince(clock);

            clock.restart();
            const QString started = QCoro::waitFor(client.startTunnel(outbound));
            const double startMs = msSince(clock);
            clock.restart();
            const QString stopped = QCoro::waitFor(client.stopTunnel());
            const double stopMs = msSince(clock);
            // The direct tunnel has to be stopped again before the controller's turn. A failure
            // here does not leave the round early; it makes the later checks short-circuit and
            // ends the loop after the message below.
            ok = ok && started == QLatin1String("OK") && stopped == QLatin1String("OK");

            clock.restart();
            // The returned flag is ignored, because success is judged by the controller's state.
            // The measured time covers both this call and the wait for Connected.
            [[maybe_unused]] const bool current = QCoro::waitFor(controller.connect());
            ok = ok && spinUntil([&] { return controller.state() == VpnState::Connected; }, 10s);
            const double connectMs = msSince(clock);
            clock.restart();
            QCoro::waitFor(controller.disconnect());
            // No spinning here: the state must already be Disconnected when the awaited call
            // returns.
            ok = ok && controller.state() == VpnState::Disconnected;
            const double disconnectMs = msSince(clock);

            if (!ok) {
                std::fprintf(stderr, "round %d failed: START %s, STOP %s, controller %d %s\n", round,
                             qPrintable(started), qPrintable(stopped), static_cast<int>(controller.state()),
                             qPrintable(controller.errorCode()));
            } else if (round > 0) {
                ping.push_back(pingMs);
                start.push_back(startMs);
                stop.push_back(stopMs);
                connect.push_back(connectMs);
                disconnect.push_back(disconnectMs);
            }
        }
        // Reaching this with ok set means all 20 samples are in each list, which the percentiles
        // rely on. A failed round has already printed its own message, so only the missing PING
        // answer is left to report.
        if (ok) {
            std::printf(
                "%d rounds, product timings (PING pause 400 ms; adapter waits on change notifications, "
                "polls 200 ms / 150 ms as fallback)\n",
                kRounds);
            std::printf("baseline:\n");
            report("  bare PING round trip", ping);
            report("  START -> OK on the wire", start);
            report("  STOP -> OK on the wire", stop);
            std::printf("controller:\n");
            report("  connect() -> Connected", connect);
            report("  disconnect() -> Disconnected", disconnect);
            status = 0;
        } else if (!up) {
            std::fprintf(stderr, "the service never answered PING\n");
        }
    }
    return status;
}
