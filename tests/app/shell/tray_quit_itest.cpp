// Quitting from the tray while connected: the real service, with the stand-in proxy core beside
// it, has stopped the tunnel before the window is destroyed. Runs in a private network namespace.

#include "base/debug_log.hpp"
#include "fake_plugins.hpp"
#include "netns.hpp"
#include "prerequisite.hpp"
#include "qt_test_app.hpp"
#include "service_run.hpp"
#include "settings/settings_controller.hpp"
#include "settings/settings_store.hpp"
#include "shell/tray_host.hpp"
#include "tunnel/vpn_engine.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tovra::app {
namespace {

using namespace std::chrono_literals;
using VpnState = ConnectionController::VpnState;
using test::spinUntil;

struct OneServer final : SubscriptionSource {
    // The host in the URL belongs to a range reserved for documentation, so no real server is
    // named.
    ServerEntryPtr server = std::make_shared<const ServerEntry>(ServerEntry{
        "Frankfurt 1", std::nullopt,
        "vless://"
        "11111111-2222-3333-4444-555555555555@192.0.2.1:443?security=tls&sni=example.com#Frankfurt%201",
        true});
    QCoro::Task<SubscriptionResult> load() override {
        SubscriptionResult result;
        result.entries = {server};
        co_return result;
    }
};

class TrayQuitTest : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<test::ServiceRun> service;

    // The prerequisites are checked first, so the service is started only where the namespace and
    // the core binary exist.
    void SetUp() override {
        TOVRA_REQUIRE_NETNS();
        TOVRA_REQUIRE(test::programMissing("the stand-in proxy core", TOVRA_FAKE_CORE_BINARY));
        test::qtApp();
        DebugLog::setFilePath(QString());
        service = std::make_unique<test::ServiceRun>(TOVRA_SERVICE_BINARY, TOVRA_FAKE_CORE_BINARY);
        ASSERT_TRUE(service->start());
    }
    void TearDown() override { service.reset(); }

    QString tokenPath() const { return QString::fromStdString(service->tokenPath().string()); }
    pid_t corePid() const { return service->corePid(); }
    bool serviceRunning() const { return service->running(); }
};

TEST_F(TrayQuitTest, TheServiceHasStoppedTheTunnelBeforeTheWindowGoes) {
    const ServiceClientTimings limits{1000ms, 30s, 15s, 1000ms};
    VpnEngine engine(ServiceClient(tokenPath(), kServicePort, limits), VpnEngineTimings{20, 100ms, 300ms});
    OneServer subscriptions;
    ConnectionController connection(engine, &subscriptions, nullptr);
    test::run(connection.loadServers());
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    SettingsController settings(store, [] { return QLocale(QLocale::English); });
    test::FakeTrayIcon tray;
    test::FakeWindowManager window;
    window.visible = true;
    window.preventClose = true;

    // What the world looks like at the moment the window is destroyed.
    bool sawDestroy = false;
    // Zero is neither a running core (above 0) nor a stopped one (below 0), so an unsampled value
    // fails the check below.
    pid_t coreAtDestroy = 0;
    bool serviceAtDestroy = false;
    bool trayRemovedAtDestroy = false;
    // Sampling has to happen inside the call: once spinUntil returns, the event loop may have
    // moved on, and a core that stopped too late would look stopped in time.
    window.onCall = [&](const std::string& call) {
        if (call != "destroy") return;
        sawDestroy = true;
        coreAtDestroy = corePid();
        serviceAtDestroy = serviceRunning();
        trayRemovedAtDestroy = tray.removed;
    };

    // Declared last, so it is destroyed before the controller, settings, tray and window it is
    // attached to.
    TrayHost host(nullptr);
    host.attach(connection, settings, &tray, &window);
    tray.click(QStringLiteral("connect"));
    ASSERT_TRUE(spinUntil([&] { return connection.state() == VpnState::Connected; }, 15s))
        << "state " << static_cast<int>(connection.state()) << " " << connection.errorCode().toStdString();
    ASSERT_GT(corePid(), 0);
    // Entry 0 is the state line; the server name follows, indented by three spaces.
    EXPECT_EQ(tray.labels().value(1), QStringLiteral("   Frankfurt 1"));

    tray.click(QStringLiteral("quit"));
    ASSERT_TRUE(spinUntil([&] { return sawDestroy; }, 30s));
    EXPECT_LT(coreAtDestroy, 0) << "the proxy core still ran when the window was destroyed";
    EXPECT_TRUE(serviceAtDestroy) << "the core is gone because the service is";
    EXPECT_TRUE(trayRemovedAtDestroy);
    // Comparing the whole log fixes the order and rules out further calls.
    EXPECT_EQ(window.log, (std::vector<std::string>{"setPreventClose false", "destroy"}));
    EXPECT_EQ(connection.state(), VpnState::Disconnected);
    // The service itself says the tunnel is down.
    EXPECT_EQ(test::run(engine.client().queryStatus()), QStringLiteral("STOPPED"));
}

}  // namespace
}  // namespace tovra::app
