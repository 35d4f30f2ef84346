// Start-up with recording plug-ins: the window options in their order, the log lines of a failing
// window, and the fatal-error view in place of a view that cannot be built.

#include "shell/bootstrap.hpp"
#include "base/debug_log.hpp"
#include "base/guarded.hpp"
#include "fake_plugins.hpp"
#include "memory_secure_store.hpp"
#include "platform/plugin_registry.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "screen_driver.hpp"
#include "scripted_engine.hpp"
#include "shell/app_startup.hpp"

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tovra::app {
namespace {

struct BootstrapTest : ::testing::Test {
    QApplication& app = test::quickApp();
    QTemporaryDir dir;
    PluginRegistry plugins;
    std::shared_ptr<test::FakeWindowManager> window = std::make_shared<test::FakeWindowManager>();
    QQmlEngine engine;
    QQuickWindow quickWindow;

    void SetUp() override {
        DebugLog::setFilePath(dir.filePath(QStringLiteral("debug.log")));
        plugins.add<SecureStore>(PluginRegistry::kSecureStorage, std::make_shared<test::MemorySecureStore>());
        plugins.add<WindowManager>(PluginRegistry::kWindow, window);
    }
    void TearDown() override { DebugLog::setFilePath(DebugLog::defaultFilePath()); }

    BootstrapOptions options() const {
        BootstrapOptions o;
        o.app.settingsPath = dir.filePath(QStringLiteral("settings.json"));
        o.app.tokenPath = dir.filePath(QStringLiteral("token"));
        o.checkLeftoverTunnel = false;
        o.notifier = {};  // connection_notices_test covers them on a private bus
        return o;
    }
    std::unique_ptr<Bootstrap> start(BootstrapOptions o) {
        auto b = std::make_unique<Bootstrap>(HostContext{&plugins, &engine, &quickWindow, {}}, std::move(o));
        EXPECT_EQ(b->run(), 0);
        return b;
    }
    QStringList logLines() const {
        QFile f(dir.filePath(QStringLiteral("debug.log")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The index of the first line starting with the text, or -1.
    int lineOf(const QString& start) const {
        const auto lines = logLines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start)) return i;
        return -1;
    }
};

// An error nothing awaited is logged with what is known of its stack: a coroutine's is gone by
// then, and the entry says so instead of ending at the error. The process-ending path (terminate)
// prints the throwing stack through the same rule.
TEST_F(BootstrapTest, UncaughtErrorsAreLoggedWithTheirStackOrNoStack) {
    runGuarded([]() -> QCoro::Task<void> {
        throw std::runtime_error("boom");
        co_return;
    }());
    const auto lines = logLines();
    const int at = lineOf(QStringLiteral("[uncaught] "));
    ASSERT_GE(at, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[at], QStringLiteral("[uncaught] boom"));
    ASSERT_GT(lines.size(), at + 1);
    EXPECT_EQ(lines[at + 1], QStringLiteral("no stack"));
    EXPECT_EQ(uncaughtLine(QStringLiteral("TypeError: x is null"), QStringLiteral("f@file.qml:3")),
              QStringLiteral("[uncaught] TypeError: x is null\nf@file.qml:3"));
}

TEST_F(BootstrapTest, WindowOptionsInTheirOrder) {
    window->maximized = true;
    window->minimized = true;
    auto b = start(options());
    const std::vector<std::string> expected = {"ensureInitialized",
                                               "waitUntilReadyToShow",
                                               "setTitleBarStyle",
                                               "unmaximize",
                                               "restore",
                                               "setSize",
                                               "center",
                                               "setMinimumSize",
                                               "setMaximumSize",
                                               "setTitle",
                                               "setPreventClose true",
                                               "show",
                                               "focus"};
    EXPECT_EQ(window->log, expected);
    EXPECT_EQ(window->size, QSize(460, 860));
    EXPECT_EQ(window->minimumSize, QSize(460, 860));
    EXPECT_EQ(window->maximumSize, QSize(460, 860));
    EXPECT_EQ(window->title.toStdString(), "TovraVPN");
    EXPECT_TRUE(window->preventClose);
    EXPECT_NE(b->rootItem(), nullptr);
    EXPECT_EQ(b->rootItem()->objectName().toStdString(), "appRoot");
}

TEST_F(BootstrapTest, FailingWindowIsLoggedAndStartUpGoesOn) {
    window->failOnCenter = true;
    auto b = start(options());

    const int windowFailed = lineOf(QStringLiteral("[window] setup failed: "));
    const int created = lineOf(QStringLiteral("[bootstrap] objects created"));
    const int started = lineOf(QStringLiteral("[bootstrap] root view started"));
    ASSERT_GE(windowFailed, 0) << logLines().join('\n').toStdString();
    EXPECT_LT(windowFailed, created);
    EXPECT_LT(created, started);
    // The options stop at the failing step; the window was not shown by the bootstrap.
    EXPECT_EQ(window->log.back(), "center");
    EXPECT_EQ(b->rootItem()->objectName().toStdString(), "appRoot");
}

TEST_F(BootstrapTest, FailingStoreIsLoggedAndStartUpGoesOn) {
    auto o = options();
    o.app.settingsPath = dir.path();  // a folder: the settings file cannot be read
    auto b = start(std::move(o));

    const int storeFailed = lineOf(QStringLiteral("[bootstrap] storage.init failed: storage_unavailable"));
    const int windowReady = lineOf(QStringLiteral("[bootstrap] window ready"));
    const int created = lineOf(QStringLiteral("[bootstrap] objects created"));
    ASSERT_GE(storeFailed, 0) << logLines().join('\n').toStdString();
    EXPECT_LT(windowReady, storeFailed);
    EXPECT_LT(storeFailed, created);
    EXPECT_EQ(b->rootItem()->objectName().toStdString(), "appRoot");
}

// The whole root view on a desktop without a notification area: the screen shown offers Quit,
// and Ctrl+Q runs the quit sequence to the window's end.
TEST_F(BootstrapTest, WithoutANotificationAreaTheRootViewOffersQuit) {
    // Nothing to stop: the quit sequence's disconnect answers at once, whatever listens on the
    // service's port meanwhile.
    test::ScriptedEngine idle;
    auto o = options();
    o.app.tunnelEngine = &idle;
    auto tray = std::make_shared<test::FakeTrayIcon>();
    tray->available = false;
    plugins.add<TrayIcon>(PluginRegistry::kTray, tray);
    o.views.splashDuration = std::chrono::milliseconds(0);
    quickWindow.resize(460, 860);
    quickWindow.show();
    auto b = start(std::move(o));
    test::ScreenDriver driver(&quickWindow);
    EXPECT_TRUE(test::spinUntil([&] { return driver.visible(QStringLiteral("quitButton")) != nullptr; }));
    quickWindow.requestActivate();
    EXPECT_TRUE(test::spinUntil([&] { return quickWindow.isActive(); }));
    driver.key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(test::spinUntil([&] { return window->destroyed; }));
    EXPECT_TRUE(tray->removed);
}

TEST_F(BootstrapTest, ViewThatCannotBeBuiltShowsTheFatalErrorView) {
    auto o = options();
    o.rootView = QUrl(QStringLiteral("qrc:/qt/qml/Tovra/shell/NoSuchView.qml"));
    auto b = start(std::move(o));
    ASSERT_NE(b->rootItem(), nullptr);
    EXPECT_EQ(b->rootItem()->objectName().toStdString(), "fatalErrorView");
    EXPECT_GE(lineOf(QStringLiteral("[view] ")), 0);
}

}  // namespace
}  // namespace tovra::app
