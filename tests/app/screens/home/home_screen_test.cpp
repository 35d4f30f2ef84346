// The home screen on the offscreen platform: the real connection controller over a scripted
// engine and subscription, the real Theme, UiLanguage, Links and AppRouter of the module, a
// recording URL opener, and real mouse and key events.
#include "view_fixture.hpp"

#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"

#include "backend/api_exception.hpp"
#include "base/one_shot.hpp"
#include "platform/url_opener.hpp"
#include "screens/home/home_model.hpp"
#include "screens/home/home_state_row.hpp"
#include "shell/app_router.hpp"
#include "shell/view_context.hpp"
#include "subscription/subscription_exception.hpp"
#include "theme/theme_palette.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/vpn_engine.hpp"

#include <QAccessible>
#include <QCoro/QCoroSignal>
#include <QQmlProperty>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovra::test {
namespace {

using namespace std::chrono_literals;
using app::ConnectionController;
using app::EngineEvent;
using app::EngineState;
using app::ServerEntry;
using app::ServerEntryPtr;
using app::SubscriptionResult;
using VpnState = ConnectionController::VpnState;
using Json = nlohmann::ordered_json;

// Builds one list entry whose display name is also the fragment of its link. The address in the
// link comes from a range reserved for documentation, and the connection runs through the scripted
// engine, so no real host is involved.
ServerEntryPtr server(const std::string& name) {
    return std::make_shared<const ServerEntry>(
        ServerEntry{name, std::nullopt, "vless://u@192.0.2.1:443#" + name, true});
}

// The default load result. The order matters: tests expect Frankfurt, the first entry, to be
// selected after a load. Only Frankfurt carries a flag emoji, which lets a test check that the
// card splits the flag from the name while the engine still receives the full name.
SubscriptionResult twoServers() {
    SubscriptionResult result;
    result.entries = {server("\U0001F1E9\U0001F1EA Frankfurt"), server("Amsterdam")};
    return result;
}

// The recorder belongs to the shared view environment and not to one test, so SetUp empties its
// list and a loop over several cases has to empty it again.
FakeUrlOpener& opener() {
    return ViewEnvironment::urlOpener();
}

// The item of that object name under `item`.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
    // A null `item` gives null back, so lookups can be chained and a missing parent ends as a
    // missing child. The temporary driver serves only for the search by name.
    return item ? ScreenDriver().named(name, item) : nullptr;
}

// Joins a real ConnectionController to scripted ends and hosts HomeScreen in a real window. A test
// sets up the script first (subscriptions.outcome, announcement, clockNow), then calls show(),
// then acts through click() and key() and reads items by object name. The controller lives for the
// whole test, while the QML engine, views, window and screen are rebuilt at each show().
class HomeScreenTest : public ::testing::Test {
protected:
    // The controller is built over this engine and the subscriptions below. Members are destroyed
    // in reverse order of declaration, so the controller has to stay declared after both, or it
    // would outlive what it uses.
    ScriptedEngine engine;
    ScriptedSubscriptions subscriptions;
    // The reply to the announcement fetch; empty means there is none. It is read when the fetch
    // runs, so set it before show().
    std::optional<Json> announcement;
    // The locale of each fetch, in order. Its length therefore also tells how many fetches have
    // started.
    QStringList announcementLocales;
    std::unique_ptr<ConnectionController> controller;
    std::unique_ptr<QQmlEngine> qml;
    std::unique_ptr<app::ViewContext> views;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> screen;
    // Invalid until a test sets it, and while it is invalid the controller gets the real time.
    // Once set, time stands still until the test moves it.
    QDateTime clockNow;
    ScreenDriver driver;

    void SetUp() override {
        subscriptions.outcome = twoServers;
        // Each driver event is followed by settleAll(), which is why tests check the outcome on
        // the line right after click() or key(). Changes made directly on the controller or the
        // engine don't pass through the driver and need their own settle() or settleAll().
        driver.afterEvent = [] { settleAll(); };
        // The pulse and the transitions are under test, so motion must be on. This and the
        // settings below live in the shared environment, where an earlier test may have left other
        // values, such as Russian or the light theme.
        env().screen->setReduceMotion(false);
        opener().opened.clear();
        opener().refuse = false;
        setSetting(QStringLiteral("theme"), QStringLiteral("dark"));
        setSetting(QStringLiteral("language"), QStringLiteral("en"));
        app::AnnouncementFetch fetch = [this](QString locale) { return fetchAnnouncement(locale); };
        // The test's clock: the real time until a test sets clockNow.
        app::ConnectionTimings timings;
        // The lambda reads clockNow at each call instead of copying it, so a test can move the
        // time after the controller has been built.
        timings.clock = [this] { return clockNow.isValid() ? clockNow : QDateTime::currentDateTimeUtc(); };
        controller = std::make_unique<ConnectionController>(engine, &subscriptions, fetch, timings);
    }

    void TearDown() override {
        // The screen goes first, while the controller it is bound to still exists. Then a start or
        // stop that a test left held is released, and the short spin lets the work waiting on it
        // finish before the members are destroyed.
        close();
        engine.releaseStart();
        engine.releaseStop();
        spinFor(50ms);
    }

    static ViewEnvironment& env() { return ViewEnvironment::get(); }

    static void setSetting(const QString& name, const QString& value) {
        // run() drives the settings task and settle() then delivers what it queued, so a screen
        // that is already open has taken the new value when this returns.
        run(env().context->settings().updateSettings(QVariantMap{{name, value}}));
        settle();
    }

    // The locale is taken by value because a coroutine would keep only the reference of a
    // reference parameter. There is nothing to await, so the reply is ready as soon as the task
    // has run. Giving std::nullopt stands for no announcement.
    QCoro::Task<std::optional<Json>> fetchAnnouncement(QString locale) {
        announcementLocales << locale;
        std::optional<Json> reply = announcement;
        co_return reply;
    }

    // A new instance of the screen in a window of the home tab's size, drawn, its loads done.
    void show(QSize size = QSize(460, 788)) {
        // The old instance must be gone before the count is taken, so that a load counted
        // afterwards belongs to the new one. The count runs on over the whole test: at a second
        // show() it may start at 1, and the wait below then needs 2.
        close();
        const int loadsBefore = subscriptions.loads;
        qml = std::make_unique<QQmlEngine>();
        views = std::make_unique<app::ViewContext>(*env().context, *qml);
        qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(qml.get());
        // The QML source is compiled from memory, and the URL serves as its name in error messages
        // and as the base for relative addresses.
        component.setData(
            "import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport Tovra.screens\nHomeScreen "
            "{}\n",
            QUrl(QStringLiteral("qrc:/test/Home.qml")));
        // The connection is passed as an initial property, so it is in place before the bindings
        // are first evaluated. A failed creation, or a root that is no QQuickItem, leaves `screen`
        // null and the assertion below prints the component's errors.
        screen.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("connection"), QVariant::fromValue<QObject*>(controller.get())}})));
        // A fatal assertion here leaves only show(), not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE; without that they would go on with a
        // null screen or window.
        ASSERT_TRUE(screen) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        // This sets the visual parent only. Ownership stays with the `screen` pointer, so close()
        // has to release the screen before the window.
        screen->setParentItem(window->contentItem());
        screen->setSize(QSizeF(size));
        // Each show() makes a new window, so the driver has to be pointed at it before the next
        // click or key.
        driver.setWindow(window.get());
        window->show();
        ASSERT_TRUE(spinUntil([this] { return window->isExposed(); }));
        // Loads start with drawing, so the window has to be exposed first. Only the subscription
        // load is awaited here; a test that counts announcement fetches waits for them itself.
        ASSERT_TRUE(spinUntil([&] { return subscriptions.loads > loadsBefore; }))
            << "the loads never started";
        settleAll();
    }

    void close() {
        // The order is deliberate: the item goes before the window that displays it and before the
        // QML engine that created it. On the first show() the pointers are all null and resetting
        // them does nothing.
        screen.reset();
        window.reset();
        qml.reset();
        views.reset();
        settle();
    }

    // Lets queued work and the animations of a change (at most 400 ms) run to their end, and the
    // window draw (it asks for frames on a timer of real time, and lays out when it draws).
    static void settleAll() {
        // 500 ms of animation time covers the longest transition with room to spare. That time is
        // stepped by hand and costs little real time, so the real 20 ms after it are what let the
        // window's own timer fire and draw.
        advance(500);
        spinFor(20ms);
    }
    // Moves every animation on by `ms`, in frames of 16 ms, delivering what is queued before each.
    static void advance(int ms) {
        // The last step is cut so that the total is exact: advance(500) makes 31 steps of 16 ms,
        // which is 496, and one of 4; advance(100) makes 6 of 16 and one of 4. A value of zero or
        // less makes no step and only settles.
        for (int done = 0; done < ms; done += 16) {
            QCoreApplication::processEvents();
            env().driver->step(std::min(16, ms - done));
        }
        settle();
    }
    static void settle() {
        QCoreApplication::processEvents();
        // processEvents() alone does not run deleteLater() requests made at this level, so they
        // are sent explicitly. The second processEvents() then delivers whatever those deletions
        // queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    app::AppRouter* router() const {
        // The singleton is looked up in the engine of the current show(), so call this only after
        // show() and fetch it again after the next one.
        return qml->singletonInstance<app::AppRouter*>(qmlTypeId("Tovra.shell", 1, 0, "AppRouter"));
    }

    QQuickItem* item(const char* name) const { return findIn(screen.get(), QString::fromLatin1(name)); }
    QQuickItem* item(const char* parent, const char* name) const {
        return findIn(item(parent), QString::fromLatin1(name));
    }
    QString text(const char* name) const {
        auto* found = item(name);
        // A missing item yields a text such as "<no errorText>", so a failed comparison names the
        // item that was not found instead of showing an empty string.
        return found ? found->property("text").toString()
                     : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    bool shown(const char* name) const {
        auto* found = item(name);
        // isVisible() is also false when a parent is hidden, and a missing item counts as hidden.
        // EXPECT_FALSE(shown(...)) therefore passes for a mistyped name too; pair it with a check
        // elsewhere that the same item does appear.
        return found && found->isVisible();
    }
    QVariant property(const char* name, const char* property) const {
        auto* found = item(name);
        // QQmlProperty resolves dotted names such as "border.color", which QObject::property()
        // cannot. A missing item gives an invalid QVariant, which reads as false, 0 or an invalid
        // colour.
        return found ? QQmlProperty::read(found, QString::fromLatin1(property)) : QVariant();
    }

    // A real click in the middle of the item.
    void click(QQuickItem* target) {
        // A failed assertion leaves click() only. The test goes on and is marked as failed, so the
        // checks after it may fail as a consequence.
        ASSERT_TRUE(target);
        ASSERT_TRUE(driver.click(target)) << "outside the window";
    }
    void click(const char* name) { click(item(name)); }
    void key(Qt::Key k) { driver.key(k); }
    QString focused() const {
        auto* focus = window->activeFocusItem();
        // An empty name means either that nothing has the focus or that the focused item has no
        // object name.
        return focus ? focus->objectName() : QString();
    }
};

// The row of a state in English and the dark palette, as the screen should show it.
app::HomeStateRow rowOf(VpnState state) {
    // The expected values come from app::homeStateRow, not from literals here, so the state test
    // checks that the screen's items follow that function. It fits only while the theme is dark
    // and the language English, as SetUp leaves them.
    return app::homeStateRow(state, app::paletteFor(app::ThemeMode::Dark).colors);
}

TEST_F(HomeScreenTest, EveryStateTheControllerReachesShowsItsRow) {
    ASSERT_NO_FATAL_FAILURE(show());
    // Compares each item that depends on the state with its row. The crest and the icon exclude
    // each other, the glow goes with the running pulse, and the tiles and server rows appear only
    // in a connected row. The ASSERT returns from the lambda alone, so the walk through the states
    // goes on after a mismatch.
    auto expectRow = [this](VpnState state) {
        SCOPED_TRACE(static_cast<int>(state));
        ASSERT_EQ(controller->state(), state);
        const auto row = rowOf(state);
        EXPECT_EQ(text("statusTitle"), row.title);
        EXPECT_EQ(property("statusMarker", "color").value<QColor>(), row.markerColor);
        EXPECT_EQ(text("connectLabel"), row.label);
        EXPECT_EQ(property("connectLabel", "color").value<QColor>(), row.labelColor);
        EXPECT_EQ(property("outerDiamond", "border.color").value<QColor>(), row.ringColor);
        EXPECT_EQ(shown("connectCrest"), row.showsCrest);
        EXPECT_EQ(shown("connectIcon"), !row.showsCrest);
        EXPECT_EQ(text("statusLine"), row.statusText);
        EXPECT_EQ(property("statusLine", "color").value<QColor>(), row.statusColor);
        EXPECT_EQ(shown("connectGlow"), row.pulsing);
        EXPECT_EQ(property("connectControl", "pulseRunning").toBool(), row.pulsing);
        EXPECT_EQ(shown("statTiles"), row.connected);
        EXPECT_EQ(shown("statusServerRow"), row.connected);
        EXPECT_EQ(shown("statusLineServerRow"), row.connected);
        EXPECT_EQ(text("serverSubtitle"), row.connected ? QStringLiteral("Connected")
                                                        : QStringLiteral("Connect to the first server"));
    };
    expectRow(VpnState::Disconnected);
    // Without the hold the start would be answered while the click settles, and Connecting would
    // be over before it could be checked. holdStop below does the same for Disconnecting.
    engine.holdStart = true;
    click("connectButton");
    expectRow(VpnState::Connecting);
    engine.releaseStart();
    settleAll();
    expectRow(VpnState::Connected);
    EXPECT_EQ(property("outerDiamond", "width").toDouble(), 134.349);
    // 99.41826 is 134.349 times 0.74. A product of doubles can differ in its last bits, which the
    // tolerance of 1e-9 allows for.
    EXPECT_NEAR(property("innerDiamond", "width").toDouble(), 99.41826, 1e-9);
    engine.holdStop = true;
    click("connectButton");
    expectRow(VpnState::Disconnecting);
    engine.releaseStop();
    settleAll();
    expectRow(VpnState::Disconnected);
    // The failing start comes last: the walk needs the earlier start to succeed in order to pass
    // through Connected and Disconnecting.
    engine.startFails = true;
    click("connectButton");
    expectRow(VpnState::Error);
    EXPECT_EQ(text("errorText"), QStringLiteral("Couldn't connect"));
}

TEST_F(HomeScreenTest, AClickWhileConnectingDisconnectsAndNeverConnects) {
    ASSERT_NO_FATAL_FAILURE(show());
    engine.holdStart = true;
    click("connectButton");
    ASSERT_EQ(controller->state(), VpnState::Connecting);
    // The log lists the engine calls in order. Checking it before the second click shows that the
    // start had really been sent and was still unanswered.
    const std::vector<std::string> started{"ping", "start \U0001F1E9\U0001F1EA Frankfurt"};
    ASSERT_EQ(engine.log, started);
    click("connectButton");
    engine.releaseStart();  // START answers late: its outcome no longer counts
    settleAll();
    // A single "start" followed by "stop" shows that the second click asked to disconnect and that
    // the late answer neither revived the connection nor caused another attempt.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"ping", "start \U0001F1E9\U0001F1EA Frankfurt", "stop"}));
    EXPECT_EQ(controller->state(), VpnState::Disconnected);
}

TEST_F(HomeScreenTest, NoServerShowsTheErrorAndEveryClickConnectsAgain) {
    // The load succeeds with an empty list. That alone is no error, so the banner must stay hidden
    // until a click tries to connect.
    subscriptions.outcome = [] { return SubscriptionResult{}; };
    ASSERT_NO_FATAL_FAILURE(show());
    int connects = 0;
    // Connecting lasts only a moment here and is over when click() returns, so reading the state
    // afterwards would miss it. The slot runs during the signal and counts each entry into that
    // state.
    QObject::connect(controller.get(), &ConnectionController::stateChanged, [&] {
        if (controller->state() == VpnState::Connecting) ++connects;
    });
    EXPECT_FALSE(shown("errorBanner"));
    click("connectButton");
    ASSERT_EQ(controller->errorCode(), QStringLiteral("no_server"));
    EXPECT_TRUE(shown("errorBanner"));
    EXPECT_EQ(text("errorText"), QStringLiteral("No server selected"));
    EXPECT_EQ(text("statusTitle"), QStringLiteral("Connection Error"));
    EXPECT_EQ(text("connectLabel"), QStringLiteral("Retry"));
    click("connectButton");
    // One attempt per click: from the error state a click starts again instead of disconnecting.
    EXPECT_EQ(connects, 2);
    EXPECT_TRUE(engine.log.empty()) << "nothing reaches the service without a server";
}

TEST_F(HomeScreenTest, TheBannerNamesTheErrorInTheCurrentLanguage) {
    struct Case {
        const char* name;
        std::function<SubscriptionResult()> outcome;
        const char* en;
        const char* ru;
    };
    // The three ways to a message: an HTTP status from the API, a code followed by a detail after
    // a colon, where "network_error: connection refused" must still read as a network error, and a
    // code without a text of its own, which falls back to the general VPN error.
    const Case cases[] = {
        {"http status",
         []() -> SubscriptionResult { throw app::ApiException(503, QStringLiteral("http_503")); },
         "Server error", "Ошибка сервера"},
        {"network error with a detail",
         []() -> SubscriptionResult {
             throw app::SubscriptionException("network_error: connection refused");
         },
         "Network error", "Ошибка сети"},
        {"unlisted code", []() -> SubscriptionResult { throw app::SubscriptionException("quota_exceeded"); },
         "VPN error", "Ошибка VPN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round ended in Russian, so the language is set back before the new screen
        // is built.
        setSetting(QStringLiteral("language"), QStringLiteral("en"));
        subscriptions.outcome = c.outcome;
        ASSERT_NO_FATAL_FAILURE(show());
        EXPECT_TRUE(shown("errorBanner"));
        EXPECT_EQ(text("errorText").toStdString(), c.en);
        // The language changes while the banner is open, with no new show(): the text has to be
        // translated again from the error kept by the controller. Comparing as std::string keeps
        // both sides in UTF-8.
        setSetting(QStringLiteral("language"), QStringLiteral("ru"));
        EXPECT_EQ(text("errorText").toStdString(), c.ru);
    }
}

TEST_F(HomeScreenTest, WithoutASelectedServerTheAutomaticServerAndTheGlobeStandIn) {
    ASSERT_NO_FATAL_FAILURE(show());
    // The load selected the first server: its name without the flag, and the flag's picture.
    EXPECT_EQ(text("serverTitle"), QStringLiteral("Frankfurt"));
    // The lookup is limited to the server card, so a flag picture elsewhere on the screen cannot
    // answer for it.
    auto* flag = item("serverCard", "flagPicture");
    EXPECT_TRUE(flag && flag->isVisible());
    EXPECT_FALSE(shown("serverGlobe"));

    controller->reset();  // forgets the selection; the list stays
    settleAll();
    EXPECT_EQ(text("serverTitle"), QStringLiteral("Automatic Server"));
    EXPECT_TRUE(shown("serverGlobe"));
    click("connectButton");
    ASSERT_EQ(controller->state(), VpnState::Connected);
    // Nothing is selected and no latency is measured, so the connection goes to the first server
    // of the list, while the screen keeps saying "Automatic Server" instead of that server's name.
    EXPECT_EQ(engine.log.back(), "start \U0001F1E9\U0001F1EA Frankfurt");
    EXPECT_EQ(text("statusLineServer"), QStringLiteral("Automatic Server"));
    EXPECT_EQ(text("statusServer"), QStringLiteral("Automatic Server"));
    setSetting(QStringLiteral("language"), QStringLiteral("tr"));
    EXPECT_EQ(text("serverTitle"), QStringLiteral("Otomatik Sunucu"));
    EXPECT_EQ(text("statusLineServer"), QStringLiteral("Otomatik Sunucu"));
}

TEST_F(HomeScreenTest, TheDurationIsReadAtEachUpdateAndGainsAnHourField) {
    // The clock is fixed before connecting so that connectedSince() comes from it. The later times
    // are set relative to that value, which makes the durations exact to the second.
    clockNow = QDateTime::currentDateTimeUtc();
    ASSERT_NO_FATAL_FAILURE(show());
    click("connectButton");
    ASSERT_EQ(controller->state(), VpnState::Connected);
    const QDateTime since = controller->connectedSince();

    // 3599 seconds are 59 minutes and 59 seconds, the last value without an hour field. Moving the
    // clock redraws nothing by itself; the traffic report after it is the update that makes the
    // screen read the time.
    clockNow = since.addSecs(3599);
    engine.traffic(2048, 3 * 1024 * 1024);
    settle();
    // The tiles use the same object name for their value, so each is looked up inside its own
    // tile. 2048 bytes read as 2 KB and 3 * 1024 * 1024 bytes as 3.0 MB.
    EXPECT_EQ(findIn(item("durationTile"), QStringLiteral("tileValue"))->property("text").toString(),
              QStringLiteral("59:59"));
    EXPECT_EQ(text("statusElapsed"), QStringLiteral("59:59"));
    EXPECT_EQ(findIn(item("uploadTile"), QStringLiteral("tileValue"))->property("text").toString(),
              QStringLiteral("2 KB"));
    EXPECT_EQ(findIn(item("downloadTile"), QStringLiteral("tileValue"))->property("text").toString(),
              QStringLiteral("3.0 MB"));

    // One second more reaches the full hour, and the format must change from 59:59 to 1:00:00 and
    // not to 60:00.
    clockNow = since.addSecs(3600);
    engine.traffic(2048, 3 * 1024 * 1024);  // the same figures: the time still moves on
    settle();
    EXPECT_EQ(findIn(item("durationTile"), QStringLiteral("tileValue"))->property("text").toString(),
              QStringLiteral("1:00:00"));
    EXPECT_EQ(text("statusElapsed"), QStringLiteral("1:00:00"));
}

TEST_F(HomeScreenTest, TheAnnouncementHidesWhileConnectedAndReturnsAfter) {
    announcement =
        Json{{"id", "a1"}, {"title", "Spring offer"}, {"body", "Two months free"}, {"severity", "promo"}};
    ASSERT_NO_FATAL_FAILURE(show());
    // This check shows that the card was there to begin with. Without it the hidden state below
    // would also pass if no announcement had arrived.
    ASSERT_TRUE(shown("announcementCard"));
    EXPECT_EQ(text("announcementTitle"), QStringLiteral("Spring offer"));
    click("connectButton");
    ASSERT_EQ(controller->state(), VpnState::Connected);
    EXPECT_FALSE(shown("announcementCard"));
    click("connectButton");
    ASSERT_EQ(controller->state(), VpnState::Disconnected);
    EXPECT_TRUE(shown("announcementCard"));
}

TEST_F(HomeScreenTest, OnlyWebAddressesAreOpenedOrLoaded) {
    // Both servers are local, so the outcome of a picture does not depend on a network. This one
    // must stay alive through the loop: were it destroyed, its port would refuse the connection
    // and the loading case would turn into a failing one.
    QTcpServer silent;  // accepts and never answers: the picture stays loading
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer closed;  // nothing listens there any more: the picture fails
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is read while the server still listens, since a closed server no longer reports it.
    // Having just been free to bind, it is one that should now refuse connections.
    const quint16 closedPort = closed.serverPort();
    closed.close();
    const std::string loading = "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/banner.png";
    const std::string failing = "http://127.0.0.1:" + std::to_string(closedPort) + "/banner.png";

    struct Case {
        const char* name;
        Json announcement;
        const char* opens;  // what a click opens; empty: the card does not react
        const char* image;  // "none", "loading" (placeholder at 16:7) or "failed" (no size)
        bool textRow;
    };
    // Only the first case has a link that may be opened. The file cases keep their title and text,
    // so a refused address costs the card its link or picture but not the card itself. The case
    // with only an image is the one without a text row.
    const Case cases[] = {
        {"web link",
         {{"id", "1"}, {"title", "Offer"}, {"link_url", "https://tovra.example/offer"}},
         "https://tovra.example/offer",
         "none",
         true},
        {"image only", {{"id", "2"}, {"image_url", loading}}, "", "loading", false},
        {"file link",
         {{"id", "3"}, {"title", "Offer"}, {"link_url", "file:///etc/passwd"}},
         "",
         "none",
         true},
        {"file image",
         {{"id", "4"}, {"title", "Offer"}, {"image_url", "file:///usr/share/pixmaps/debian-logo.png"}},
         "",
         "none",
         true},
        {"image that fails", {{"id", "5"}, {"title", "Offer"}, {"image_url", failing}}, "", "failed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener().opened.clear();
        // Set before show(), because the new instance fetches the announcement while it loads. The
        // opener's list was emptied above so that each case counts only its own click.
        announcement = c.announcement;
        ASSERT_NO_FATAL_FAILURE(show());
        const std::string image = c.image;
        if (image == "failed") {
            // 3 is the Error status of a Qt Quick Image. The refusal arrives through the network
            // code in real time, so it is waited for, and the layout then settles without the
            // picture.
            ASSERT_TRUE(spinUntil([this] { return property("announcementImage", "status").toInt() == 3; }));
            settleAll();
        }
        auto* card = item("announcementCard");
        ASSERT_TRUE(card && card->isVisible());
        EXPECT_EQ(shown("announcementText"), c.textRow);
        auto* box = item("announcementImageBox");
        if (image == "loading") {
            EXPECT_TRUE(shown("announcementImagePlaceholder"));
            // The placeholder holds room at 16:7: a box 400 wide would be 175 high. The half pixel
            // allows for rounding. The check for a height above zero is needed because a box of no
            // size would satisfy the ratio too.
            EXPECT_NEAR(box->height(), box->width() * 7 / 16, 0.5);
            EXPECT_GT(box->height(), 0);
        } else {
            // Nothing of the picture takes room: the text starts at the top of the card.
            EXPECT_FALSE(box->isVisible());
            if (c.textRow) {
                // The position changes only when the window next lays out, so it is polled instead
                // of read once.
                EXPECT_TRUE(spinUntil([this] { return item("announcementText")->y() <= 1.0; }))
                    << "the picture still takes room at " << item("announcementText")->y();
            }
        }
        // Picks out the case with a picture address that must not be used. The image's source has
        // to stay empty, which shows that the address was not even handed over, and not merely
        // that loading it failed.
        if (image == "none" && c.announcement.contains("image_url")) {
            EXPECT_TRUE(property("announcementImage", "source").toUrl().isEmpty())
                << "a file address was loaded";
        }

        // The click is made in the cases without a link as well: there it must open nothing, and
        // the card must not be a stop for the Tab key either.
        click(card);
        const bool reacts = std::string(c.opens).size() > 0;
        EXPECT_EQ(card->activeFocusOnTab(), reacts);
        if (reacts) {
            ASSERT_EQ(opener().opened.size(), 1);
            EXPECT_EQ(opener().opened.front().toString().toStdString(), c.opens);
        } else {
            EXPECT_TRUE(opener().opened.isEmpty());
        }
    }
}

TEST_F(HomeScreenTest, TheLoadsStartOnceForEachNewInstance) {
    setSetting(QStringLiteral("language"), QStringLiteral("ru"));
    ASSERT_NO_FATAL_FAILURE(show());
    // show() waits for the subscription load only, so the announcement fetch is awaited here
    // before its locale is compared.
    ASSERT_TRUE(spinUntil([this] { return announcementLocales.size() == 1; }));
    EXPECT_EQ(subscriptions.loads, 1);
    EXPECT_EQ(announcementLocales, QStringList{QStringLiteral("ru")});
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    for (int i = 0; i < 3; ++i) {
        // Each round waits for a frame drawn after its own change. Otherwise the three changes
        // could share one frame, or none, and the unchanged load count would prove little.
        const int before = frames;
        window->contentItem()->update();
        screen->setWidth(screen->width() - 1);  // more frames of the same instance
        ASSERT_TRUE(spinUntil([&] { return frames > before; })) << "no frame was drawn";
    }
    EXPECT_EQ(subscriptions.loads, 1);
    ASSERT_NO_FATAL_FAILURE(show());  // the tab opened again: a new instance
    ASSERT_TRUE(spinUntil([this] { return announcementLocales.size() == 2; }));
    // The count covers the whole test, so 2 means exactly one more load for the second instance.
    EXPECT_EQ(subscriptions.loads, 2);
}

TEST_F(HomeScreenTest, TheServerCardSaysWhichRuleChoseTheServer) {
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(controller->servers().size(), 2u);
    const ServerEntryPtr frankfurt = controller->servers()[0];
    const ServerEntryPtr amsterdam = controller->servers()[1];
    EXPECT_EQ(text("serverTitle"), QStringLiteral("Frankfurt"));
    EXPECT_EQ(text("serverSubtitle"), QStringLiteral("Connect to the first server"));

    // A test measured Amsterdam faster: the card shows it, and the connection goes there.
    controller->latency().remember(*frankfurt, 90);
    controller->latency().remember(*amsterdam, 40);
    // remember() is called directly and not through the driver, so the card gets its time to
    // follow here.
    settleAll();
    EXPECT_EQ(text("serverTitle"), QStringLiteral("Amsterdam"));
    EXPECT_EQ(text("serverSubtitle"), QStringLiteral("Connect to the fastest server"));
    click("connectButton");
    ASSERT_EQ(controller->state(), VpnState::Connected);
    EXPECT_EQ(engine.log.back(), "start Amsterdam");
    EXPECT_EQ(text("serverTitle"), QStringLiteral("Amsterdam"));
    // Disconnects again, because a connected card reads "Connected" and would hide the reason for
    // the choice that is checked next.
    click("connectButton");

    // The user's pick wins, and the card says so.
    run(controller->selectServer(frankfurt));
    settleAll();
    EXPECT_EQ(text("serverTitle"), QStringLiteral("Frankfurt"));
    EXPECT_EQ(text("serverSubtitle"), QStringLiteral("Connect to the server you chose"));
}

TEST_F(HomeScreenTest, ThePulseRunsOnlyWhileActiveAndNothingIsDrawnWhileDisconnected) {
    ASSERT_NO_FATAL_FAILURE(show());
    // Lets frames left over from opening the screen be drawn before the counter is attached.
    spinFor(100ms);
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    // Frames drawn over `ms` of animation time; the window asks for a frame on a timer of real
    // time, so some of that passes after each step.
    auto framesOver = [&](int ms) {
        frames = 0;
        for (int t = 0; t < ms; t += 100) {
            advance(100);
            spinFor(20ms);
        }
        return frames;
    };
    EXPECT_EQ(framesOver(4000), 0) << "something moves on the disconnected screen";
    EXPECT_FALSE(property("connectControl", "pulseRunning").toBool());
    EXPECT_EQ(property("connectControl", "pulse").toDouble(), 0.0);

    click("connectButton");
    ASSERT_EQ(controller->state(), VpnState::Connected);
    // The pulse steps on a timer of real time, so wait for its frames rather than for a fixed span.
    frames = 0;
    EXPECT_TRUE(spinUntil([&] { return frames > 0; })) << "nothing moves while connected";
    // Forward over 1800 ms, then back: sample the value along one cycle (the pulse keeps its own
    // time, a few steps a second).
    double highest = 0;
    double lowest = 1;
    for (int t = 0; t < 3800; t += 100) {
        spinFor(100ms);
        const double p = property("connectControl", "pulse").toDouble();
        highest = std::max(highest, p);
        lowest = std::min(lowest, p);
    }
    EXPECT_GT(highest, 0.9);
    EXPECT_LT(lowest, 0.1);

    click("connectButton");
    ASSERT_EQ(controller->state(), VpnState::Disconnected);
    EXPECT_FALSE(property("connectControl", "pulseRunning").toBool());
    // Stopping must also put the pulse back to zero, not just freeze it where it was.
    EXPECT_EQ(property("connectControl", "pulse").toDouble(), 0.0);
    EXPECT_FALSE(shown("connectGlow"));
    advance(1000);  // the label's and the card's transitions end and their last frame is drawn
    spinFor(100ms);
    EXPECT_EQ(framesOver(4000), 0) << "something still moves after disconnecting";
}

TEST_F(HomeScreenTest, TabReachesEveryControlInReadingOrderAndKeysActivateThem) {
    announcement = Json{{"id", "a1"}, {"title", "Offer"}, {"link_url", "https://tovra.example/offer"}};
    ASSERT_NO_FATAL_FAILURE(show());
    // The rule answers nullopt for each path, so the locations checked below come from
    // navigateTo() and from the controls alone.
    router()->setRule([](const QString&) { return std::nullopt; });
    router()->navigateTo(QStringLiteral("/home"));
    // Tab moves the focus only in an active window, so this must come before the first key.
    window->requestActivate();

    struct Stop {
        const char* name;
        const char* accessibleName;
        QAccessible::Role role;
    };
    // The bell stands at both ends: the fifth Tab has to wrap round from the last control to the
    // first. That also leaves the focus on the bell, where the keys after the loop begin.
    const Stop order[] = {
        {"bellButton", "Notifications", QAccessible::Button},
        {"announcementCard", "Offer", QAccessible::Link},
        {"connectButton", "Connect", QAccessible::Button},
        {"serverCard", "Frankfurt", QAccessible::Button},
        {"bellButton", "Notifications", QAccessible::Button},
    };
    for (const Stop& stop : order) {
        key(Qt::Key_Tab);
        ASSERT_EQ(focused().toStdString(), stop.name);
        EXPECT_EQ(ScreenDriver::accessibleName(item(stop.name)).toStdString(), stop.accessibleName);
        EXPECT_EQ(ScreenDriver::accessibleRole(item(stop.name)), stop.role);
    }

    // The bell does nothing.
    key(Qt::Key_Return);
    // Return and Space are both tried, since a control could handle one and not the other. Nothing
    // may change: no address opened, no new location, no connection.
    key(Qt::Key_Space);
    EXPECT_TRUE(opener().opened.isEmpty());
    EXPECT_EQ(router()->location(), QStringLiteral("/home"));
    EXPECT_EQ(controller->state(), VpnState::Disconnected);

    key(Qt::Key_Tab);  // the announcement
    key(Qt::Key_Return);
    ASSERT_EQ(opener().opened.size(), 1);
    key(Qt::Key_Space);
    EXPECT_EQ(opener().opened.size(), 2);

    key(Qt::Key_Tab);  // the connect button
    key(Qt::Key_Return);
    EXPECT_EQ(controller->state(), VpnState::Connected);
    // The name spoken by assistive tools follows the state: the button announced as "Connect" in
    // the loop must now say "Disconnect".
    EXPECT_EQ(ScreenDriver::accessibleName(item("connectButton")), QStringLiteral("Disconnect"));
    key(Qt::Key_Space);
    EXPECT_EQ(controller->state(), VpnState::Disconnected);

    key(Qt::Key_Tab);  // the server card
    key(Qt::Key_Space);
    EXPECT_EQ(router()->location(), QStringLiteral("/servers"));
    // Goes back first, because with the location still at /servers the next check would pass
    // without the key doing anything. The server card keeps the focus meanwhile. Key_Enter is the
    // key of the number pad, while Key_Return is the main one.
    router()->navigateTo(QStringLiteral("/home"));
    key(Qt::Key_Enter);
    EXPECT_EQ(router()->location(), QStringLiteral("/servers"));
}

TEST_F(HomeScreenTest, TheFocusedControlIsScrolledIntoView) {
    ASSERT_NO_FATAL_FAILURE(show(QSize(460, 420)));  // the server card starts below the window
    window->requestActivate();
    auto* card = item("serverCard");
    // Measured anew at each call, because scrolling moves the card within the scene.
    auto bottomOf = [&] { return card->mapToScene(QPointF(0, card->height())).y(); };
    // Makes sure that the card does reach below the window at first; if it fitted, the final check
    // would pass without any scrolling.
    ASSERT_GT(bottomOf(), 420);
    // Without an announcement its card is no stop, so three Tabs reach the server card.
    for (const char* name : {"bellButton", "connectButton", "serverCard"}) {
        key(Qt::Key_Tab);
        ASSERT_EQ(focused().toStdString(), name);
    }
    EXPECT_LE(bottomOf(), 420);
}

TEST_F(HomeScreenTest, TheBellNamesItselfAndShowsItsTooltipInEachLanguage) {
    ASSERT_NO_FATAL_FAILURE(show());
    const std::pair<const char*, const char*> languages[] = {
        {"en", "Notifications"}, {"tr", "Bildirimler"}, {"ru", "Уведомления"}};
    for (const auto& [language, name] : languages) {
        SCOPED_TRACE(language);
        setSetting(QStringLiteral("language"), QString::fromLatin1(language));
        auto* bell = item("bellButton");
        EXPECT_EQ(ScreenDriver::accessibleName(bell).toStdString(), name);
        QTest::mouseMove(window.get(),
                         bell->mapToScene(QPointF(bell->width() / 2, bell->height() / 2)).toPoint());
        // ToolTip is an attached property, so its name can be resolved only in the bell's own QML
        // context, which knows the imports.
        auto* tip = qvariant_cast<QObject*>(
            QQmlProperty::read(bell, QStringLiteral("ToolTip.toolTip"), qmlContext(bell)));
        ASSERT_TRUE(tip);
        EXPECT_TRUE(spinUntil([tip] { return tip->property("visible").toBool(); }));  // after its delay
        EXPECT_EQ(tip->property("text").toString().toStdString(), name);
        // Moves the pointer off the bell so that the tooltip closes. The next round then enters
        // the bell afresh and cannot find the old tooltip still open.
        QTest::mouseMove(window.get(), QPoint(5, 400));
        settleAll();
    }
    click("bellButton");
    EXPECT_TRUE(opener().opened.isEmpty());
    EXPECT_EQ(controller->state(), VpnState::Disconnected);
}

TEST_F(HomeScreenTest, WithoutAControllerGivenTheScreenShowsTheApplicationsOwn) {
    // Not shown in a window: no frame is drawn, so nothing is loaded from the network.
    QQmlEngine plainEngine;
    plainEngine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    app::ViewContext plainViews(*env().context, plainEngine);
    QQmlComponent component(&plainEngine);
    component.setData(
        "import Tovra.theme\nimport Tovra.l10n\nimport Tovra.shell\nimport Tovra.screens\nHomeScreen {}\n",
        QUrl(QStringLiteral("qrc:/test/Home.qml")));
    // Declared after the engine, the views and the component, so it is destroyed before all of
    // them.
    std::unique_ptr<QObject> made(component.create());
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto* model = findIn(qobject_cast<QQuickItem*>(made.get()), QStringLiteral("homeModel"));
    ASSERT_TRUE(model);
    // Compares the addresses: the model must hold the very controller of the application's
    // context, which applies when no `connection` is given as it is in show().
    EXPECT_EQ(model->property("connection").value<QObject*>(), &env().context->connection());
}

// What a person looks for in every theme and language, with the announcement and an error
// shown: the theme's background behind it all. (The pictures are tools/screenshots' job.)
TEST_F(HomeScreenTest, EveryThemeAndLanguageShowsTheThemesBackground) {
    announcement = Json{{"id", "a1"},
                        {"title", "Spring offer"},
                        {"body", "Two months free with the yearly plan."},
                        {"link_url", "https://tovra.example/offer"},
                        {"severity", "promo"}};
    // The failing load puts the error banner on the screen beside the announcement, so the
    // background is checked with both taking up room.
    subscriptions.outcome = []() -> SubscriptionResult {
        throw app::ApiException(503, QStringLiteral("http_503"));
    };
    for (const char* theme : {"dark", "light"}) {
        for (const char* language : {"en", "tr", "ru"}) {
            SCOPED_TRACE(std::string(theme) + " " + language);
            setSetting(QStringLiteral("theme"), QString::fromLatin1(theme));
            setSetting(QStringLiteral("language"), QString::fromLatin1(language));
            ASSERT_NO_FATAL_FAILURE(show(QSize(460, 788)));
            // The settings are changed before show(), so each of the six pairs of theme and
            // language is drawn by a fresh instance and not by one caught in a colour transition.
            const QImage idle = window->grabWindow();
            // The point lies 2 pixels from the left edge and about halfway down the 788 pixels. It
            // has to stay clear of content, because the colour must match the palette's background
            // exactly.
            EXPECT_EQ(idle.pixelColor(2, 400),
                      app::paletteFor(QLatin1String(theme) == QLatin1String("dark") ? app::ThemeMode::Dark
                                                                                    : app::ThemeMode::Light)
                          .background);
        }
    }
}

}  // namespace
}  // namespace tovra::test
