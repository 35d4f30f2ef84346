// The connection controller's state table, driven as sequences of events against a fake engine.
#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backend/api_exception.hpp"
#include "base/one_shot.hpp"
#include "qt_test_app.hpp"
#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"
#include "subscription/subscription_exception.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/vpn_engine.hpp"

namespace {

using namespace std::chrono_literals;
using tovra::app::ConnectionController;
using tovra::app::EngineEvent;
using tovra::app::EngineState;
using tovra::app::ServerEntry;
using tovra::app::ServerEntryPtr;
using tovra::app::SubscriptionResult;
using VpnState = ConnectionController::VpnState;

// Entries differ only in name and URL fragment; the address is the same for all. The result is a
// shared pointer, so comparing two of them compares identity: a second call with the same name
// gives an entry that is not equal to the first.
ServerEntryPtr server(const std::string& name) {
    return std::make_shared<const ServerEntry>(
        ServerEntry{name, std::nullopt, "vless://u@192.0.2.1:443#" + name, true});
}

// Runs `task` to its end and then counts it off.
template <typename T>
QCoro::Task<void> countWhileRunning(QCoro::Task<T> task, int& inFlight) {
    // An exception from the task would leave here before the count is lowered, and `settled` would
    // then go on seeing an operation in flight. The count is held by reference, so the fixture
    // must outlive this coroutine; `TearDown` sees to that by letting everything finish.
    co_await std::move(task);
    --inFlight;
}

// The one pair of entries that the loaded list, the select steps and the expectations share, so
// pointer comparison is enough to recognise a server.
const ServerEntryPtr kA = server("A");
const ServerEntryPtr kB = server("B");

// Queued as a callable in the scripted subscriptions, the same form the failing outcomes take when
// they throw.
SubscriptionResult twoServers() {
    SubscriptionResult result;
    result.entries = {kA, kB};
    result.info.used = 5;
    return result;
}

// Owns the fakes and the controller under test. Scenarios go through `step`, which starts an
// action and then waits in `settle`, so the next step or check meets a controller at rest or
// parked at a gate.
class ControllerTest : public testing::Test {
protected:
    // Declared before `controller` and so destroyed after it, as is `subscriptions`: the
    // controller is handed both and must not outlast them.
    tovra::test::ScriptedEngine engine;
    tovra::test::ScriptedSubscriptions subscriptions;
    std::optional<nlohmann::ordered_json> announcementReply;
    bool announcementThrows = false;
    std::vector<QString> announcementLocales;
    std::unique_ptr<ConnectionController> controller;
    int changes = 0;
    int inFlight = 0;  // controller operations started by steps and not finished yet

    // The product's timings: no timer fires within a test unless a case shortens it.
    void SetUp() override { makeController({}); }
    // Opens both gates first, because an operation parked at a closed one would never finish and
    // would still refer to this fixture when it is destroyed. `StateTable` also calls this by hand
    // between rows, so it has to work repeatedly.
    void TearDown() override {
        engine.releaseStart();
        engine.releaseStop();
        settle("tear-down");
    }

    // May be called again to change the timings. The new controller is built before the assignment
    // destroys the old one, so call it only when no operation is in flight. `changes` is not
    // reset, so tests compare it with an earlier reading.
    void makeController(tovra::app::ConnectionTimings timings) {
        tovra::test::qtApp();
        tovra::app::AnnouncementFetch fetch = [this](QString locale) { return fetchAnnouncement(locale); };
        controller = std::make_unique<ConnectionController>(engine, &subscriptions, fetch, timings);
        QObject::connect(controller.get(), &ConnectionController::changed, [this] { ++changes; });
    }

    // Starts a controller operation that may outlive the step.
    template <typename T>
    void launch(QCoro::Task<T> task) {
        // Raised before the wrapper starts, since a task that is already complete lowers the count
        // again during the next call.
        ++inFlight;
        // The returned task is dropped at the end of this function, but a QCoro coroutine runs on
        // without it; `inFlight` is what tracks it from here.
        [[maybe_unused]] auto counted = countWhileRunning(std::move(task), inFlight);
    }

    // Nothing more happens without a further step: every operation has finished or waits behind a
    // closed gate, and nobody waits at a gate that was released.
    bool settled() const {
        // A waiter still counted at a released gate is about to resume. Example: after
        // "releaseStart" with one START parked, `parkedAtStart` is still 1, and without this test
        // the step would look settled before the controller handled the answer.
        const bool resumeDue = (engine.parkedAtStart > 0 && engine.startReleased()) ||
                               (engine.parkedAtStop > 0 && engine.stopReleased());
        return !resumeDue && (inFlight == 0 || engine.parkedAtStart + engine.parkedAtStop > 0);
    }
    void settle(const std::string& after) {
        // A failed assertion here returns from `settle` alone; the caller carries on with the
        // failure recorded.
        ASSERT_TRUE(tovra::test::spinUntil([this] { return settled(); }, 30s))
            << "not settled after " << after;
    }

    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchAnnouncement(QString locale) {
        // Recorded before the possible throw, so a failing fetch still leaves its locale behind.
        announcementLocales.push_back(locale);
        // Thrown inside a coroutine, so the controller meets it when it awaits the task, not when
        // it calls the fetch function.
        if (announcementThrows) throw tovra::app::ApiException(500, QStringLiteral("server_error"));
        std::optional<nlohmann::ordered_json> reply = announcementReply;
        co_return reply;
    }

    // One step of a scenario; work that does not finish by itself keeps running in the background.
    void step(const std::string& word) {
        if (word == "load") {
            // Each load gets its outcome queued just before it. The load is run to its end here,
            // as no engine gate can hold it.
            subscriptions.outcomes.push_back(twoServers);
            tovra::test::run(controller->loadServers());
        } else if (word == "connect") {
            // Launched rather than run to completion: with "holdStart" the operation stays parked
            // until a later step opens the gate, and waiting for it here would block the scenario.
            launch(controller->connect());
        } else if (word == "toggle") {
            launch(controller->toggle());
        } else if (word == "disconnect") {
            launch(controller->disconnect());
        } else if (word == "selectA" || word == "selectB") {
            launch(controller->selectServer(word == "selectA" ? kA : kB));
        } else if (word == "reset") {
            controller->reset();
        } else if (word == "poll") {
            // The two numbers are bytes sent and bytes received, in that order.
            engine.push(EngineEvent{EngineState::Connected, 1200, 3400});
        } else if (word == "coreDies") {
            engine.push(EngineEvent{EngineState::Error, 0, 0});
        } else if (word == "releaseStart") {
            engine.releaseStart();
        } else if (word == "releaseStop") {
            engine.releaseStop();
        } else if (word == "watchdog") {
            // START is held until a later step, so only the watchdog can end the connecting state.
            ASSERT_TRUE(
                tovra::test::spinUntil([this] { return controller->state() != VpnState::Connecting; }, 30s))
                << "the watchdog never fired";
        } else {
            // Returns at once, so a misspelled step fails without waiting to settle.
            FAIL() << "unknown step " << word;
        }
        settle(word);
    }
};

// One row of the state table. `state` and `errorCode` are read after the last step, while gates
// may still be closed; `log` is the full, ordered list of engine calls for the row.
struct Case {
    const char* name;
    std::vector<std::string> setup;  // switches of the fake engine; "quickWatchdog" shortens it
    std::vector<std::string> steps;
    VpnState state;
    const char* errorCode;
    std::vector<std::string> log;
};

// A row's log shows how far an attempt got. With the service down it is "ping" alone, since no
// START follows a failed ping. Moving from A to B while connected gives "stop", "ping", "start B",
// so the old tunnel is stopped before the new one is tried. In the watchdog row the late START
// answer must not bring back Connected.
const Case kCases[] = {
    {"no server at all", {}, {"connect"}, VpnState::Error, "no_server", {}},
    {"automatic server is the first entry",
     {},
     {"load", "connect"},
     VpnState::Connected,
     "",
     {"ping", "start A"}},
    {"service missing",
     {"serviceDown"},
     {"load", "connect"},
     VpnState::Disconnected,
     "permission_denied",
     {"ping"}},
    {"start refused",
     {"startFails"},
     {"load", "connect"},
     VpnState::Error,
     "connection_failed",
     {"ping", "start A"}},
    {"poll then the core dies",
     {},
     {"load", "connect", "poll", "coreDies"},
     VpnState::Error,
     "vpn_error",
     {"ping", "start A"}},
    {"button while connecting stops and ignores the late OK",
     {"holdStart"},
     {"load", "connect", "toggle", "releaseStart"},
     VpnState::Disconnected,
     "",
     {"ping", "start A", "stop"}},
    {"button while disconnecting does nothing",
     {"holdStop"},
     {"load", "connect", "toggle", "toggle"},
     VpnState::Disconnecting,
     "",
     {"ping", "start A", "stop"}},
    {"disconnect finishes once STOP is answered",
     {"holdStop"},
     {"load", "connect", "toggle", "releaseStop"},
     VpnState::Disconnected,
     "",
     {"ping", "start A", "stop"}},
    {"watchdog fails a slow START and stops",
     {"holdStart", "quickWatchdog"},
     {"load", "connect", "watchdog", "releaseStart"},
     VpnState::Disconnected,
     "connection_failed",
     {"ping", "start A", "stop"}},
    {"reselecting the selected server while connected",
     {},
     {"load", "connect", "selectA"},
     VpnState::Connected,
     "",
     {"ping", "start A"}},
    {"another server while connected moves the tunnel",
     {},
     {"load", "connect", "selectB"},
     VpnState::Connected,
     "",
     {"ping", "start A", "stop", "ping", "start B"}},
    {"selecting while idle sends nothing",
     {},
     {"load", "selectB", "connect"},
     VpnState::Connected,
     "",
     {"ping", "start B"}},
    {"reset leaves the tunnel up",
     {},
     {"load", "connect", "poll", "reset"},
     VpnState::Disconnected,
     "",
     {"ping", "start A"}},
    {"STOP fails with the tunnel running",
     {"stopFails"},
     {"load", "connect", "disconnect"},
     VpnState::Disconnected,
     "vpn_error",
     {"ping", "start A", "stop"}},
    {"connect again after an error",
     {},
     {"load", "connect", "coreDies", "connect"},
     VpnState::Connected,
     "",
     {"ping", "start A", "ping", "start A"}},
};

TEST_F(ControllerTest, StateTable) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        // Finishes the previous row, or the controller the framework's own `SetUp` made, before
        // the fake's log and switches are reset; a late engine call would otherwise land in this
        // row's log.
        TearDown();
        engine.log.clear();
        engine.serviceUp = true;
        engine.startFails = engine.holdStart = engine.holdStop = engine.stopFails = false;
        SetUp();
        for (const auto& s : k.setup) {
            // Each switch word needs its own line here; a word that matches none has no effect.
            if (s == "serviceDown") engine.serviceUp = false;
            if (s == "startFails") engine.startFails = true;
            if (s == "holdStart") engine.holdStart = true;
            if (s == "holdStop") engine.holdStop = true;
            if (s == "stopFails") engine.stopFails = true;
            // Replaces the controller `SetUp` has just made, which is harmless as no step has run
            // yet.
            if (s == "quickWatchdog") makeController({1ms, 25s});
        }
        // A fresh gate per case: a released latch stays released.
        engine.rearm();
        for (const auto& s : k.steps) step(s);
        EXPECT_EQ(controller->state(), k.state);
        EXPECT_EQ(controller->errorCode(), QString::fromLatin1(k.errorCode));
        // Compared before the gates are opened below, so calls made during the clean-up do not
        // count.
        EXPECT_EQ(engine.log, k.log);
        // Holds for each row that ends disconnected, whatever the route. In the reset row the poll
        // had set 1200 bytes sent, and they must be back at 0.
        if (controller->state() == VpnState::Disconnected) {
            EXPECT_EQ(controller->sentBytes(), 0);
            EXPECT_FALSE(controller->connectedSince().isValid());
        }
        // Release whatever is still held, so nothing outlives the case.
        engine.releaseStart();
        engine.releaseStop();
        settle(std::string("the end of ") + k.name);
    }
}

TEST_F(ControllerTest, TrafficAndDurationComeFromTheControllersOwnView) {
    step("load");
    step("connect");
    const QDateTime since = controller->connectedSince();
    ASSERT_TRUE(since.isValid());
    step("poll");
    EXPECT_EQ(controller->sentBytes(), 1200);
    EXPECT_EQ(controller->receivedBytes(), 3400);
    EXPECT_EQ(controller->connectedSince(), since);  // polls do not restart the clock
    // Waits for the clock to pass `since`. Timestamps have millisecond resolution, so a quick
    // reconnect could otherwise get an equal time and fail the strict comparison below.
    ASSERT_TRUE(tovra::test::spinUntil([&] { return QDateTime::currentDateTimeUtc() > since; }));
    step("selectB");
    EXPECT_GT(controller->connectedSince(), since);  // a new tunnel, a new duration
    EXPECT_EQ(controller->sentBytes(), 0);
    EXPECT_EQ(controller->selectedServer(), kB);
}

TEST_F(ControllerTest, ConnectReportsWhetherItsAttemptIsStillCurrent) {
    step("load");
    EXPECT_TRUE(tovra::test::run(controller->connect()));
    EXPECT_TRUE(tovra::test::run(controller->connect()));  // connected is not busy: START goes out again
    // The ping of the next attempt now fails, so `connect` gives false and START is not reached.
    engine.serviceUp = false;
    step("disconnect");
    EXPECT_FALSE(tovra::test::run(controller->connect()));
    EXPECT_EQ(controller->errorCode(), QStringLiteral("permission_denied"));
}

TEST_F(ControllerTest, LoadServersKeepsTheOldListOnFailureAndSetsTheCode) {
    struct Failure {
        std::function<SubscriptionResult()> outcome;
        const char* code;
    };
    // The first two exceptions carry a code that must come through unchanged; a plain runtime
    // error has none and gets the general one.
    const Failure failures[] = {
        {[]() -> SubscriptionResult { throw tovra::app::SubscriptionException("no_usable_profiles"); },
         "no_usable_profiles"},
        {[]() -> SubscriptionResult {
             throw tovra::app::ApiException(404, QStringLiteral("no_subscription"));
         },
         "no_subscription"},
        {[]() -> SubscriptionResult { throw std::runtime_error("settings store"); },
         "subscription_load_failed"},
    };
    step("load");
    ASSERT_EQ(controller->servers().size(), 2u);
    EXPECT_EQ(controller->selectedServer(), kA);  // idle: the first entry is selected
    // Picks the entry that is not the default, so a kept selection can be told from a fall back to
    // the first entry.
    step("selectB");
    for (const Failure& f : failures) {
        subscriptions.outcomes.push_back(f.outcome);
        const int before = changes;
        tovra::test::run(controller->loadServers());
        EXPECT_EQ(controller->errorCode(), QString::fromLatin1(f.code));
        EXPECT_EQ(controller->servers(), (std::vector<ServerEntryPtr>{kA, kB}));
        EXPECT_EQ(controller->selectedServer(), kB);
        ASSERT_TRUE(controller->subscriptionInfo().has_value());
        // Listeners must hear of a failed load even though list and selection stay as they were.
        EXPECT_GT(changes, before);
    }
    // A new list without the chosen name, while connected: the old entry stays selected.
    step("connect");
    const ServerEntryPtr c = server("C");
    subscriptions.outcomes.push_back([c] {
        SubscriptionResult r;
        r.entries = {c};
        return r;
    });
    tovra::test::run(controller->loadServers());
    EXPECT_EQ(controller->errorCode(), QString());
    EXPECT_EQ(controller->servers(), std::vector<ServerEntryPtr>{c});
    // The list now holds only C, yet B is still the selected server because the tunnel is up.
    EXPECT_EQ(controller->selectedServer(), kB);
}

TEST_F(ControllerTest, LoadAnnouncementTakesEachReplyShape) {
    using Json = nlohmann::ordered_json;
    struct Shape {
        const char* name;
        std::optional<Json> reply;
        bool throws;
        bool present;
    };
    // An announcement needs a non-blank id and more than a link. A severity that is not text, such
    // as 3, does not reject it but becomes "info". The last row's reply would be valid by itself,
    // so its absence comes from the exception.
    const Shape shapes[] = {
        {"no announcement object", std::nullopt, false, false},
        {"blank id", Json::parse(R"({"id":"  ","title":"Hi"})"), false, false},
        {"link alone", Json::parse(R"({"id":"1","link_url":"https://x.test"})"), false, false},
        {"title with a numeric severity", Json::parse(R"({"id":"1","title":"Hi","severity":3})"), false,
         true},
        {"backend failure", Json::parse(R"({"id":"1","title":"Hi"})"), true, false},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        // Start from a present announcement, so that "none" is seen replacing it.
        announcementReply = Json::parse(R"({"id":"0","body":"old"})");
        announcementThrows = false;
        tovra::test::run(controller->loadAnnouncement(QStringLiteral("en")));
        // Without this check a row expecting none could pass merely because nothing had been
        // loaded.
        ASSERT_TRUE(controller->announcement().has_value());
        announcementReply = s.reply;
        announcementThrows = s.throws;
        tovra::test::run(controller->loadAnnouncement(QStringLiteral("en")));
        EXPECT_EQ(controller->announcement().has_value(), s.present);
        if (s.present) {
            EXPECT_EQ(controller->announcement()->title, QStringLiteral("Hi"));
            EXPECT_EQ(controller->announcement()->severity, QStringLiteral("info"));
        }
    }
    // The last row leaves `announcementThrows` on. The locale checks still work, because the fetch
    // notes the locale before it throws.
    announcementLocales.clear();
    tovra::test::run(controller->loadAnnouncement(QStringLiteral(" ru ")));
    tovra::test::run(controller->loadAnnouncement(QStringLiteral("  ")));
    // The locale is trimmed before use, so " ru " arrives as "ru"; one that is blank after
    // trimming is replaced by "tr".
    EXPECT_EQ(announcementLocales, (std::vector<QString>{QStringLiteral("ru"), QStringLiteral("tr")}));
}

TEST_F(ControllerTest, NotifiesPerPropertyAndStopsOnceDisposed) {
    int stateSignals = 0, trafficSignals = 0;
    QObject::connect(controller.get(), &ConnectionController::stateChanged, [&] { ++stateSignals; });
    QObject::connect(controller.get(), &ConnectionController::trafficChanged, [&] { ++trafficSignals; });
    step("load");
    step("connect");
    const int statesSoFar = stateSignals;
    step("poll");
    EXPECT_EQ(stateSignals, statesSoFar);  // a traffic update leaves the state's listeners alone
    // Counted from before "load", so this also shows that loading and connecting raised no traffic
    // signal.
    EXPECT_EQ(trafficSignals, 1);
    controller->dispose();
    const int all = changes;
    step("coreDies");
    // Disposal silences the notifications only: the engine's event still moves the state, while
    // `changes` stays put.
    EXPECT_EQ(controller->state(), VpnState::Error);
    EXPECT_EQ(changes, all);
}

}  // namespace
