// One walk through the product the way a person takes it: the splash, signing in with the demo
// account, the home screen with the server list, connecting (the tray says so, the counters rise),
// moving the tunnel to another server on the Servers tab, disconnecting, signing out. Real views
// driven with mouse and keyboard on the offscreen platform, the reference backend, the real service
// with the stand-in core, all in this test's own network namespace. Afterwards nothing is left
// running and no log holds a secret.

#include "dev_backend.hpp"
#include "fake_plugins.hpp"
#include "memory_secure_store.hpp"
#include "netns.hpp"
#include "prerequisite.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "screen_driver.hpp"
#include "service_run.hpp"

#include "base/debug_log.hpp"
#include "platform/plugin_registry.hpp"
#include "shell/bootstrap.hpp"

#include <net/if.h>

#include <QDirIterator>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tovra::test {
namespace {

using namespace std::chrono_literals;
using VpnState = app::ConnectionController::VpnState;

const QString kEmail = QStringLiteral("demo@tovra.test");
const QString kPassword = QStringLiteral("walk-through-Pass1");

class WalkThrough : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ServiceRun> service;
    std::unique_ptr<devbackend::DevBackend> backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<FakeScreenInfo> screen = std::make_shared<FakeScreenInfo>();
    std::shared_ptr<FakeTrayIcon> tray = std::make_shared<FakeTrayIcon>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeWindowManager> windowManager = std::make_shared<FakeWindowManager>();
    app::PluginRegistry plugins;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<app::Bootstrap> bootstrap;
    ScreenDriver driver;

    void SetUp() override {
        TOVRA_REQUIRE_NETNS();
        TOVRA_REQUIRE(programMissing("the stand-in proxy core", TOVRA_FAKE_CORE_BINARY));
        quickApp();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        app::DebugLog::setFilePath(dir.filePath(QStringLiteral("debug.log")));

        service = std::make_unique<ServiceRun>(TOVRA_SERVICE_BINARY, TOVRA_FAKE_CORE_BINARY);
        ASSERT_TRUE(service->start({"TOVRA_FAKE_CORE_PUSH=1"}));
        backend = std::make_unique<devbackend::DevBackend>();
        backend->addAccount(kEmail, kPassword, QStringLiteral("Demo User"));
        backend->onUnexpected = [](const QString& why) { ADD_FAILURE() << "backend: " << why.toStdString(); };
        ASSERT_NE(backend->listen(), 0);

        plugins.add<app::SecureStore>(app::PluginRegistry::kSecureStorage, secure);
        plugins.add<app::ScreenInfo>(app::PluginRegistry::kScreenInfo, screen);
        plugins.add<app::TrayIcon>(app::PluginRegistry::kTray, tray);
        plugins.add<app::UrlOpener>(app::PluginRegistry::kUrlOpener, opener);
        plugins.add<app::WindowManager>(app::PluginRegistry::kWindow, windowManager);

        app::BootstrapOptions options;
        options.app.settingsPath = dir.filePath(QStringLiteral("settings.json"));
        options.app.tokenPath = QString::fromStdString(service->tokenPath().string());
        options.app.backendUrl = QUrl(backend->baseUrl());
        options.app.systemLocale = [] { return QLocale(QLocale::English); };
        options.notifier = {};  // the walk must not pop up on the desktop of whoever runs it
        engine = std::make_unique<QQmlEngine>();
        window = std::make_unique<QQuickWindow>();
        window->resize(app::kWindowSize);
        bootstrap = std::make_unique<app::Bootstrap>(
            app::HostContext{&plugins, engine.get(), window.get(), {}}, std::move(options));
        ASSERT_EQ(bootstrap->run(), 0);
        window->show();
        driver.setWindow(window.get());
    }

    void TearDown() override {
        bootstrap.reset();
        window.reset();
        engine.reset();
        service.reset();
        if (backend) backend->onUnexpected = nullptr;
    }

    app::ConnectionController& connection() { return bootstrap->context()->connection(); }

    QQuickItem* named(const QString& name) const { return driver.visible(name); }
    // A visible item showing exactly this text.
    QQuickItem* showing(const QString& text) const { return driver.showing(text); }
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        return spinUntil(done, limit);
    }
    void click(QQuickItem* item) { ASSERT_TRUE(driver.click(item)); }
    // Types into the text field a screen reader announces with that name.
    void typeInto(const QString& fieldName, const QString& text) {
        ASSERT_TRUE(driver.type(driver.control(QAccessible::EditableText, fieldName), text))
            << fieldName.toStdString();
    }
    bool trayShows(const QString& label) const {
        for (const auto& entry : tray->menu)
            if (entry.label == label) return true;
        return false;
    }
    // Every file the run wrote that a person might read: the program's log and the service's
    // folder apart from its token.
    QByteArray everyLog() const {
        QByteArray all;
        QFile log(dir.filePath(QStringLiteral("debug.log")));
        if (log.open(QIODevice::ReadOnly)) all += log.readAll();
        QDirIterator files(QString::fromStdString(service->programData().string()), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QStringLiteral("/token"))) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
};

TEST_F(WalkThrough, SignInConnectMoveDisconnectSignOut) {
    // The splash, then the sign-in screen.
    ASSERT_TRUE(waitFor(
        [&] { return named(QStringLiteral("splashLogo")) || named(QStringLiteral("signInScreen")); }));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("signInScreen")) != nullptr; }));

    // Sign in with the demo account: the home screen with the server list.
    typeInto(QStringLiteral("Your email address"), kEmail);
    typeInto(QStringLiteral("Password"), kPassword);
    click(driver.control(QAccessible::Button, QStringLiteral("Sign In")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("homeScreen")) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return connection().servers().size() == 3; }));
    EXPECT_TRUE(showing(QStringLiteral("VPN Not Connected")));
    const QString accessToken = backend->lastAccessToken();
    const QString refreshToken = backend->lastRefreshToken();
    ASSERT_FALSE(accessToken.isEmpty());

    // Connect: "VPN Connected", the counters rising, the tray saying so.
    click(named(QStringLiteral("connectButton")));
    ASSERT_TRUE(waitFor([&] { return connection().state() == VpnState::Connected; }, 20s));
    EXPECT_TRUE(waitFor([&] { return showing(QStringLiteral("VPN Connected")) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return connection().receivedBytes() > 0; }));
    const qint64 received = connection().receivedBytes();
    EXPECT_TRUE(waitFor([&] { return connection().receivedBytes() > received; }));
    EXPECT_TRUE(waitFor([&] { return trayShows(QStringLiteral("●  Connected")); }));
    const QString first = QString::fromStdString(connection().selectedServer()->name);

    // The Servers tab: pick another server; the tunnel moves to it.
    click(named(QStringLiteral("tab1")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("serversScreen")) != nullptr; }));
    QQuickItem* other = nullptr;
    ASSERT_TRUE(waitFor([&] {
        other = driver.findIf(
            [&](QQuickItem* i) {
                return i->objectName() == QStringLiteral("tileName") &&
                       i->property("text").toString() != first &&
                       i->property("text").toString().contains(QStringLiteral("Amsterdam"));
            },
            nullptr, ScreenDriver::Seek::Visible);
        return other != nullptr;
    }));
    click(other);
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("homeScreen")) != nullptr; }));
    ASSERT_TRUE(waitFor(
        [&] {
            return connection().state() == VpnState::Connected && connection().selectedServer() &&
                   QString::fromStdString(connection().selectedServer()->name)
                       .contains(QStringLiteral("Amsterdam"));
        },
        20s));
    QFile active(QString::fromStdString((service->programData() / "TovraVPN" / "active.json").string()));
    ASSERT_TRUE(active.open(QIODevice::ReadOnly));
    EXPECT_TRUE(active.readAll().contains("198.51.100.20"));  // Amsterdam's address

    // Disconnect with the same button.
    click(named(QStringLiteral("connectButton")));
    ASSERT_TRUE(waitFor([&] { return connection().state() == VpnState::Disconnected; }, 20s));
    EXPECT_TRUE(waitFor([&] { return showing(QStringLiteral("VPN Not Connected")) != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return service->corePid() < 0; }));

    // Sign out from the Account tab: back at the sign-in screen.
    click(named(QStringLiteral("tab2")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("accountScreen")) != nullptr; }));
    click(named(QStringLiteral("logOutButton")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("logoutConfirm")) != nullptr; }));
    click(named(QStringLiteral("logoutConfirm")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("signInScreen")) != nullptr; }));

    // Nothing left behind: no core, no adapter, no secret in any log.
    EXPECT_LT(service->corePid(), 0);
    EXPECT_EQ(::if_nametoindex("TovraVPN"), 0U);
    const QByteArray logs = everyLog();
    EXPECT_FALSE(logs.isEmpty());
    for (const QString& secret :
         {kPassword, QString::fromLatin1(ServiceRun::kToken), accessToken, refreshToken})
        EXPECT_FALSE(logs.contains(secret.toUtf8())) << "a log holds a secret";
}

}  // namespace
}  // namespace tovra::test
