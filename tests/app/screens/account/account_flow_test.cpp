// The account screen's C++ flows against real controllers: the sign-out (a scripted tunnel engine
// under the connection controller, the reference backend under the auth controller) and the
// web session with a recording URL opener.
#include "screens/account/sign_out_flow.hpp"
#include "screens/account/web_session.hpp"

#include "account/api_storage.hpp"
#include "account/auth_controller.hpp"
#include "account/local_store.hpp"
#include "base/one_shot.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/subscription_source.hpp"

#include "api_fixture.hpp"
#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using namespace tovra;
using app::ConnectionController;
using app::EngineEvent;
using app::EngineState;
using VpnState = ConnectionController::VpnState;

const QString kEmail = QStringLiteral("ada@example.com");
const QString kPassword = QStringLiteral("secret-1");

// Each test gets a fresh signed-in session with loaded servers and an empty selection log. Members
// are destroyed in reverse order, so the connection controller goes before the engine and
// subscriptions it was given, and the engine goes before the log its step callback writes to.
class AccountFlowTest : public ::testing::Test {
protected:
    devbackend::DevBackend backend;
    test::MemorySecureStore secure;
    QTemporaryDir dir;
    app::SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    app::LocalStore store{secure, settings};
    QNetworkAccessManager http;
    std::unique_ptr<app::DeviceIdentity> identity;
    std::unique_ptr<app::ApiClient> api;
    std::unique_ptr<app::AuthController> auth;
    std::vector<std::string> log;
    test::ScriptedEngine engine;
    test::ScriptedSubscriptions servers;
    std::unique_ptr<ConnectionController> connection;

    void SetUp() override {
        test::qtApp();
        // The engine's steps go to the shared log.
        engine.onStep = [this](const std::string& step) { log.push_back("engine " + step); };
        servers.servers = {test::serverNamed("A")};
        backend.onUnexpected = [](const QString& why) { ADD_FAILURE() << "backend: " << why.toStdString(); };
        // The backend must be listening before `baseUrl()` is read for the client below, and the
        // account must exist before the login.
        ASSERT_NE(backend.listen(), 0);
        backend.addAccount(kEmail, kPassword, QStringLiteral("Ada Lovelace"));
        identity = std::make_unique<app::DeviceIdentity>(
            app::makeDeviceIdentity(store, std::make_unique<test::FixedDeviceInfo>(test::testDevice())));
        api = std::make_unique<app::ApiClient>(http, QUrl(backend.baseUrl()),
                                               app::apiStorage(store, *identity));
        auth = std::make_unique<app::AuthController>(*api, store);
        connection = std::make_unique<ConnectionController>(
            engine, &servers,
            [](QString) -> QCoro::Task<std::optional<nlohmann::ordered_json>> { co_return std::nullopt; });
        // Login and server load run before the signal handlers below are attached, so their own
        // changes leave no such lines in the log.
        ASSERT_EQ(test::run(auth->login(kEmail, kPassword)), app::LoginResult::Success);
        test::run(connection->loadServers());
        // What the controllers did, in order, next to the engine's steps.
        QObject::connect(connection.get(), &ConnectionController::selectedServerChanged, [this] {
            if (!connection->selectedServer()) log.push_back("selection cleared");
        });
        QObject::connect(connection.get(), &ConnectionController::stateChanged, [this] {
            if (connection->state() == VpnState::Disconnected) log.push_back("disconnected");
        });
        QObject::connect(auth.get(), &app::AuthController::signedInChanged, [this] {
            if (!auth->signedIn()) log.push_back("signed out");
        });
    }

    // Counts what reached the backend, not what the client meant to send, so a repeated sign-out
    // request would show as 2.
    int logoutRequests() const {
        return static_cast<int>(backend.requestsTo(QStringLiteral("auth/logout")).size());
    }
};

TEST_F(AccountFlowTest, SigningOutWhileConnectedStopsTheTunnelFirst) {
    test::run(connection->selectServer(connection->servers().front()));
    ASSERT_TRUE(test::run(connection->connect()));
    ASSERT_EQ(connection->state(), VpnState::Connected);
    // Drops the steps of the connect, so the exact comparisons below see the sign-out alone.
    log.clear();
    // -1 means that no Disconnecting event was seen. The later check for 0 therefore proves two
    // things: the event came, and no logout request had been received by then.
    int logoutsAtStop = -1;
    // Holds the engine in the middle of its stop until `releaseStop()`, which gives the test a
    // stable moment to check that the sign-out is waiting.
    engine.holdStop = true;
    QObject::connect(&engine, &app::TunnelEngine::engineEvent, [&](EngineEvent e) {
        if (e.state == EngineState::Disconnecting) logoutsAtStop = logoutRequests();
    });

    app::SignOutFlow flow(connection.get(), auth.get());
    // Attached before `start()`, so a finish that comes early is still counted.
    QSignalSpy finished(&flow, &app::SignOutFlow::finished);
    flow.start();
    ASSERT_TRUE(test::spinUntil([&] { return !log.empty(); }));
    // STOP is on its way and held: nothing else has happened yet.
    EXPECT_EQ(log, (std::vector<std::string>{"engine stop"}));
    EXPECT_TRUE(auth->signedIn());
    EXPECT_TRUE(flow.running());
    flow.start();  // a second confirmation while one runs does nothing
    engine.releaseStop();

    ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(logoutsAtStop, 0);
    EXPECT_EQ(logoutRequests(), 1);
    // The whole sequence is compared, so a doubled step from the second `start()` fails as well as
    // a wrong order. The selection goes after the tunnel is down and before the session ends.
    EXPECT_EQ(log, (std::vector<std::string>{"engine stop", "engine stopped", "disconnected",
                                             "selection cleared", "signed out"}));
    EXPECT_EQ(connection->state(), VpnState::Disconnected);
    EXPECT_FALSE(auth->signedIn());
    EXPECT_FALSE(secure.entries.contains(QStringLiteral("access_token")));
    EXPECT_FALSE(flow.running());
}

// A server is selected but never connected, so the log has to begin with the cleared selection; a
// needless stop would put an "engine" line in front.
TEST_F(AccountFlowTest, SigningOutWhileDisconnectedSendsNoStop) {
    test::run(connection->selectServer(connection->servers().front()));
    app::SignOutFlow flow(connection.get(), auth.get());
    QSignalSpy finished(&flow, &app::SignOutFlow::finished);
    flow.start();
    ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(log, (std::vector<std::string>{"selection cleared", "signed out"}));
    EXPECT_EQ(logoutRequests(), 1);
}

TEST_F(AccountFlowTest, TheSignOutCompletesWhenTheScreenIsGone) {
    ASSERT_TRUE(test::run(connection->connect()));
    engine.holdStop = true;
    auto flow = std::make_unique<app::SignOutFlow>(connection.get(), auth.get());
    flow->start();
    // The log wasn't cleared after the connect, so only its last entry is compared here.
    ASSERT_TRUE(test::spinUntil([&] { return !log.empty() && log.back() == "engine stop"; }));
    // The remaining steps must not depend on the flow object: it is destroyed while the stop is
    // held, and the stop is released only afterwards.
    flow.reset();  // the screen closed while STOP was on its way
    engine.releaseStop();
    // Waits on the auth controller, since the flow that would have emitted `finished` no longer
    // exists.
    ASSERT_TRUE(test::spinUntil([&] { return !auth->signedIn(); }));
    EXPECT_EQ(connection->state(), VpnState::Disconnected);
    EXPECT_EQ(logoutRequests(), 1);
}

}  // namespace
