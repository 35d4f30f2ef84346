// The latency test: TCP connects against listeners that accept, refuse and never answer, the
// results' life time, and the connection that goes to the fastest server.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTcpServer>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "latency/latency_probe.hpp"
#include "latency/server_endpoint.hpp"
#include "latency/server_latency.hpp"
#include "qt_test_app.hpp"
#include "scripted_engine.hpp"
#include "scripted_subscriptions.hpp"
#include "tunnel/connection_controller.hpp"

namespace {

using namespace std::chrono_literals;
using tovra::app::LatencyProbe;
using tovra::app::ProbeLimits;
using tovra::app::ServerEndpoint;
using tovra::app::ServerEntry;
using tovra::app::ServerEntryPtr;
using tovra::app::ServerLatency;

// Marks a target that was tried without success. It differs from a measured time, which is zero or
// more, and from an empty optional, which ServerLatency gives when it has no valid result.
constexpr int kNoAnswer = LatencyProbe::kNoAnswer;

// A file descriptor closed with its owner.
struct Fd {
    // A value of -1 means that nothing is owned, and the destructor then closes nothing.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    // The source is left at -1, so that exactly one of the two objects closes the descriptor.
    // Copying is ruled out for the same reason: a second close could hit a descriptor the process
    // has since reused.
    Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Asks the kernel which port a bound socket got, and converts it from network to host byte order.
std::uint16_t portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// The port is left at zero, so the kernel picks a free one and tests do not collide on a fixed
// number; portOf() tells which it was.
Fd boundSocket() {
    Fd socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

// A port nothing listens on: connects to it are refused at once.
std::uint16_t refusedPort() {
    // The socket is bound but never listens, and it is closed on return, after the port has been
    // read. What remains is a number that was free a moment ago.
    Fd socket = boundSocket();
    return portOf(socket.fd);
}

// A listener that never answers: its accept queue is full (backlog 0 and one connection nobody
// accepts), so the kernel drops every further SYN and a connect waits until it gives up.
struct SilentListener {
    // The filler has to stay a member: its open connection is what occupies the accept queue for
    // as long as the listener is in use.
    Fd listener = boundSocket();
    Fd filler{::socket(AF_INET, SOCK_STREAM, 0)};
    std::uint16_t port = 0;

    SilentListener() {
        // The order matters: the socket must listen before the filler connects, or that connect
        // would itself be refused.
        EXPECT_EQ(::listen(listener.fd, 0), 0);
        port = portOf(listener.fd);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // This blocking connect returns although nobody calls accept, because the kernel completes
        // the handshake on its own and leaves the connection in the queue.
        EXPECT_EQ(::connect(filler.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
};

// What one run reported. The results are keyed by the target's index, since they may arrive in
// another order than the targets were given.
struct ProbeRun {
    std::map<std::size_t, int> results;
    bool finished = false;
    int maxInFlight = 0;
};

// Runs a probe over the targets to its end and collects what it reported.
ProbeRun probe(std::vector<std::optional<ServerEndpoint>> targets, ProbeLimits limits) {
    tovra::test::qtApp();
    LatencyProbe probe(limits);
    ProbeRun run;
    QObject::connect(&probe, &LatencyProbe::measured, [&](std::size_t index, int ms) {
        // A second report for an index would silently replace the first in the map, so it is
        // caught here.
        EXPECT_FALSE(run.results.contains(index)) << "reported twice: " << index;
        run.results[index] = ms;
    });
    QObject::connect(&probe, &LatencyProbe::finished, [&] { run.finished = true; });
    // Started after both signals are connected, so that no report can be missed, however early it
    // comes.
    probe.start(std::move(targets));
    // The condition does double duty: each time it is polled it also samples how many connects are
    // open, which gives the peak. The 30 seconds merely keep a hanging probe from blocking the
    // test run.
    EXPECT_TRUE(tovra::test::spinUntil(
        [&] {
            run.maxInFlight = std::max(run.maxInFlight, probe.inFlight());
            return run.finished;
        },
        30s));
    return run;
}

ServerEndpoint local(std::uint16_t port) {
    return {"127.0.0.1", port};
}

TEST(LatencyProbe, MeasuresAcceptingRefusedAndSilentListeners) {
    tovra::test::qtApp();
    QTcpServer accepting;
    ASSERT_TRUE(accepting.listen(QHostAddress::LocalHost));
    SilentListener silent;
    // A port with no listener answers with a refusal at once, unlike the silent one, which costs
    // the full timeout. Both must end as no answer.
    const std::uint16_t refused = refusedPort();

    // The order fixes the indexes checked below: 0 accepts, 1 refuses, 2 is silent, 3 has no
    // endpoint and 4 is a host name.
    const ProbeRun run = probe({local(accepting.serverPort()), local(refused), local(silent.port),
                                std::nullopt, ServerEndpoint{"localhost", accepting.serverPort()}},
                               {.parallel = 16, .timeout = 500ms});

    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.results.size(), 5u);
    EXPECT_GE(run.results.at(0), 0);
    // The bound is the probe's timeout: a connect that took longer would have been given up.
    EXPECT_LT(run.results.at(0), 500);
    EXPECT_EQ(run.results.at(1), kNoAnswer) << "refused";
    EXPECT_EQ(run.results.at(2), kNoAnswer) << "never answered";
    EXPECT_EQ(run.results.at(3), kNoAnswer) << "no endpoint";
    EXPECT_GE(run.results.at(4), 0) << "a host name is looked up, then measured";
}

TEST(LatencyProbe, KeepsAtMostTheLimitInFlightAndReportsEveryTarget) {
    SilentListener silent;
    // Silent targets hold their slot for the whole 200 ms, so 40 of them with 16 slots need rounds
    // of 16, 16 and 8. That keeps the slots full long enough for the peak to be seen.
    std::vector<std::optional<ServerEndpoint>> targets(40, local(silent.port));
    const ProbeRun run = probe(targets, {.parallel = 16, .timeout = 200ms});
    EXPECT_EQ(run.results.size(), 40u);
    // Equality checks both sides: the limit is never exceeded, and it is really used.
    EXPECT_EQ(run.maxInFlight, 16);

    // A list of nothing but unusable entries settles without a single connect.
    const ProbeRun empty = probe(std::vector<std::optional<ServerEndpoint>>(5000), {});
    // Targets without an endpoint are still reported, one result for each of the 5000, so a caller
    // can count on a complete set.
    EXPECT_EQ(empty.results.size(), 5000u);
    EXPECT_EQ(empty.maxInFlight, 0);
}

TEST(LatencyProbe, CancelStopsTheRunAndAListenerMayStartAnother) {
    tovra::test::qtApp();
    SilentListener silent;
    QTcpServer accepting;
    ASSERT_TRUE(accepting.listen(QHostAddress::LocalHost));

    LatencyProbe probe({.parallel = 2, .timeout = 200ms});
    std::vector<std::size_t> seen;
    bool finished = false;
    // Makes the handler restart the probe on the very first result alone; without it, each result
    // would cancel the run and begin another.
    int restarts = 0;
    QObject::connect(&probe, &LatencyProbe::measured, [&](std::size_t index, int) {
        seen.push_back(index);
        // From inside a result (a timer's signal): cancel, then start a short run of two.
        if (restarts++ == 0) {
            // The cancelled run still has one connect open and four targets waiting. None of them
            // may report into the new run, whose indexes start at 0 again.
            probe.cancel();
            probe.start({local(accepting.serverPort()), local(accepting.serverPort())});
        }
    });
    QObject::connect(&probe, &LatencyProbe::finished, [&] { finished = true; });
    // Six silent targets with two slots: the first timeout reports one result, the handler then
    // cancels, and the new run adds two, which makes the three expected below.
    probe.start(std::vector<std::optional<ServerEndpoint>>(6, local(silent.port)));
    ASSERT_TRUE(tovra::test::spinUntil([&] { return finished; }, 30s));
    EXPECT_EQ(seen.size(), 3u) << "one of the cancelled run, two of the new one";
    EXPECT_FALSE(probe.running());

    probe.start(std::vector<std::optional<ServerEndpoint>>(4, local(silent.port)));
    probe.cancel();
    const std::size_t before = seen.size();
    // Twice the probe's timeout of 200 ms, so a connect or timer that had survived the cancel
    // would have reported by now.
    tovra::test::spinFor(400ms);
    EXPECT_EQ(seen.size(), before) << "nothing arrives after a cancel";
}

TEST(ServerEndpoint, ReadsTheOutboundsAddress) {
    // Takes the link before the profile, while ServerEntry is filled with the profile first; mind
    // the order when adding cases.
    const auto entry = [](std::optional<std::string> link, std::optional<std::string> xray,
                          bool usable = true) {
        return ServerEntry{"n", std::move(xray), std::move(link), usable};
    };
    struct Case {
        const char* what;
        ServerEntry entry;
        std::optional<ServerEndpoint> expected;
    };
    // The placeholder has a link that would convert, and yields no endpoint purely because it is
    // marked unusable. Links that do not convert and entries with neither form give an empty
    // result too, not an error.
    const std::vector<Case> cases = {
        {"share link", entry("vless://u@198.51.100.7:8443?security=none#x", std::nullopt),
         ServerEndpoint{"198.51.100.7", 8443}},
        {"xray profile",
         entry(
             std::nullopt,
             R"({"outbounds":[{"protocol":"trojan","settings":{"servers":[{"address":"t.example.com","port":993,"password":"p"}]}}]})"),
         ServerEndpoint{"t.example.com", 993}},
        {"placeholder", entry("vless://u@198.51.100.7:8443#x", std::nullopt, false), std::nullopt},
        {"does not convert", entry("vless://%%%", std::nullopt), std::nullopt},
        {"nothing at all", entry(std::nullopt, std::nullopt), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tovra::app::serverEndpoint(c.entry), c.expected) << c.what;
    }
}

ServerEntryPtr serverAt(const std::string& name, std::uint16_t port) {
    return std::make_shared<const ServerEntry>(ServerEntry{
        name, std::nullopt, "vless://u@127.0.0.1:" + std::to_string(port) + "?security=none#" + name, true});
}

// A clock the test moves by hand.
struct ManualClock {
    // Held through a shared pointer so that the functions handed out see later changes: advance()
    // moves the time for all of them.
    std::shared_ptr<QDateTime> now =
        std::make_shared<QDateTime>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    std::function<QDateTime()> function() const {
        // The lambda holds its own copy of the pointer, so it stays valid even if it outlives the
        // clock object.
        return [now = now] { return *now; };
    }
    // Can be const because the time it changes lies behind the pointer; the pointer itself stays
    // the same.
    void advance(std::chrono::seconds by) const { *now = now->addSecs(by.count()); }
};

TEST(ServerLatency, ResultsFollowTheProfileAndGrowOldAfterTenMinutes) {
    tovra::test::qtApp();
    QTcpServer accepting;
    ASSERT_TRUE(accepting.listen(QHostAddress::LocalHost));
    SilentListener silent;
    ManualClock clock;
    ServerLatency latency(clock.function(), {.parallel = 16, .timeout = 300ms});

    const ServerEntryPtr slow = serverAt("silent", silent.port);
    const ServerEntryPtr fast = serverAt("fast", accepting.serverPort());
    const ServerEntryPtr refused = serverAt("refused", refusedPort());
    EXPECT_EQ(latency.fastest({slow, fast}), nullptr) << "nothing measured yet";

    latency.test({slow, fast, refused});
    // test() starts the measurement and returns while it is still under way, so the results have
    // to be waited for.
    EXPECT_TRUE(latency.running());
    ASSERT_TRUE(tovra::test::spinUntil([&] { return !latency.running(); }, 30s));
    // Counts every settled server, including the two that gave no answer.
    EXPECT_EQ(latency.measured(), 3u);
    EXPECT_EQ(latency.latencyOf(*slow), kNoAnswer);
    EXPECT_EQ(latency.latencyOf(*refused), kNoAnswer);
    ASSERT_TRUE(latency.latencyOf(*fast).has_value());
    EXPECT_GE(*latency.latencyOf(*fast), 0);

    // A reload brings new entries with the same profiles: the results still hold for them.
    const ServerEntryPtr reloaded = serverAt("fast", accepting.serverPort());
    // The result is the very pointer passed in, although it was never measured itself: results are
    // looked up by profile, not by object.
    EXPECT_EQ(latency.fastest({slow, refused, reloaded}), reloaded);
    EXPECT_EQ(latency.fastest({slow, refused}), nullptr) << "no answer is never the fastest";

    clock.advance(10min);
    // The limit is inclusive: a result aged exactly 600 seconds still counts, and at 601 seconds
    // it is gone.
    EXPECT_EQ(latency.fastest({slow, fast}), fast) << "ten minutes old still counts";
    clock.advance(1s);
    EXPECT_EQ(latency.fastest({slow, fast}), nullptr);
    // An expired result reads as not measured, which is different from kNoAnswer: nothing is known
    // about the server any more.
    EXPECT_EQ(latency.latencyOf(*fast), std::nullopt);
}

TEST(ServerLatency, ConnectingWithoutAPickGoesToTheFastestServer) {
    tovra::test::qtApp();
    QTcpServer accepting;
    ASSERT_TRUE(accepting.listen(QHostAddress::LocalHost));
    SilentListener silent;
    ManualClock clock;
    tovra::test::ScriptedEngine engine;
    tovra::test::ScriptedSubscriptions subscriptions;
    tovra::app::ConnectionTimings timings;
    timings.clock = clock.function();
    // The controller runs a probe of its own with these limits; the short timeout keeps the wait
    // for the silent server small.
    timings.latencyProbe = {.parallel = 16, .timeout = 300ms};
    // Declared after the engine and the subscriptions it refers to, so that it is destroyed before
    // them.
    tovra::app::ConnectionController controller(engine, &subscriptions, {}, timings);

    // The first entry is the silent one on purpose: the rule that takes the first server and the
    // one that takes the fastest then give different answers.
    const ServerEntryPtr first = serverAt("first", silent.port);
    const ServerEntryPtr second = serverAt("second", accepting.serverPort());
    // Scripts the outcome of the load below: both servers, with the silent one in front.
    subscriptions.outcomes.push_back([&] {
        tovra::app::SubscriptionResult result;
        result.entries = {first, second};
        return result;
    });
    tovra::test::run(controller.loadServers());
    ASSERT_EQ(controller.selectedServer(), first) << "a load selects the first entry";
    EXPECT_FALSE(controller.selectionChosen());
    EXPECT_EQ(controller.nextServer().rule, tovra::app::ServerRule::First);

    controller.latency().test(controller.servers());
    ASSERT_TRUE(tovra::test::spinUntil([&] { return !controller.latency().running(); }, 30s));
    EXPECT_EQ(controller.nextServer().server, second);
    EXPECT_EQ(controller.nextServer().rule, tovra::app::ServerRule::Fastest);

    tovra::test::run(controller.connect());
    // The engine's log shows which server was really started. It is awaited, so the test does not
    // depend on the start having happened when connect() is done.
    ASSERT_TRUE(tovra::test::spinUntil(
        [&] { return !engine.log.empty() && engine.log.back() == "start second"; }, 30s));
    EXPECT_EQ(controller.selectedServer(), second) << "the views name the server in use";
    // Using the fastest server moves the selection but does not turn it into the user's pick, so
    // the automatic rule stays in force.
    EXPECT_FALSE(controller.selectionChosen());
    tovra::test::run(controller.disconnect());

    // The user's pick wins over the measurement; going back to automatic brings the rule back.
    tovra::test::run(controller.selectServer(first));
    // The pick holds even though this server gave no answer when it was measured.
    EXPECT_EQ(controller.nextServer().server, first);
    EXPECT_EQ(controller.nextServer().rule, tovra::app::ServerRule::Chosen);
    // Passing null withdraws the pick. The clock has not moved since the measurement, so the
    // fastest server is next again without a new test.
    tovra::test::run(controller.selectServer(nullptr));
    EXPECT_EQ(controller.nextServer().server, second);

    // After ten minutes the measurement no longer counts: the selection as a load left it.
    clock.advance(11min);
    tovra::test::run(controller.selectServer(first));
    // Drops the pick made just above while the server list stays. With the measurement expired at
    // eleven minutes as well, neither a choice nor a result is left, and the first entry is next.
    controller.reset();
    EXPECT_EQ(controller.nextServer().server, first) << "no selection: the first entry";
    EXPECT_EQ(controller.nextServer().rule, tovra::app::ServerRule::First);
}

}  // namespace
