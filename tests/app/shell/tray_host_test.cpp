// The tray host against recording plug-ins, with the real connection and settings controllers;
// only the tunnel engine is a script.

#include "shell/tray_host.hpp"
#include "base/debug_log.hpp"
#include "base/one_shot.hpp"
#include "catalogue/server_catalogue.hpp"
#include "fake_plugins.hpp"
#include "l10n/tray_texts.hpp"
#include "l10n/ui_language.hpp"
#include "marking_translator.hpp"
#include "memory_secure_store.hpp"
#include "platform/plugin_registry.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"
#include "settings/settings_controller.hpp"
#include "settings/settings_store.hpp"
#include "shell/app_context.hpp"
#include "shell/view_context.hpp"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tovra::app {
namespace {

using namespace std::chrono_literals;
using VpnState = ConnectionController::VpnState;
using Entry = TrayIcon::MenuEntry;
using test::spinUntil;

ServerEntryPtr server(const std::string& name) {
    return std::make_shared<const ServerEntry>(
        ServerEntry{name, std::nullopt, "vless://u@192.0.2.1:443#x", true});
}

// Two servers, the second named as a subscription may name one: a tab, a right-to-left override
// and a line break.
struct TwoServers {
    ServerEntryPtr a = server("Frankfurt 1");
    ServerEntryPtr b = server("R&D\t\xE2\x80\xAE\xCE\xA9\n");
    test::ScriptedSubscriptions source;
    TwoServers() { source.servers = {a, b}; }
};

QStringList labelsOf(const std::vector<Entry>& menu) {
    QStringList out;
    for (const auto& e : menu) out << (e.kind == Entry::Kind::Separator ? QStringLiteral("-") : e.label);
    return out;
}

// ---- The rules as plain functions ----

TEST(TrayTextsTest, EveryKeyHasItsTextAndFollowsTheTranslators) {
    const char* const keys[] = {"connected",  "disconnected", "connecting", "connect",
                                "disconnect", "show",         "quit"};
    QSet<QString> texts;
    for (const char* key : keys) {
        const QString text = trayText(QString::fromUtf8(key));
        EXPECT_FALSE(text.isEmpty()) << key;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), static_cast<qsizetype>(std::size(keys)));
    EXPECT_EQ(trayText(u"nonsense"), QString());
    // The ellipsis is one character, not three dots.
    EXPECT_EQ(trayText(u"connecting"), QStringLiteral("Connecting\u2026"));

    const test::MarkingTranslator marking(QStringLiteral("TrayTexts"));
    EXPECT_EQ(trayText(u"show"), test::MarkingTranslator::marked("Show Window"));
    EXPECT_EQ(trayText(u"nonsense"), QString());
}

TEST(TrayMenuTest, EachState) {
    const QString dot = QStringLiteral("\u25CF  ");
    const QString ring = QStringLiteral("\u25CB  ");
    struct Case {
        const char* name;
        VpnState state;
        const char* server;
        QStringList labels;
        QStringList keys;
    };
    const QStringList idle = {QStringLiteral("status"), QString(), QStringLiteral("connect"),
                              QStringLiteral("show"),   QString(), QStringLiteral("quit")};
    const QStringList withServer = {QStringLiteral("status"),  QStringLiteral("server"), QString(),
                                    QStringLiteral("connect"), QStringLiteral("show"),   QString(),
                                    QStringLiteral("quit")};
    QStringList connectedKeys = withServer;
    connectedKeys[3] = QStringLiteral("disconnect");
    const Case cases[] = {
        {"disconnected, no server",
         VpnState::Disconnected,
         "",
         {ring + "Disconnected", "-", "Connect", "Show Window", "-", "Quit"},
         idle},
        {"connecting",
         VpnState::Connecting,
         "Frankfurt 1",
         {ring + "Connecting\u2026", "   Frankfurt 1", "-", "Connect", "Show Window", "-", "Quit"},
         withServer},
        {"reconnecting reads as connecting",
         VpnState::Reconnecting,
         "",
         {ring + "Connecting\u2026", "-", "Connect", "Show Window", "-", "Quit"},
         idle},
        {"disconnecting reads as connecting",
         VpnState::Disconnecting,
         "",
         {ring + "Connecting\u2026", "-", "Connect", "Show Window", "-", "Quit"},
         idle},
        {"connected",
         VpnState::Connected,
         "Frankfurt 1",
         {dot + "Connected", "   Frankfurt 1", "-", "Disconnect", "Show Window", "-", "Quit"},
         connectedKeys},
        {"connected, no server",
         VpnState::Connected,
         "",
         {dot + "Connected", "-", "Disconnect", "Show Window", "-", "Quit"},
         {"status", "", "disconnect", "show", "", "quit"}},
        {"error reads as disconnected",
         VpnState::Error,
         "A",
         {ring + "Disconnected", "   A", "-", "Connect", "Show Window", "-", "Quit"},
         withServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto menu = trayMenu(c.state, QString::fromUtf8(c.server));
        EXPECT_EQ(labelsOf(menu), c.labels);
        QStringList keys;
        for (const auto& e : menu) keys << e.key;
        EXPECT_EQ(keys, c.keys);
        // Status, server name and separators cannot be clicked; the actions can.
        for (const auto& e : menu) {
            const bool action = e.key == QLatin1String("connect") || e.key == QLatin1String("disconnect") ||
                                e.key == QLatin1String("show") || e.key == QLatin1String("quit");
            EXPECT_EQ(e.disabled, !action) << e.label.toStdString();
            EXPECT_EQ(e.kind == Entry::Kind::Separator, e.key.isEmpty());
        }
    }
    EXPECT_EQ(trayIconFile(VpnState::Connected),
              QStringLiteral(":/qt/qml/Tovra/assets/images/tray_icon_connected.ico"));
    for (VpnState s : {VpnState::Disconnected, VpnState::Connecting, VpnState::Reconnecting,
                       VpnState::Disconnecting, VpnState::Error})
        EXPECT_EQ(trayIconFile(s), QStringLiteral(":/qt/qml/Tovra/assets/images/tray_icon.ico"));
}

// ---- The host ----

// Quitting while connected: the tunnel is stopped before anything goes.
const std::vector<std::string> kQuitWhileConnected = {
    // Disconnecting shows at once.
    "tray setIcon :/qt/qml/Tovra/assets/images/tray_icon.ico",
    "tray setMenu",
    "engine stop",
    "engine stopped",
    // The disconnected state is shown while the icon is still there.
    "tray setIcon :/qt/qml/Tovra/assets/images/tray_icon.ico",
    "tray setMenu",
    "tray remove",
    "window setPreventClose false",
    "window destroy",
};

class TrayHostTest : public testing::Test {
protected:
    QTemporaryDir dir;
    test::ScriptedEngine engine;
    TwoServers subscriptions;
    ConnectionController connection{engine, &subscriptions.source, nullptr};
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SettingsController> settings;
    std::unique_ptr<UiLanguage> language;  // installs the translators as the settings say
    test::FakeTrayIcon tray;
    test::FakeWindowManager window;
    std::unique_ptr<TrayHost> host;
    std::vector<std::string> sequence;  // engine, tray and window calls together, in order

    void SetUp() override {
        test::quickApp();
        DebugLog::setFilePath(QString());
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
        settings = std::make_unique<SettingsController>(*store, [] { return QLocale(QLocale::English); });
        test::run(settings->load());
        language = std::make_unique<UiLanguage>(nullptr, settings.get(), [] { return QStringList{}; });
        test::run(connection.loadServers());
        window.visible = true;
        window.preventClose = true;
        engine.onStep = [this](const std::string& c) { sequence.push_back("engine " + c); };
        tray.onCall = [this](const QString& c) { sequence.push_back("tray " + c.toStdString()); };
        window.onCall = [this](const std::string& c) { sequence.push_back("window " + c); };
        host = std::make_unique<TrayHost>(nullptr);
        host->attach(connection, *settings, &tray, &window);
    }
    void TearDown() override {
        engine.releaseStart();
        engine.releaseStop();
        spinUntil([this] { return !ConnectionController::isBusy(connection.state()); }, 5s);
        if (host) expectTrayMatchesControllers();
    }

    QString serverName() const {
        const auto s = connection.selectedServer();
        return s ? QString::fromStdString(plainName(s->name)) : QString();
    }
    // What the tray shows is what the controllers hold.
    void expectTrayMatchesControllers() const {
        EXPECT_EQ(tray.menu, trayMenu(connection.state(), serverName()));
        EXPECT_EQ(tray.icon, trayIconFile(connection.state()));
    }
    void connectAndWait() {
        tray.click(QStringLiteral("connect"));
        ASSERT_TRUE(spinUntil([this] { return connection.state() == VpnState::Connected; }));
    }
    // Returns once everything queued so far has run: a marker posted now has come through the
    // event loop behind it.
    static void untilQueuedWorkRan() {
        bool ran = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(spinUntil([&ran] { return ran; }));
    }
    // Clicks "Show Window", an entry of every menu, and returns once the window has been shown:
    // clicks made before it have been taken as well, and what they queued has run.
    void showWindowAfterwards() {
        const std::size_t before = window.log.size();
        tray.click(QStringLiteral("show"));
        ASSERT_TRUE(spinUntil([&] { return window.log.size() > before; })) << "the tray's clicks go nowhere";
        ASSERT_NO_FATAL_FAILURE(untilQueuedWorkRan());
    }
    std::vector<std::string> windowCallsSince(std::size_t from) const {
        return {window.log.begin() + static_cast<std::ptrdiff_t>(from), window.log.end()};
    }
};

TEST_F(TrayHostTest, FirstBuildRegistersAndShowsTheDisconnectedMenu) {
    EXPECT_TRUE(tray.listening());
    EXPECT_TRUE(window.closeListener);
    EXPECT_EQ(tray.log, QStringList({QStringLiteral("setIcon :/qt/qml/Tovra/assets/images/tray_icon.ico"),
                                     QStringLiteral("setMenu")}));
    // Loading the list selected its first server.
    EXPECT_EQ(tray.labels(),
              QStringList({QStringLiteral("\u25CB  Disconnected"), QStringLiteral("   Frankfurt 1"),
                           QStringLiteral("-"), QStringLiteral("Connect"), QStringLiteral("Show Window"),
                           QStringLiteral("-"), QStringLiteral("Quit")}));
}

TEST_F(TrayHostTest, ConnectingThenConnectedFromTheMenu) {
    engine.holdStart = true;
    tray.click(QStringLiteral("connect"));
    ASSERT_TRUE(spinUntil([this] { return connection.state() == VpnState::Connecting; }));
    EXPECT_EQ(tray.menu.front().label, QStringLiteral("\u25CB  Connecting\u2026"));
    EXPECT_TRUE(tray.labels().contains(QStringLiteral("Connect")));
    EXPECT_EQ(tray.icon, trayIconFile(VpnState::Disconnected));
    expectTrayMatchesControllers();

    engine.releaseStart();
    ASSERT_TRUE(spinUntil([this] { return connection.state() == VpnState::Connected; }));
    EXPECT_EQ(engine.log, (std::vector<std::string>{"ping", "start Frankfurt 1"}));
    EXPECT_EQ(tray.labels(),
              QStringList({QStringLiteral("\u25CF  Connected"), QStringLiteral("   Frankfurt 1"),
                           QStringLiteral("-"), QStringLiteral("Disconnect"), QStringLiteral("Show Window"),
                           QStringLiteral("-"), QStringLiteral("Quit")}));
    EXPECT_EQ(tray.icon, QStringLiteral(":/qt/qml/Tovra/assets/images/tray_icon_connected.ico"));

    tray.click(QStringLiteral("disconnect"));
    ASSERT_TRUE(spinUntil([this] { return connection.state() == VpnState::Disconnected; }));
    EXPECT_EQ(engine.log.back(), "stop");
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "engine stopped"), 1);
    EXPECT_EQ(tray.menu.front().label, QStringLiteral("\u25CB  Disconnected"));
}

TEST_F(TrayHostTest, RebuildsOnlyWhenStateServerOrLanguageChange) {
    connectAndWait();
    const int menus = tray.count(QStringLiteral("setMenu"));
    int notifications = 0;
    QObject::connect(&connection, &ConnectionController::changed, [&] { ++notifications; });

    // Traffic every poll: the controller notifies, the tray stays as it is.
    for (int i = 1; i <= 5; ++i) engine.traffic(1000 * i, 2000 * i);
    EXPECT_GE(notifications, 5);
    EXPECT_EQ(connection.sentBytes(), 5000);
    // A settings change that is not the language.
    test::run(settings->updateSettings({{QStringLiteral("theme"), QStringLiteral("light")}}));
    test::run(settings->setLanguage(QStringLiteral("en")));
    EXPECT_EQ(tray.count(QStringLiteral("setMenu")), menus);

    // The language alone switches the menu, connection untouched.
    test::run(settings->setLanguage(QStringLiteral("tr")));
    EXPECT_EQ(tray.count(QStringLiteral("setMenu")), menus + 1);
    EXPECT_EQ(connection.state(), VpnState::Connected);
    EXPECT_EQ(tray.menu.front().label, QStringLiteral("\u25CF  Bağlı"));
    EXPECT_TRUE(tray.labels().contains(QStringLiteral("Bağlantıyı Kes")));

    // Another server (the tunnel moves over): its name shows, an ampersand and all, on one line
    // and in its own direction.
    test::run(connection.selectServer(subscriptions.b));
    ASSERT_TRUE(spinUntil([this] { return connection.state() == VpnState::Connected; }));
    EXPECT_EQ(tray.menu.at(1).label, QStringLiteral("   R&D \u03A9"));
    expectTrayMatchesControllers();
}

TEST_F(TrayHostTest, ClicksThatMatchNoEntryOfTheCurrentMenuDoNothing) {
    const auto trayCalls = tray.log.size();
    // Not in any menu; in the connected menu only; shown but not clickable.
    for (const char* key : {"bogus", "", "disconnect", "status", "server"})
        tray.click(QString::fromUtf8(key));
    ASSERT_NO_FATAL_FAILURE(showWindowAfterwards());
    EXPECT_TRUE(engine.log.empty());
    EXPECT_EQ(window.log, (std::vector<std::string>{"show", "focus"}));  // the sentinel's alone
    EXPECT_EQ(tray.log.size(), trayCalls);
    EXPECT_EQ(connection.state(), VpnState::Disconnected);

    // While connected, "connect" is the stale entry.
    connectAndWait();
    tray.click(QStringLiteral("connect"));
    ASSERT_NO_FATAL_FAILURE(showWindowAfterwards());
    EXPECT_EQ(engine.log, (std::vector<std::string>{"ping", "start Frankfurt 1"}));
    EXPECT_EQ(connection.state(), VpnState::Connected);
}

TEST_F(TrayHostTest, PressesOpenTheMenuAndReleasesDoNothing) {
    tray.press(TrayIcon::Button::Left);
    tray.press(TrayIcon::Button::Right);
    tray.release(TrayIcon::Button::Left);
    tray.release(TrayIcon::Button::Right);
    EXPECT_EQ(tray.count(QStringLiteral("popUpMenu")), 2);
    EXPECT_EQ(tray.log.size(), 4);  // the first build's two calls and the two pop-ups
    // A pop-up that fails is nobody else's business.
    tray.failOnPopUpMenu = true;
    EXPECT_NO_THROW(tray.press(TrayIcon::Button::Left));
}

TEST_F(TrayHostTest, CloseHidesAndShowBringsTheWindowBackFocused) {
    EXPECT_FALSE(window.requestClose());
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.log, std::vector<std::string>{"hide"});
    EXPECT_FALSE(tray.removed);
    EXPECT_FALSE(window.destroyed);

    window.minimized = true;  // the user minimises it from the title bar
    tray.click(QStringLiteral("show"));
    EXPECT_EQ(windowCallsSince(1), (std::vector<std::string>{"restore", "show", "focus"}));
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    EXPECT_FALSE(window.minimized);

    // Not minimised: shown and focused, nothing restored.
    tray.click(QStringLiteral("show"));
    EXPECT_EQ(windowCallsSince(4), (std::vector<std::string>{"show", "focus"}));
    EXPECT_EQ(engine.log, std::vector<std::string>{});
}

// A desktop without a notification area: the close button minimises instead of hiding (a hidden
// window could never be found again), the window is told to offer Quit itself, and both follow
// the panel as it comes and goes. A tray that cannot even say counts as absent.
TEST_F(TrayHostTest, WithoutANotificationAreaCloseMinimisesAndTheWindowOffersQuit) {
    EXPECT_TRUE(host->trayAvailable());
    int changes = 0;
    QObject::connect(host.get(), &TrayHost::trayAvailableChanged, [&] { ++changes; });

    tray.available = false;
    EXPECT_FALSE(window.requestClose());
    EXPECT_EQ(window.log, std::vector<std::string>{"minimize"});
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.minimized);
    EXPECT_FALSE(host->trayAvailable());
    EXPECT_EQ(changes, 1);

    // The panel comes back (asked again when the program becomes the active one, or at the next
    // close): closing hides again.
    tray.available = true;
    EXPECT_FALSE(window.requestClose());
    EXPECT_EQ(windowCallsSince(1), std::vector<std::string>{"hide"});
    EXPECT_TRUE(host->trayAvailable());
    EXPECT_EQ(changes, 2);

    tray.failOnIsAvailable = true;
    window.visible = true;
    EXPECT_FALSE(window.requestClose());
    EXPECT_EQ(windowCallsSince(2), std::vector<std::string>{"minimize"});
    EXPECT_FALSE(host->trayAvailable());
}

// The window's own Quit runs the tray's quit sequence: the tunnel is stopped before the window goes.
TEST_F(TrayHostTest, TheWindowsQuitDoesWhatTheTraysQuitDoes) {
    tray.available = false;
    connectAndWait();
    sequence.clear();
    host->quit();
    host->quit();  // a second press while quitting changes nothing
    ASSERT_TRUE(spinUntil([this] { return window.destroyed; }));
    EXPECT_EQ(sequence, kQuitWhileConnected);
    host.reset();
}

TEST_F(TrayHostTest, ATrayThatFailsKeepsWhatItShowsAndTheRestStillFollows) {
    tray.failOnSetIcon = true;
    connectAndWait();
    // No icon change, but the menu follows the state.
    EXPECT_EQ(tray.icon, trayIconFile(VpnState::Disconnected));
    EXPECT_EQ(tray.menu, trayMenu(VpnState::Connected, QStringLiteral("Frankfurt 1")));

    tray.failOnSetIcon = false;
    tray.failOnSetMenu = true;
    test::run(settings->setLanguage(QStringLiteral("ru")));
    EXPECT_EQ(tray.menu.front().label, QStringLiteral("\u25CF  Connected"));  // the old menu stays
    // Clicks come from the menu that is shown.
    tray.click(QStringLiteral("disconnect"));
    ASSERT_TRUE(spinUntil([this] { return connection.state() == VpnState::Disconnected; }));

    tray.failOnSetMenu = false;
    test::run(settings->setLanguage(QStringLiteral("tr")));
    expectTrayMatchesControllers();
}

TEST_F(TrayHostTest, QuitWhileConnectedStopsTheTunnelBeforeAnythingGoes) {
    connectAndWait();
    engine.holdStop = true;
    sequence.clear();
    tray.click(QStringLiteral("quit"));
    ASSERT_TRUE(spinUntil([this] { return !engine.log.empty() && engine.log.back() == "stop"; }));
    // While STOP is out: nothing removed, the window still there, and further clicks change nothing.
    tray.click(QStringLiteral("quit"));
    tray.click(QStringLiteral("connect"));
    tray.click(QStringLiteral("show"));
    ASSERT_NO_FATAL_FAILURE(untilQueuedWorkRan());
    EXPECT_FALSE(tray.removed);
    EXPECT_FALSE(window.destroyed);
    EXPECT_TRUE(window.preventClose);

    engine.releaseStop();
    ASSERT_TRUE(spinUntil([this] { return window.destroyed; }));
    const std::vector<std::string>& expected = kQuitWhileConnected;
    EXPECT_EQ(sequence, expected);
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "engine stopped"), 1);
    EXPECT_EQ(std::count(engine.log.begin(), engine.log.end(), "start Frankfurt 1"), 1);

    // Nothing puts the icon back afterwards.
    test::run(settings->setLanguage(QStringLiteral("ru")));
    EXPECT_TRUE(tray.removed);
    EXPECT_EQ(sequence.size(), expected.size());
    host.reset();
}

TEST_F(TrayHostTest, QuitReachesTheWindowsEndWhateverFails) {
    tray.failOnRemove = true;
    window.failOnSetPreventClose = true;
    tray.click(QStringLiteral("quit"));
    ASSERT_TRUE(spinUntil([this] { return window.destroyed; }));
    EXPECT_EQ(tray.count(QStringLiteral("remove")), 1);
    EXPECT_EQ(window.log, (std::vector<std::string>{"setPreventClose false", "destroy"}));
    host.reset();
}

TEST_F(TrayHostTest, RemovalUnregistersAndStopsFollowing) {
    host.reset();
    EXPECT_FALSE(tray.listening());
    EXPECT_FALSE(window.closeListener);
    const auto calls = tray.log.size();
    test::run(settings->setLanguage(QStringLiteral("tr")));
    connection.reset();
    test::run(connection.selectServer(subscriptions.b));
    EXPECT_EQ(tray.log.size(), calls);
}

// The views' tray host is the one the view context made, with the application context's
// controllers and plug-ins.
TEST(TrayHostQmlTest, TheViewsTrayHostIsTheContextsWithItsControllersAndPlugins) {
    test::quickApp();
    DebugLog::setFilePath(QString());
    QTemporaryDir dir;
    test::MemorySecureStore secure;
    AppOptions options;
    options.settingsPath = dir.filePath(QStringLiteral("settings.json"));
    options.tokenPath = dir.filePath(QStringLiteral("token"));
    AppContext context(secure, options);
    auto tray = std::make_shared<test::FakeTrayIcon>();
    auto window = std::make_shared<test::FakeWindowManager>();
    window->preventClose = true;
    window->visible = true;
    PluginRegistry plugins;
    plugins.add<TrayIcon>(PluginRegistry::kTray, tray);
    plugins.add<WindowManager>(PluginRegistry::kWindow, window);
    context.setPlugins(&plugins);

    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ViewContext views(context, engine);
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Tovra.shell\nQtObject { property QtObject tray: TrayHost }\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        ASSERT_TRUE(object) << component.errorString().toStdString();
        EXPECT_EQ(object->property("tray").value<QObject*>(), &views.tray());
        EXPECT_EQ(tray->menu, trayMenu(VpnState::Disconnected, QString()));
        EXPECT_TRUE(tray->listening());

        test::run(context.settings().setLanguage(QStringLiteral("ru")));
        EXPECT_EQ(tray->menu.front().label, QStringLiteral("\u25CB  Отключено"));
        window->requestClose();
        EXPECT_FALSE(window->visible);
    }
    EXPECT_FALSE(tray->listening());
    EXPECT_FALSE(window->closeListener);
}

}  // namespace
}  // namespace tovra::app
