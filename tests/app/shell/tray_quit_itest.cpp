// Quitting from the tray while connected: the real service, with the stand-in proxy core beside
// it, has stopped the tunnel before the window is destroyed. Runs in a private network namespace.

#include "fake_plugins.hpp"
#include "netns.hpp"
#include "qt_test_app.hpp"
#include "settings/settings_controller.hpp"
#include "settings/settings_store.hpp"
#include "shell/debug_log.hpp"
#include "shell/tray_host.hpp"
#include "tunnel/vpn_engine.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace tovra::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using VpnState = ConnectionController::VpnState;
using test::spinUntil;

struct OneServer final : SubscriptionSource {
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
    fs::path root;
    pid_t service = -1;

    void SetUp() override {
        TOVRA_REQUIRE_NETNS();
        TOVRA_REQUIRE(test::programMissing("the stand-in proxy core", TOVRA_FAKE_CORE_BINARY));
        test::qtApp();
        DebugLog::setFilePath(QString());
        root = dir.path().toStdString();
        fs::create_directories(root / "bin");
        fs::create_directories(root / "programdata" / "TovraVPN");
        std::ofstream(root / "programdata" / "TovraVPN" / "token") << "0123456789abcdef\n";
        fs::copy_file(TOVRA_SERVICE_BINARY, root / "bin" / "tovra-vpn-service");
        fs::copy_file(TOVRA_FAKE_CORE_BINARY, root / "bin" / "sing-box");

        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string_view(*e).rfind("ProgramData=", 0) != 0) env.emplace_back(*e);
        env.push_back("ProgramData=" + (root / "programdata").string());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = (root / "bin" / "tovra-vpn-service").string();
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&service, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    }
    void TearDown() override {
        if (service > 0) {
            ::kill(service, SIGTERM);
            ::waitpid(service, nullptr, 0);
        }
    }

    QString tokenPath() const {
        return QString::fromStdString((root / "programdata" / "TovraVPN" / "token").string());
    }

    // The running stand-in core's process id, or -1.
    pid_t corePid() const {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code ec;
            if (fs::read_symlink(entry.path() / "exe", ec) == root / "bin" / "sing-box")
                return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
        }
        return -1;
    }
    bool serviceRunning() const { return service > 0 && ::waitpid(service, nullptr, WNOHANG) == 0; }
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
    pid_t coreAtDestroy = 0;
    bool serviceAtDestroy = false;
    bool trayRemovedAtDestroy = false;
    window.onCall = [&](const std::string& call) {
        if (call != "destroy") return;
        sawDestroy = true;
        coreAtDestroy = corePid();
        serviceAtDestroy = serviceRunning();
        trayRemovedAtDestroy = tray.removed;
    };

    TrayHost host;
    host.attach(connection, settings, &tray, &window);
    tray.click(QStringLiteral("connect"));
    ASSERT_TRUE(spinUntil([&] { return connection.state() == VpnState::Connected; }, 15s))
        << "state " << static_cast<int>(connection.state()) << " " << connection.errorCode().toStdString();
    ASSERT_GT(corePid(), 0);
    EXPECT_EQ(tray.labels().value(1), QStringLiteral("   Frankfurt 1"));

    tray.click(QStringLiteral("quit"));
    ASSERT_TRUE(spinUntil([&] { return sawDestroy; }, 30s));
    EXPECT_LT(coreAtDestroy, 0) << "the proxy core still ran when the window was destroyed";
    EXPECT_TRUE(serviceAtDestroy) << "the core is gone because the service is";
    EXPECT_TRUE(trayRemovedAtDestroy);
    EXPECT_EQ(window.log, (std::vector<std::string>{"setPreventClose false", "destroy"}));
    EXPECT_EQ(connection.state(), VpnState::Disconnected);
    // The service itself says the tunnel is down.
    EXPECT_EQ(test::run(engine.client().queryStatus()), QStringLiteral("STOPPED"));
}

}  // namespace
}  // namespace tovra::app
