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

// The tunnel as a script: START and STOP succeed; STOP can be held until released. Every step is
// written to the shared log.
struct ScriptedEngine final : app::TunnelEngine {
    std::vector<std::string>& log;
    bool holdStop = false;
    app::OneShot stopGate;
    explicit ScriptedEngine(std::vector<std::string>& l) : log(l) {}

    QCoro::Task<bool> waitForService() override { co_return true; }
    QCoro::Task<void> connect(app::ServerEntryPtr) override {
        log.push_back("engine start");
        emitEvent(EngineEvent{EngineState::Connected, 0, 0});
        co_return;
    }
    QCoro::Task<void> disconnect() override {
        log.push_back("engine stop");
        emitEvent(EngineEvent{EngineState::Disconnecting, 0, 0});
        if (holdStop && !stopGate.isReleased()) co_await qCoro(&stopGate, &app::OneShot::released);
        emitEvent(EngineEvent{EngineState::Disconnected, 0, 0});
    }
};

struct OneServer final : app::SubscriptionSource {
    QCoro::Task<app::SubscriptionResult> load() override {
        app::SubscriptionResult result;
        result.entries = {std::make_shared<const app::ServerEntry>(
            app::ServerEntry{"A", std::nullopt, "vless://u@192.0.2.1:443#A", true})};
        co_return result;
    }
};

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
    ScriptedEngine engine{log};
    OneServer servers;
    std::unique_ptr<ConnectionController> connection;

    void SetUp() override {
        test::qtApp();
        backend.onUnexpected = [](const QString& why) { ADD_FAILURE() << "backend: " << why.toStdString(); };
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

    int logoutRequests() const {
        return static_cast<int>(backend.requestsTo(QStringLiteral("auth/logout")).size());
    }
};

TEST_F(AccountFlowTest, SigningOutWhileConnectedStopsTheTunnelFirst) {
    test::run(connection->selectServer(connection->servers().front()));
    ASSERT_TRUE(test::run(connection->connect()));
    ASSERT_EQ(connection->state(), VpnState::Connected);
    log.clear();
    int logoutsAtStop = -1;
    engine.holdStop = true;
    QObject::connect(&engine, &app::TunnelEngine::engineEvent, [&](EngineEvent e) {
        if (e.state == EngineState::Disconnecting) logoutsAtStop = logoutRequests();
    });

    app::SignOutFlow flow(connection.get(), auth.get());
    QSignalSpy finished(&flow, &app::SignOutFlow::finished);
    flow.start();
    ASSERT_TRUE(test::spinUntil([&] { return !log.empty(); }));
    // STOP is on its way and held: nothing else has happened yet.
    EXPECT_EQ(log, (std::vector<std::string>{"engine stop"}));
    EXPECT_TRUE(auth->signedIn());
    EXPECT_TRUE(flow.running());
    flow.start();  // a second confirmation while one runs does nothing
    engine.stopGate.release();

    ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(logoutsAtStop, 0);
    EXPECT_EQ(logoutRequests(), 1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"engine stop", "disconnected", "selection cleared", "signed out"}));
    EXPECT_EQ(connection->state(), VpnState::Disconnected);
    EXPECT_FALSE(auth->signedIn());
    EXPECT_FALSE(secure.entries.contains(QStringLiteral("access_token")));
    EXPECT_FALSE(flow.running());
}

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
    ASSERT_TRUE(test::spinUntil([&] { return !log.empty() && log.back() == "engine stop"; }));
    flow.reset();  // the screen closed while STOP was on its way
    engine.stopGate.release();
    ASSERT_TRUE(test::spinUntil([&] { return !auth->signedIn(); }));
    EXPECT_EQ(connection->state(), VpnState::Disconnected);
    EXPECT_EQ(logoutRequests(), 1);
}

}  // namespace
