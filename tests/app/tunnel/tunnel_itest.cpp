// The application's side of the tunnel against the real service binary, with the stand-in proxy
// core beside it, inside this test's own network namespace.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "netns.hpp"
#include "prerequisite.hpp"
#include "profiles/outbound_for_profile.hpp"
#include "qt_test_app.hpp"
#include "service_run.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/vpn_engine.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovra::app::ConnectionController;
using tovra::app::ServerEntry;
using tovra::app::ServerEntryPtr;
using tovra::app::SubscriptionResult;
using tovra::test::spinUntil;
using VpnState = ConnectionController::VpnState;

constexpr auto kPoll = 300ms;
constexpr auto kStatusLimit = 1000ms;

// The name goes into the link's fragment unescaped, so it must be plain text. The host is what
// later tells the two servers apart in the service's configuration.
ServerEntryPtr linkServer(const std::string& name, const std::string& host) {
    return std::make_shared<const ServerEntry>(ServerEntry{
        name, std::nullopt,
        "vless://11111111-2222-3333-4444-555555555555@" + host + ":443?security=tls&sni=example.com#" + name,
        true});
}

struct TwoServers final : tovra::app::SubscriptionSource {
    // Every load returns these same objects, so tests can compare the controller's selection with
    // them by pointer.
    ServerEntryPtr a = linkServer("A", "192.0.2.1"), b = linkServer("B", "192.0.2.2");
    QCoro::Task<SubscriptionResult> load() override {
        SubscriptionResult result;
        result.entries = {a, b};
        co_return result;
    }
};

// The service as installed: its executable with "sing-box" beside it (unless left out), its data
// in a ProgramData folder of the test's own.
class TunnelTest : public testing::Test {
protected:
    // The controller refers to the engine and the subscriptions, so it is declared last and
    // destroyed first.
    std::unique_ptr<tovra::test::ServiceRun> service;
    TwoServers subscriptions;
    std::unique_ptr<tovra::app::VpnEngine> engine;
    std::unique_ptr<ConnectionController> controller;

    void SetUp() override {
        TOVRA_REQUIRE_NETNS();
        tovra::test::qtApp();
        // Only prepared here and started by startService, so a test can take the core away first
        // or run without any service.
        service = std::make_unique<tovra::test::ServiceRun>(TOVRA_SERVICE_BINARY, TOVRA_FAKE_CORE_BINARY);
        // The token file need not exist yet, since the client reads it for every request.
        const tovra::app::ServiceClient client(
            QString::fromStdString(service->tokenPath().string()), tovra::app::kServicePort,
            tovra::app::ServiceClientTimings{kStatusLimit, 30s, 15s, kStatusLimit});
        // Eleven PINGs with 50 ms between them, then a poll every kPoll once connected.
        engine =
            std::make_unique<tovra::app::VpnEngine>(client, tovra::app::VpnEngineTimings{11, 50ms, kPoll});
        controller = std::make_unique<ConnectionController>(*engine, &subscriptions, nullptr);
        // Gives the controller its selection, the first server, before a test connects.
        tovra::test::run(controller->loadServers());
    }
    void TearDown() override {
        // The controller is null if SetUp ended at the namespace requirement. The tunnel is taken
        // down while the service still runs to answer.
        if (controller && controller->state() != VpnState::Disconnected)
            tovra::test::run(controller->disconnect());
        // Lets a poll that is already under way finish before the service goes.
        tovra::test::spinFor(2 * kPoll);
        service.reset();
    }

    // Starts the service, with the stand-in core beside it or without one.
    void startService(bool withCore, const std::vector<std::string>& extraEnv = {}) {
        if (!withCore) fs::remove(service->corePath());
        ASSERT_TRUE(service->start(extraEnv));
    }

    // Negative when no core is running.
    pid_t corePid() const { return service->corePid(); }

    bool connectAndWait() {
        // Two conditions: connect has to return true, and the state has to become Connected within
        // 10 seconds.
        const bool current = tovra::test::run(controller->connect());
        return current && spinUntil([this] { return controller->state() == VpnState::Connected; }, 10000ms);
    }
};

// Why the tests that carry a tunnel cannot run here, or empty.
std::string coreMissing() {
    return tovra::test::programMissing("the stand-in proxy core", TOVRA_FAKE_CORE_BINARY);
}

TEST_F(TunnelTest, ConnectsCountsSwitchesServersAndDisconnects) {
    TOVRA_REQUIRE(coreMissing());
    startService(true, {"TOVRA_FAKE_CORE_PUSH=1"});
    ASSERT_TRUE(connectAndWait());
    EXPECT_EQ(controller->errorCode(), QString());
    EXPECT_EQ(controller->selectedServer(), subscriptions.a);

    // Counters rise from the STATUS polls.
    ASSERT_TRUE(spinUntil([this] { return controller->sentBytes() > 0 && controller->receivedBytes() > 0; },
                          10000ms));
    const qint64 sent = controller->sentBytes();
    // A second rise shows that polling goes on, where the first could come from a single STATUS.
    EXPECT_TRUE(spinUntil([&] { return controller->sentBytes() > sent; }, 10000ms));
    const QDateTime since = controller->connectedSince();

    // Another server: STOP, then a full connect; the duration starts again.
    tovra::test::run(controller->selectServer(subscriptions.b));
    ASSERT_TRUE(spinUntil([this] { return controller->state() == VpnState::Connected; }, 10000ms));
    // A state still Connected from the first server would satisfy the wait above; the later start
    // time shows that a new connection was made.
    EXPECT_GT(controller->connectedSince(), since);
    const std::string config = [this] {
        // A file that cannot be opened gives an empty text, and the search below then fails.
        std::ifstream in(service->programData() / "TovraVPN" / "active.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(config.find("192.0.2.2"), std::string::npos);

    tovra::test::run(controller->disconnect());
    EXPECT_EQ(controller->state(), VpnState::Disconnected);
    EXPECT_EQ(controller->sentBytes(), 0);
    // The wait allows the core's process to end a little after the controller reports
    // Disconnected.
    EXPECT_TRUE(spinUntil([this] { return corePid() < 0; }, 10000ms));
}

TEST_F(TunnelTest, ACoreKilledFromOutsideIsAnErrorWithinOnePollAndNothingReconnects) {
    TOVRA_REQUIRE(coreMissing());
    startService(true);
    ASSERT_TRUE(connectAndWait());
    const pid_t core = corePid();
    ASSERT_GT(core, 0);
    ::kill(core, SIGKILL);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(spinUntil([this] { return controller->state() == VpnState::Error; }, 10000ms));
    // At worst the core dies just after a poll: 300 ms until the next, up to 1000 ms for its
    // answer, and 200 ms to spare make 1500.
    EXPECT_LE(clock.elapsed(), (kPoll + kStatusLimit).count() + 200);
    EXPECT_EQ(controller->errorCode(), QStringLiteral("vpn_error"));
    // Time for three more polls, in which a reconnect would change the state or bring up a core.
    tovra::test::spinFor(3 * kPoll);
    EXPECT_EQ(controller->state(), VpnState::Error);
    EXPECT_LT(corePid(), 0);
}

TEST_F(TunnelTest, WithoutTheCoreStartFailsAndNothingPolls) {
    startService(false);
    const quint64 before = engine->generation();
    EXPECT_FALSE(tovra::test::run(controller->connect()));
    EXPECT_EQ(controller->state(), VpnState::Error);
    EXPECT_EQ(controller->errorCode(), QStringLiteral("connection_failed"));
    EXPECT_EQ(engine->generation(), before + 1);
    tovra::test::spinFor(3 * kPoll);
    EXPECT_EQ(controller->state(), VpnState::Error);
    // What the controller showed as "connection_failed" was the service's own refusal.
    const std::string body =
        tovra::app::outboundText(tovra::app::outboundForProfile(*subscriptions.a->shareLink, std::nullopt));
    // The same start is sent once more through the engine's own client, past the controller, to
    // see the reply it had turned into its own code.
    EXPECT_EQ(tovra::test::run(engine->client().startTunnel(QString::fromStdString(body))),
              QStringLiteral("ERR singbox_missing"));
}

TEST_F(TunnelTest, WithoutAServiceTheWaitEndsInPermissionDenied) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(tovra::test::run(controller->connect()));
    EXPECT_GE(clock.elapsed(), 10 * 50);  // ten pauses between eleven refused PINGs
    // With no service the state goes back to Disconnected, where a refused start ends in Error.
    EXPECT_EQ(controller->state(), VpnState::Disconnected);
    EXPECT_EQ(controller->errorCode(), QStringLiteral("permission_denied"));
}

}  // namespace
