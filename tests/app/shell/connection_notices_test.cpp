// Desktop notifications of connection events, against a stand-in notification service on a private
// session bus: which step says what, replacing the previous one, the setting, the language, the
// start-up's stop of a leftover tunnel, and the real program's wiring.

#include "shell/connection_notices.hpp"
#include "../tunnel/fake_service.hpp"
#include "base/guarded.hpp"
#include "fake_plugins.hpp"
#include "memory_secure_store.hpp"
#include "platform/desktop_notifier.hpp"
#include "platform/plugin_registry.hpp"
#include "private_session_bus.hpp"
#include "qt_test_app.hpp"
#include "quick_app.hpp"
#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"
#include "settings/settings_controller.hpp"
#include "settings/settings_store.hpp"
#include "shell/bootstrap.hpp"
#include "shell/leftover_tunnel.hpp"
#include "stand_in_notifications.hpp"
#include "tunnel/service_client.hpp"

#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

// Failures print texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tovra::app {
namespace {

using test::PrivateSessionBus;
using test::run;
using test::spinUntil;
using test::StandInNotifications;
using VpnState = ConnectionController::VpnState;

// The path only passes through: SetUp gives it to the notifier and the first test expects it
// unchanged as Notify's icon argument.
const QString kIcon = QStringLiteral("/opt/tovra/icon.png");

struct ConnectionNoticesTest : ::testing::Test {
    QApplication& app = test::quickApp();
    QTemporaryDir dir;
    std::unique_ptr<StandInNotifications> service;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SettingsController> settings;
    test::ScriptedEngine engine;
    test::ScriptedSubscriptions subscriptions;
    std::unique_ptr<ConnectionController> controller;
    QStringList failures;
    std::unique_ptr<DesktopNotifier> notifier;
    std::unique_ptr<ConnectionNotices> notices;

    // Runs before each test, and the table tests call it again for each case to get a new service,
    // controller, notifier and notices. The engine, the failures, the marker count and the
    // directory with settings.json carry over between such calls.
    void SetUp() override {
        notices.reset();
        notifier.reset();
        controller.reset();
        if (PrivateSessionBus::address().isEmpty()) {
            // With CI set to "true" a missing bus is a failure, so the tests cannot drop out there
            // unnoticed; elsewhere it only skips them.
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "no private session bus: " << PrivateSessionBus::why().toStdString();
            GTEST_SKIP() << "no private session bus: " << PrivateSessionBus::why().toStdString();
        }
        service = std::make_unique<StandInNotifications>(PrivateSessionBus::address());
        ASSERT_TRUE(service->start());
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
        settings = std::make_unique<SettingsController>(*store);
        // There is no notifier yet, so this call makes the controller alone; the notices follow at
        // the end of SetUp.
        makeController({});
        notifier = makeDesktopNotifier({QStringLiteral("TovraVPN"), kIcon, QStringLiteral("tovravpn")},
                                       [this](const QString& why) { failures << why; });
        notices = std::make_unique<ConnectionNotices>(*controller, *settings, *notifier);
    }

    // Swaps in a controller with other timings. The notices go first because they were built on
    // the old controller, and are made anew only when a notifier exists, which is the case for
    // calls after SetUp.
    void makeController(ConnectionTimings timings) {
        notices.reset();
        controller = std::make_unique<ConnectionController>(engine, &subscriptions, nullptr, timings);
        if (notifier) notices = std::make_unique<ConnectionNotices>(*controller, *settings, *notifier);
    }
    void select(const std::string& name) { run(controller->selectServer(test::serverNamed(name))); }
    void setNotifications(bool on) {
        QVariantMap values;
        values.insert(QStringLiteral("notifications"), on);
        run(settings->updateSettings(values));
    }
    // Waits for the nth Notify call (1-based) and returns it.
    StandInNotifications::Call nth(std::size_t n) {
        EXPECT_TRUE(spinUntil([&] { return service->calls.size() >= n; }))
            << "the service got " << service->calls.size() << " calls, not " << n;
        // After a timeout the caller gets an empty Call instead of an index past the end, so its
        // own comparisons fail and the test goes on to report them.
        return service->calls.size() >= n ? service->calls[n - 1] : StandInNotifications::Call{};
    }
    // The summaries the service got, once a marker sent now has arrived: the notifier sends one
    // call at a time, in order, so anything sent before the marker has arrived too. Markers are
    // left out.
    QStringList summariesSoFar() {
        // The number makes each marker unique, so the wait below cannot end on a marker from an
        // earlier call. Markers go straight to the notifier and therefore arrive even while the
        // notifications setting is off.
        const QString marker = QStringLiteral("marker %1").arg(++markers);
        notifier->show(marker, {});
        EXPECT_TRUE(
            spinUntil([&] { return !service->calls.empty() && service->calls.back().summary == marker; }));
        QStringList out;
        for (const auto& c : service->calls)
            if (!c.summary.startsWith(QLatin1String("marker "))) out << c.summary;
        return out;
    }
    // Raised before use, so the first marker is "marker 1". SetUp leaves it alone, and the numbers
    // run on through the cases of a table.
    int markers = 0;
};

TEST_F(ConnectionNoticesTest, ConnectAndDisconnectEachReplaceThePreviousNotification) {
    // The name carries a flag, and the body expected below is "Server: Germany 1": the
    // notification leaves the flag out.
    select("🇩🇪 Germany 1");
    ASSERT_TRUE(run(controller->connect()));
    const auto connected = nth(1);
    EXPECT_EQ(connected.appName, QStringLiteral("TovraVPN"));
    EXPECT_EQ(connected.replacesId, 0u);
    EXPECT_EQ(connected.icon, kIcon);
    EXPECT_EQ(connected.summary, QStringLiteral("VPN connected"));
    EXPECT_EQ(connected.body, QStringLiteral("Server: Germany 1"));
    EXPECT_TRUE(connected.actions.isEmpty());
    EXPECT_EQ(connected.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("tovravpn"));
    // In the notification protocol -1 leaves the time on screen to the desktop.
    EXPECT_EQ(connected.expireTimeout, -1);

    run(controller->disconnect());
    const auto disconnected = nth(2);
    EXPECT_EQ(disconnected.replacesId, connected.id);
    EXPECT_EQ(disconnected.summary, QStringLiteral("VPN disconnected"));
    EXPECT_EQ(disconnected.body, QStringLiteral("You ended the connection."));

    ASSERT_TRUE(run(controller->connect()));
    EXPECT_EQ(nth(3).replacesId, disconnected.id);
    // Three notifications, one question: the notifier keeps the capabilities it was told.
    EXPECT_EQ(service->capabilityQueries, 1);
}

TEST_F(ConnectionNoticesTest, SettingOffSendsNothingUntilItIsOnAgain) {
    select("Germany 1");
    setNotifications(false);
    ASSERT_TRUE(run(controller->connect()));
    run(controller->disconnect());
    engine.startFails = true;
    run(controller->connect());
    // A connect, a disconnect and a failed connect have passed, each of which would say something
    // with the setting on. The marker has arrived, so the empty list means nothing was sent, not
    // that it is still on its way.
    EXPECT_EQ(summariesSoFar(), QStringList());

    engine.startFails = false;
    setNotifications(true);
    ASSERT_TRUE(run(controller->connect()));
    // Only the new connect shows: what happened while the setting was off is not sent afterwards.
    EXPECT_EQ(summariesSoFar(), QStringList{QStringLiteral("VPN connected")});
}

// Each step's text, the error texts being the home screen's banner for the controller's code.
TEST_F(ConnectionNoticesTest, EachStepSaysWhatHappened) {
    // The summaries are the whole list a case may produce, in order and without the marker;
    // lastBody belongs to the last of them.
    struct Case {
        const char* name;
        std::function<void(ConnectionNoticesTest&)> steps;
        QStringList summaries;
        QString lastBody;
    };
    // An ASSERT in a lambda ends only that lambda, so after a failed connect the case's remaining
    // steps still run.
    const auto connectTo = [](ConnectionNoticesTest& t) {
        t.select("Germany 1");
        ASSERT_TRUE(run(t.controller->connect()));
    };
    const Case cases[] = {
        {"START fails",
         [](ConnectionNoticesTest& t) {
             t.select("Germany 1");
             t.engine.startFails = true;
             run(t.controller->connect());
         },
         {QStringLiteral("Connection Error")},
         QStringLiteral("Couldn't connect")},
        {"no server to connect to",
         [](ConnectionNoticesTest& t) { run(t.controller->connect()); },
         {QStringLiteral("Connection Error")},
         QStringLiteral("No server selected")},
        {"the service never answers (ends disconnected, with a code)",
         [](ConnectionNoticesTest& t) {
             t.select("Germany 1");
             t.engine.serviceUp = false;
             run(t.controller->connect());
             // The state is plain Disconnected here and yet an error is expected, so the state
             // alone does not decide between "VPN disconnected" and "Connection Error".
             ASSERT_EQ(t.controller->state(), VpnState::Disconnected);
         },
         {QStringLiteral("Connection Error")},
         QStringLiteral("VPN permission denied")},
        {"the tunnel fails while connected",
         [connectTo](ConnectionNoticesTest& t) {
             connectTo(t);
             t.engine.push({EngineState::Error, 0, 0});
         },
         {QStringLiteral("VPN connected"), QStringLiteral("Connection Error")},
         QStringLiteral("VPN error")},
        {"the service takes the tunnel down",
         [connectTo](ConnectionNoticesTest& t) {
             connectTo(t);
             // The state comes from the engine without a disconnect() call, which is what sets
             // this body apart from "You ended the connection."
             t.engine.push({EngineState::Disconnected, 0, 0});
         },
         {QStringLiteral("VPN connected"), QStringLiteral("VPN disconnected")},
         QStringLiteral("The connection was ended by the tunnel service.")},
        {"sign-out's reset after a failed connect",
         [](ConnectionNoticesTest& t) {
             t.select("Germany 1");
             t.engine.startFails = true;
             run(t.controller->connect());
             // The expected list holds the error alone: the reset must not add a "VPN
             // disconnected" that would replace it.
             t.controller->reset();
         },
         {QStringLiteral("Connection Error")},
         QStringLiteral("Couldn't connect")},
        {"a cancelled connect",
         [](ConnectionNoticesTest& t) {
             t.select("Germany 1");
             t.engine.holdStart = true;
             // START is held, so waiting for this connect with run() would not end. It is left
             // running, and the next line makes sure START is really out before the disconnect.
             runGuarded(t.controller->connect());
             ASSERT_TRUE(spinUntil([&] { return t.engine.parkedAtStart == 1; }));
             run(t.controller->disconnect());
             t.engine.releaseStart();  // the moot START ends without a word
             ASSERT_TRUE(spinUntil([&] { return t.engine.parkedAtStart == 0; }));
         },
         {QStringLiteral("VPN disconnected")},
         QStringLiteral("You ended the connection.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp does not touch the engine, so the switches that earlier cases turned are put back
        // by hand below.
        SetUp();
        engine.serviceUp = true;
        engine.startFails = false;
        engine.holdStart = false;
        engine.rearm();
        c.steps(*this);
        EXPECT_EQ(summariesSoFar(), c.summaries);
        // The marker is the last call, so the case's own last one is second from the end. When the
        // tunnel fails while connected, the calls are "VPN connected", "Connection Error" and the
        // marker: size 3, index 1. With fewer than two calls the unsigned index would wrap round.
        ASSERT_GE(service->calls.size(), 2u);
        EXPECT_EQ(service->calls[service->calls.size() - 2].body, c.lastBody);
    }
}

// The watchdog gives up on a connect and stops the engine: the error stays on the desktop instead
// of being replaced by a disconnect the user never asked for.
TEST_F(ConnectionNoticesTest, WatchdogErrorIsNotReplacedByTheStopAfterIt) {
    // START is held until the watchdog has fired, so a short limit costs the test only about 50 ms
    // of waiting.
    ConnectionTimings timings;
    timings.watchdog = std::chrono::milliseconds(50);
    makeController(timings);
    select("Germany 1");
    engine.holdStart = true;
    runGuarded(controller->connect());
    ASSERT_TRUE(spinUntil([&] { return controller->state() == VpnState::Disconnected; }));
    // The late START is let go before the summaries are read, so a notification caused by its end
    // would show up in the list too.
    engine.releaseStart();
    ASSERT_TRUE(spinUntil([&] { return engine.parkedAtStart == 0; }));
    EXPECT_EQ(summariesSoFar(), QStringList{QStringLiteral("Connection Error")});
    EXPECT_EQ(service->calls.front().body, QStringLiteral("Couldn't connect"));
}

// The notices are built in SetUp, before either translator is installed, so texts looked up at
// that time would stay English. Each event must look its text up when it happens.
TEST_F(ConnectionNoticesTest, TextsFollowTheLanguageInstalledAtTheTime) {
    QTranslator russian;
    QTranslator turkish;
    ASSERT_TRUE(russian.load(QStringLiteral(":/i18n/tovra_ru.qm")));
    ASSERT_TRUE(turkish.load(QStringLiteral(":/i18n/tovra_tr.qm")));
    select("Germany 1");

    QCoreApplication::installTranslator(&russian);
    ASSERT_TRUE(run(controller->connect()));
    const auto connected = nth(1);
    EXPECT_EQ(connected.summary, QStringLiteral("VPN подключён"));
    // Only the words around it are translated; the server's name stays as the subscription gave
    // it.
    EXPECT_EQ(connected.body, QStringLiteral("Сервер: Germany 1"));

    // Qt asks the translator installed last first, so Turkish applies from here on and there is no
    // moment without a translation.
    QCoreApplication::installTranslator(&turkish);
    QCoreApplication::removeTranslator(&russian);
    run(controller->disconnect());
    const auto disconnected = nth(2);
    EXPECT_EQ(disconnected.summary, QStringLiteral("VPN bağlantısı kesildi"));
    EXPECT_EQ(disconnected.body, QStringLiteral("Bağlantıyı siz kestiniz."));

    engine.startFails = true;
    run(controller->connect());
    const auto failed = nth(3);
    EXPECT_EQ(failed.summary, QStringLiteral("Bağlantı Hatası"));
    EXPECT_EQ(failed.body, QStringLiteral("Bağlanılamadı"));
    QCoreApplication::removeTranslator(&turkish);
}

// A server's name comes from the subscription: a desktop that reads the body as markup gets it
// escaped, one that shows it as it is gets it as it is.
TEST_F(ConnectionNoticesTest, BodyIsEscapedOnlyForDesktopsThatReadMarkup) {
    struct Case {
        bool markup;
        const char* body;
    };
    for (const Case& c :
         {Case{true, "Server: A &amp; &lt;b&gt;B&lt;/b&gt;"}, Case{false, "Server: A & <b>B</b>"}}) {
        SCOPED_TRACE(c.markup ? "body-markup" : "plain");
        SetUp();
        if (c.markup) service->capabilities << QStringLiteral("body-markup");
        select("A & <b>B</b>");
        ASSERT_TRUE(run(controller->connect()));
        EXPECT_EQ(nth(1).body, QString::fromUtf8(c.body));
    }
}

// Shown while a call is under way, a notification waits for that call's id: however fast they
// come, each replaces the one before.
TEST_F(ConnectionNoticesTest, NotificationsShownTogetherNeverPileUp) {
    // No event loop runs between the three calls, so the second and third are asked for before the
    // first has its answer.
    notifier->show(QStringLiteral("first"), {});
    notifier->show(QStringLiteral("second"), {});
    notifier->show(QStringLiteral("third"), {});
    EXPECT_EQ(summariesSoFar(),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(service->calls[0].replacesId, 0u);
    EXPECT_EQ(service->calls[1].replacesId, service->calls[0].id);
    EXPECT_EQ(service->calls[2].replacesId, service->calls[1].id);
}

// Without a notification service nothing is shown and the failure is told once; a service that
// appears later is used.
TEST_F(ConnectionNoticesTest, MissingServiceIsToldOnceAndFoundWhenItComes) {
    service.reset();
    notifier->show(QStringLiteral("lost"), {});
    ASSERT_TRUE(spinUntil([&] { return failures.size() == 1; }));
    // This one is not waited for; the checks below show that it neither reached the new service
    // nor was reported.
    notifier->show(QStringLiteral("lost too"), {});

    service = std::make_unique<StandInNotifications>(PrivateSessionBus::address());
    ASSERT_TRUE(service->start());
    notifier->show(QStringLiteral("found"), {});
    EXPECT_EQ(summariesSoFar(), QStringList{QStringLiteral("found")});
    // Calls go out one at a time and the marker has arrived, so a second report for "lost too"
    // would be in the list by now.
    EXPECT_EQ(failures.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
    // The lost calls brought no id, so the first one to arrive replaces nothing.
    EXPECT_EQ(service->calls.front().replacesId, 0u);
}

// The start-up's stop of a tunnel left from an earlier run goes to the service alone.
TEST_F(ConnectionNoticesTest, LeftoverTunnelStopSaysNothing) {
    QTemporaryDir tokenDir;
    QFile token(tokenDir.filePath(QStringLiteral("token")));
    ASSERT_TRUE(token.open(QIODevice::WriteOnly));
    token.write(QByteArray(64, 'a'));
    // Closing writes the token out, so the client finds the whole of it in the file.
    token.close();
    test::FakeService tunnelService;
    // STATUS reports a running tunnel and anything else is accepted, so the STOP that follows
    // succeeds.
    tunnelService.reply = [](const QByteArray& line) -> QByteArray {
        return line.startsWith("STATUS") ? "RUNNING 10 20 30" : "OK";
    };
    const ServiceClient client(token.fileName(), tunnelService.port());
    // The true result says that a tunnel was stopped, which gives the empty list below its
    // meaning: there was something to announce and it was not announced.
    ASSERT_TRUE(run(stopLeftoverTunnel(client, *controller)));
    EXPECT_EQ(summariesSoFar(), QStringList());
}

// The program as it starts: the bootstrap's notices reach the desktop with its name.
TEST_F(ConnectionNoticesTest, ProgramSendsThemFromStartUp) {
    // The bootstrap makes its own controller, notifier and notices on the same bus. The fixture's
    // set is alive as well, but its controller is left alone, so the call recorded below comes
    // from the program. The plug-ins, the QML engine and the window are declared before the
    // bootstrap and so outlive it.
    PluginRegistry plugins;
    plugins.add<SecureStore>(PluginRegistry::kSecureStorage, std::make_shared<test::MemorySecureStore>());
    plugins.add<WindowManager>(PluginRegistry::kWindow, std::make_shared<test::FakeWindowManager>());
    QQmlEngine qml;
    QQuickWindow window;
    BootstrapOptions options;
    options.app.settingsPath = dir.filePath(QStringLiteral("program-settings.json"));
    options.app.tokenPath = dir.filePath(QStringLiteral("token"));
    // The program gets a bare pointer; the engine belongs to the fixture and outlives the
    // bootstrap.
    options.app.tunnelEngine = &engine;
    // Keeps the start-up from looking for a tunnel left by an earlier run, which has a test of its
    // own above.
    options.checkLeftoverTunnel = false;
    Bootstrap bootstrap(HostContext{&plugins, &qml, &window, {}}, std::move(options));
    ASSERT_EQ(bootstrap.run(), 0);

    run(bootstrap.context()->connection().connect());  // no servers: an error
    const auto call = nth(1);
    EXPECT_EQ(call.appName, QStringLiteral("TovraVPN"));
    EXPECT_EQ(call.summary, QStringLiteral("Connection Error"));
    EXPECT_EQ(call.body, QStringLiteral("No server selected"));
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("tovravpn"));
    // The test program has no data/assets beside it: the installed theme's icon by name.
    EXPECT_EQ(call.icon, QStringLiteral("tovravpn"));
}

}  // namespace
}  // namespace tovra::app
