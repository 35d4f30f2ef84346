// The engine and controller against small services on loopback: PING retries, polls that fail,
// and a START slower than the watchdog.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "fake_service.hpp"
#include "qt_test_app.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/vpn_engine.hpp"

namespace {

using namespace std::chrono_literals;
using tovra::app::EngineEvent;
using tovra::app::EngineState;
using tovra::test::FakeService;
using tovra::test::run;
using tovra::test::spinUntil;

class EngineTest : public testing::Test {
protected:
    int app = (tovra::test::qtApp(), 0);  // the service's sockets need the application object
    QTemporaryDir dir;
    FakeService service;
    std::vector<EngineState> events;

    void SetUp() override {
        tovra::test::qtApp();
        std::ofstream(dir.filePath(QStringLiteral("token")).toStdString()) << "tok";
    }
    std::unique_ptr<tovra::app::VpnEngine> makeEngine(tovra::app::ServiceClientTimings timings = {
                                                          300ms, 300ms, 300ms, 300ms}) {
        auto engine = std::make_unique<tovra::app::VpnEngine>(
            tovra::app::ServiceClient(dir.filePath(QStringLiteral("token")), service.port(), timings),
            tovra::app::VpnEngineTimings{11, 10ms, 100ms});
        QObject::connect(engine.get(), &tovra::app::TunnelEngine::engineEvent,
                         [this](EngineEvent e) { events.push_back(e.state); });
        return engine;
    }
    static tovra::app::ServerEntryPtr entry() {
        return std::make_shared<const tovra::app::ServerEntry>(
            tovra::app::ServerEntry{"A", std::nullopt, "trojan://pw@192.0.2.1:443#A", true});
    }
};

TEST_F(EngineTest, WaitsForElevenPingsBeforeGivingUp) {
    service.reply = [](const QByteArray&) { return QByteArray("ERR unauthorized"); };
    auto engine = makeEngine();
    EXPECT_FALSE(run(engine->waitForService()));
    EXPECT_EQ(service.connections, 11);
    int pings = 0;
    service.reply = [&pings](const QByteArray&) {
        return QByteArray(++pings < 3 ? "ERR unauthorized" : "PONG");
    };
    EXPECT_TRUE(run(engine->waitForService()));
    EXPECT_EQ(pings, 3);
}

TEST_F(EngineTest, OneFailedPollEndsTheConnectedState) {
    struct Case {
        const char* name;
        QByteArray status;  // empty: the service never answers STATUS
    };
    for (const Case& k :
         {Case{"stopped", "STOPPED"}, Case{"timed out", ""}, Case{"refused", "ERR unauthorized"}}) {
        SCOPED_TRACE(k.name);
        events.clear();
        int polls = 0;
        service.reply = [&](const QByteArray& line) -> QByteArray {
            if (!line.startsWith("STATUS")) return "OK";
            return ++polls == 1 ? QByteArray("RUNNING 10 20 1") : k.status;
        };
        auto engine = makeEngine();
        run(engine->connect(entry()));
        ASSERT_TRUE(spinUntil([&] { return !events.empty() && events.back() == EngineState::Error; }));
        // Polls sent before the failure may still be arriving; after that, with a poll every
        // 100 ms, any that went on would show within the next 400 ms.
        tovra::test::spinFor(400ms);
        const int seen = polls;
        tovra::test::spinFor(400ms);
        EXPECT_EQ(polls, seen) << "polling went on after the failure";
        // Polls overlap, so every one already in flight may report the failure too.
        ASSERT_GE(events.size(), 4u);
        EXPECT_EQ(std::vector<EngineState>(events.begin(), events.begin() + 4),
                  (std::vector<EngineState>{EngineState::Connecting, EngineState::Connected,
                                            EngineState::Connected, EngineState::Error}));
        EXPECT_TRUE(std::all_of(events.begin() + 3, events.end(),
                                [](EngineState s) { return s == EngineState::Error; }));
    }
}

TEST_F(EngineTest, ARefusedStartFailsConnectWithTheReply) {
    service.reply = [](const QByteArray&) { return QByteArray("ERR tunnel_timeout"); };
    auto engine = makeEngine();
    try {
        run(engine->connect(entry()));
        ADD_FAILURE() << "connect did not fail";
    } catch (const tovra::app::EngineException& e) {
        EXPECT_STREQ(e.what(), "service_start_failed:ERR tunnel_timeout");
    }
}

TEST_F(EngineTest, AStartSlowerThanTheWatchdogEndsInErrorAndSendsStop) {
    QList<QByteArray> verbs;
    service.reply = [&verbs](const QByteArray& line) -> QByteArray {
        verbs << line.split(' ').front();
        if (line.startsWith("PING")) return "PONG";
        if (line.startsWith("START")) return {};  // held: still starting when the watchdog fires
        return "OK";
    };
    // START's own limit is the product's 60 s, so only the watchdog can end the connecting state.
    auto engine = makeEngine({300ms, 60000ms, 300ms, 300ms});
    tovra::app::ConnectionController controller(*engine, nullptr, nullptr, {200ms, 2000ms});
    controller.loadServers();  // no source: the code is set and the list stays empty
    [[maybe_unused]] auto task = controller.selectServer(entry());
    auto connecting = controller.connect();
    ASSERT_TRUE(spinUntil(
        [&] { return controller.state() == tovra::app::ConnectionController::VpnState::Disconnected; }, 30s));
    EXPECT_EQ(controller.errorCode(), QStringLiteral("connection_failed"));
    EXPECT_EQ(verbs, (QList<QByteArray>{"PING", "START", "STOP"}));
    // The late OK changes nothing, and the connect ends before the engine goes away.
    service.answerHeld("OK");
    ASSERT_TRUE(spinUntil([&] { return connecting.isReady(); }, 30s));
    EXPECT_EQ(controller.state(), tovra::app::ConnectionController::VpnState::Disconnected);
    EXPECT_EQ(controller.errorCode(), QStringLiteral("connection_failed"));
}

}  // namespace
