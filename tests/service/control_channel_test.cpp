#include "channel/control_channel.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <array>
#include <asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "channel/line_budget.hpp"
#include "channel/request_line_reader.hpp"
#ifndef _WIN32
#include "exchange_as.hpp"
#include "prerequisite.hpp"
#endif

namespace tovra::service {
namespace {

using namespace std::chrono_literals;

const std::string kToken = "5f0c3e1a9b7d4c2e8f6a1b3c5d7e9f0a2b4c6d8e0f1a3b5c7d9e1f2a4b6c8d0e";

// Stands in for the tunnel engine: logs every call and can hold START until released.
class FakeEngine : public TunnelEngine {
public:
    std::string start(std::string body) override {
        std::unique_lock lock(m_mu);
        m_calls.push_back(body.size() > 64 ? "start <" + std::to_string(body.size()) + " bytes>"
                                           : "start " + body);
        m_lastBody = body;
        maxConcurrentStarts = std::max(maxConcurrentStarts, ++m_activeStarts);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !holdStart || m_released; });
        --m_activeStarts;
        return body == "fail" ? "ERR tunnel_timeout" : "OK";
    }
    std::string stop() override {
        std::lock_guard lock(m_mu);
        m_calls.push_back("stop");
        m_changed.notify_all();
        return "OK";
    }
    std::string statusLine() override {
        std::lock_guard lock(m_mu);
        m_calls.push_back("statusLine");
        return "RUNNING 1234 5678 9";
    }
    // Asked once per request line, on the channel's I/O thread, as the line is decided on.
    std::string token() const override {
        std::lock_guard lock(m_mu);
        ++m_linesDecided;
        m_changed.notify_all();
        return kToken;
    }

    void release() {
        std::lock_guard lock(m_mu);
        m_released = true;
        m_changed.notify_all();
    }
    // Waits (up to 10 s) until `n` calls have been made; returns the log.
    std::vector<std::string> waitForCalls(std::size_t n) {
        std::unique_lock lock(m_mu);
        m_changed.wait_for(lock, 10s, [&] { return m_calls.size() >= n; });
        return m_calls;
    }
    // Waits (up to 10 s) until `n` request lines have been decided on; returns whether they were.
    bool waitForLinesDecided(int n) {
        std::unique_lock lock(m_mu);
        return m_changed.wait_for(lock, 10s, [&] { return m_linesDecided >= n; });
    }
    int linesDecided() {
        std::lock_guard lock(m_mu);
        return m_linesDecided;
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(m_mu);
        return m_calls;
    }
    std::string lastBody() {
        std::lock_guard lock(m_mu);
        return m_lastBody;
    }

    bool holdStart = false;  // switch: START waits for release()
    int maxConcurrentStarts = 0;

private:
    mutable std::mutex m_mu;
    mutable std::condition_variable m_changed;
    mutable int m_linesDecided = 0;
    std::vector<std::string> m_calls;
    std::string m_lastBody;
    int m_activeStarts = 0;
    bool m_released = false;
};

// A blocking loopback client, as the application's client behaves.
class Client {
public:
    explicit Client(unsigned short port) : m_socket(io()) {
        std::error_code ec;
        m_socket.connect({asio::ip::address_v4::loopback(), port}, ec);
        connected = !ec;
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends all of `data`; false when the service has closed the connection.
    bool send(std::string_view data) {
        std::error_code ec;
        asio::write(m_socket, asio::buffer(data), ec);
        return !ec;
    }
    void finishSending() {
        std::error_code ignored;
        m_socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    }
    // True when the service has sent something (or closed) within `wait`.
    bool replyWithin(std::chrono::milliseconds wait) {
#ifdef _WIN32
        WSAPOLLFD p{m_socket.native_handle(), POLLRDNORM, 0};
        return ::WSAPoll(&p, 1, static_cast<int>(wait.count())) > 0;
#else
        pollfd p{m_socket.native_handle(), POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
#endif
    }
    // Everything the service sends until it closes the connection.
    std::string receiveAll() {
        std::string out;
        std::array<char, 512> buffer{};
        std::error_code ec;
        while (const std::size_t n = m_socket.read_some(asio::buffer(buffer), ec))
            out.append(buffer.data(), n);
        return out;
    }

    bool connected = false;

private:
    // One for every client, made with the first: a client made while descriptors are scarce then
    // needs one for its socket alone. Only blocking calls are made, so it is never run.
    static asio::io_context& io() {
        static asio::io_context context;
        return context;
    }

    asio::ip::tcp::socket m_socket;
};

class ControlChannelTest : public testing::Test {
protected:
    void SetUp() override { openChannel({asio::ip::address_v4::loopback(), 0}, 90s); }
    void TearDown() override { engine.release(); }

    void openChannel(asio::ip::tcp::endpoint endpoint, std::chrono::milliseconds deadline) {
        channel = std::make_unique<ControlChannel>(engine, options(endpoint, deadline));
        ASSERT_FALSE(channel->open());
        port = channel->localEndpoint().port();
    }
    static ChannelOptions options(asio::ip::tcp::endpoint endpoint, std::chrono::milliseconds deadline) {
        ChannelOptions options{endpoint, deadline};
#ifdef _WIN32
        // Wine's TCP table names no owner for a connection within one process, so the channel would refuse
        // everyone; the test is the system's own user, which the owner lookup's own test shows the token
        // says.
        options.clientUser = [](const platform::Ipv4Connection&) { return std::optional<std::uint32_t>(0); };
#endif
        return options;
    }
    // One whole exchange: sends `request`, closes the sending side, returns the reply bytes.
    std::string exchange(std::string_view request) {
        Client client(port);
        EXPECT_TRUE(client.connected);
        client.send(request);
        client.finishSending();
        return client.receiveAll();
    }
    // Returns once the channel has decided on the request line after the first `before` ones and
    // has finished the step of its one I/O thread in which it did: a PING answered afterwards comes
    // after that step. Whatever the channel does at once about a line has been done by then.
    void untilLineHandled(int before) {
        ASSERT_TRUE(engine.waitForLinesDecided(before + 1)) << "the line was never read";
        ASSERT_EQ(exchange("PING " + kToken + "\n"), "PONG\n");
    }

    FakeEngine engine;
    std::unique_ptr<ControlChannel> channel;
    unsigned short port = 0;
};

struct WireCase {
    const char* name;
    std::string request;
    const char* reply;
    std::vector<std::string> calls;  // what the engine was asked
};

TEST_F(ControlChannelTest, AnswersEachRequestWithOneLineThenCloses) {
    const std::string t = kToken;
    const WireCase cases[] = {
        {"ping", "PING " + t + "\n", "PONG\n", {}},
        {"ping with crlf", "PING " + t + "\r\n", "PONG\n", {}},
        {"ping with further fields", "PING " + t + " a b\n", "PONG\n", {}},
        {"lower-case verb", "ping " + t + "\n", "ERR unknown_verb\n", {}},
        {"ping without token", "PING\n", "ERR unauthorized\n", {}},
        {"empty line", "\r\n", "ERR no_command\n", {}},
        {"valid line without line feed", "PING " + t, "ERR no_command\n", {}},
        {"nothing at all", "", "ERR no_command\n", {}},
        {"status", "STATUS " + t + "\n", "RUNNING 1234 5678 9\n", {"statusLine"}},
        {"status, wrong token", "STATUS nope\n", "ERR unauthorized\n", {}},
        {"stop", "STOP " + t + "\n", "OK\n", {"stop"}},
        {"start, body in the same packet", "START 5 " + t + "\nhello", "OK\n", {"start hello"}},
        {"start with crlf", "START 5 " + t + "\r\nhello", "OK\n", {"start hello"}},
        {"start with plus sign", "START +5 " + t + "\nhello", "OK\n", {"start hello"}},
        {"start, bytes after the body unread", "START 5 " + t + "\nhello world", "OK\n", {"start hello"}},
        {"start failing in the engine", "START 4 " + t + "\nfail", "ERR tunnel_timeout\n", {"start fail"}},
        {"start without token", "START 5\nhello", "ERR unauthorized\n", {}},
        {"start, length and token swapped", "START " + t + " 5\nhello", "ERR unauthorized\n", {}},
        {"start length zero", "START 0 " + t + "\n", "ERR bad_length\n", {}},
        {"start length -5", "START -5 " + t + "\nhello", "ERR bad_length\n", {}},
        {"start length 12x", "START 12x " + t + "\nhello", "ERR bad_length\n", {}},
        {"start length 4000001", "START 4000001 " + t + "\nhello", "ERR bad_length\n", {}},
        {"start with short body", "START 20 " + t + "\n0123456789", "ERR short_read\n", {}},
    };
    for (const WireCase& c : cases) {
        const auto before = engine.calls().size();
        EXPECT_EQ(exchange(c.request), c.reply) << c.name;
        const auto after = engine.calls();
        EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()),
                  c.calls)
            << c.name;
    }
}

TEST_F(ControlChannelTest, WaitsForTheLargestBody) {
    Client client(port);
    const int decided = engine.linesDecided();
    ASSERT_TRUE(client.send("START 4000000 " + kToken + "\n"));
    ASSERT_NO_FATAL_FAILURE(untilLineHandled(decided));
    EXPECT_FALSE(client.replyWithin(0ms)) << "the service must wait for the body";
    std::string body(4000000, 'x');
    body.front() = '{';
    body.back() = '}';
    ASSERT_TRUE(client.send(body));
    EXPECT_EQ(client.receiveAll(), "OK\n");
    EXPECT_EQ(engine.lastBody(), body);
}

TEST_F(ControlChannelTest, BoundsTheRequestLine) {
    // A line of exactly the bound is read whole; one byte more is refused unread.
    const std::string request = "PING " + kToken;
    std::string atBound = request + std::string(kMaxRequestLine - request.size(), ' ');
    EXPECT_EQ(exchange(atBound + "\n"), "PONG\n");

    Client client(port);
    client.send(atBound + " ");
    EXPECT_EQ(client.receiveAll(), "ERR no_command\n");
}

TEST_F(ControlChannelTest, SerialisesTwoStartsAndAnswersBoth) {
    engine.holdStart = true;
    auto first = std::async(std::launch::async, [&] { return exchange("START 5 " + kToken + "\nfirst"); });
    engine.waitForCalls(1);
    const int decided = engine.linesDecided();
    auto second = std::async(std::launch::async, [&] { return exchange("START 4 " + kToken + "\nfail"); });
    // Its body came with the line, so the channel handed it on in the step that read the line.
    ASSERT_NO_FATAL_FAILURE(untilLineHandled(decided));
    EXPECT_EQ(engine.calls().size(), 1u) << "the second START began before the first ended";
    engine.release();
    EXPECT_EQ(first.get(), "OK\n");
    EXPECT_EQ(second.get(), "ERR tunnel_timeout\n");
    EXPECT_EQ(engine.calls(), (std::vector<std::string>{"start first", "start fail"}));
    EXPECT_EQ(engine.maxConcurrentStarts, 1);
}

TEST_F(ControlChannelTest, AnswersPingAndStatusWhileStartRuns) {
    engine.holdStart = true;
    auto start = std::async(std::launch::async, [&] { return exchange("START 5 " + kToken + "\nhello"); });
    engine.waitForCalls(1);
    EXPECT_EQ(exchange("STATUS " + kToken + "\n"), "RUNNING 1234 5678 9\n");
    EXPECT_EQ(exchange("PING " + kToken + "\n"), "PONG\n");
    EXPECT_EQ(start.wait_for(0s), std::future_status::timeout);
    engine.release();
    EXPECT_EQ(start.get(), "OK\n");
}

TEST_F(ControlChannelTest, DeadlineCountsFromAcceptanceAndIsNotExtended) {
    openChannel({asio::ip::address_v4::loopback(), 0}, 400ms);

    Client idle(port);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(idle.receiveAll(), "ERR no_command\n");
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 390ms);

    // A client that keeps sending, but never a line feed, is cut off at the same deadline.
    Client trickle(port);
    const auto t1 = std::chrono::steady_clock::now();
    for (char c : std::string("PING " + kToken)) {
        if (trickle.replyWithin(50ms) || !trickle.send(std::string_view(&c, 1))) break;
    }
    EXPECT_EQ(trickle.receiveAll(), "ERR no_command\n");
    const auto elapsed = std::chrono::steady_clock::now() - t1;
    EXPECT_GE(elapsed, 390ms);
    EXPECT_LT(elapsed, 3s);
}

TEST_F(ControlChannelTest, BodyMayFollowTheLineLater) {
    Client client(port);
    const int decided = engine.linesDecided();
    ASSERT_TRUE(client.send("START 11 " + kToken + "\nhello"));
    ASSERT_NO_FATAL_FAILURE(untilLineHandled(decided));
    EXPECT_FALSE(client.replyWithin(0ms));
    ASSERT_TRUE(client.send(" world"));
    EXPECT_EQ(client.receiveAll(), "OK\n");
    EXPECT_EQ(engine.lastBody(), "hello world");
}

TEST_F(ControlChannelTest, ClosedListenerRefusesAndTakenPortFails) {
    FakeEngine other;
    ControlChannel second(other, options({asio::ip::address_v4::loopback(), port}, 90s));
    EXPECT_EQ(second.open(), asio::error::address_in_use);

    channel->close();
    Client client(port);
    EXPECT_FALSE(client.connected);
}

// Running out of descriptors is a POSIX matter: Windows has no per-process limit to lower.
#ifndef _WIN32
// Lowers the process's descriptor limit to a little above what is open and takes every
// descriptor left, until release() (or the end of the scope) gives them back with the old limit.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        int highest = 2;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(highest) + 17;
        m_lowered = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        for (int fd; m_lowered && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_held.push_back(fd);
        m_error = errno;
    }
    ~DescriptorsExhausted() { release(); }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

    // True when the limit was lowered and opening stopped at it.
    bool exhausted() const { return m_lowered && m_error == EMFILE && !m_held.empty(); }
    // Gives one descriptor back, for the client's own socket.
    void spareOne() {
        ::close(m_held.back());
        m_held.pop_back();
    }
    void release() {
        for (const int fd : m_held) ::close(fd);
        m_held.clear();
        if (m_lowered) ::setrlimit(RLIMIT_NOFILE, &m_saved);
        m_lowered = false;
    }

private:
    rlimit m_saved{};
    bool m_lowered = false;
    int m_error = 0;
    std::vector<int> m_held;
};

TEST_F(ControlChannelTest, AnswersAgainAfterRunningOutOfDescriptors) {
    // One whole exchange first: UBSan's first check of a type opens a pipe, which must not
    // happen while no descriptor is left.
    ASSERT_EQ(exchange("PING " + kToken + "\n"), "PONG\n");
    DescriptorsExhausted descriptors;
    ASSERT_TRUE(descriptors.exhausted());
    descriptors.spareOne();
    Client client(port);
    ASSERT_TRUE(client.connected);  // the kernel completes it; accepting it needs a descriptor
    ASSERT_TRUE(client.send("PING " + kToken + "\n"));
    // Meanwhile every accept fails with EMFILE: the listener must survive that.
    EXPECT_FALSE(client.replyWithin(300ms));

    descriptors.release();
    EXPECT_EQ(client.receiveAll(), "PONG\n") << "the connection that waited is answered";
    EXPECT_EQ(exchange("PING " + kToken + "\n"), "PONG\n") << "and new ones as well";
}

TEST_F(ControlChannelTest, AsksWhoConnectsWithoutANewDescriptor) {
    ASSERT_EQ(exchange("PING " + kToken + "\n"), "PONG\n");
    DescriptorsExhausted descriptors;
    ASSERT_TRUE(descriptors.exhausted());
    // One for the client's socket, one for the service to accept it: none left for a query of
    // its own, so a check that opened one would refuse root.
    descriptors.spareOne();
    descriptors.spareOne();
    Client client(port);
    const bool connected = client.connected;
    const bool sent = client.send("PING " + kToken + "\n");
    const std::string reply = client.receiveAll();
    descriptors.release();  // before any failure is reported: printing one needs descriptors
    EXPECT_TRUE(connected && sent);
    EXPECT_EQ(reply, "PONG\n");
}

#endif  // descriptors

}  // namespace
}  // namespace tovra::service

namespace tovra::service {
namespace {

// Clients under another user id need fork and setuid; on Windows the refusal rests on the same
// policy, and the admitted path is every exchange above.
#ifndef _WIN32
// Answers the seat and group questions from sets the test fills.
class FakePeerPolicy : public platform::PeerPolicy {
public:
    bool onActiveSeat(std::uint32_t uid) const override {
        std::lock_guard lock(m_mu);
        return seated.count(uid) != 0;
    }
    bool inServiceGroup(std::uint32_t uid) const override {
        std::lock_guard lock(m_mu);
        return grouped.count(uid) != 0;
    }
    void seat(std::uint32_t uid) {
        std::lock_guard lock(m_mu);
        seated.insert(uid);
    }
    void group(std::uint32_t uid) {
        std::lock_guard lock(m_mu);
        grouped.insert(uid);
    }

private:
    mutable std::mutex m_mu;
    std::set<std::uint32_t> seated, grouped;
};

constexpr std::uint32_t kNobody = 65534;

class PeerCheckTest : public ControlChannelTest {
protected:
    void SetUp() override {
        TOVRA_REQUIRE(::geteuid() == 0 ? std::string() : "needs root to run a client as another user");
        openWith({});
    }
    void openWith(std::optional<std::uint32_t> invoker) {
        ChannelOptions options{{asio::ip::address_v4::loopback(), 0}, 90s};
        options.peers = policy;
        options.invoker = invoker;
        channel = std::make_unique<ControlChannel>(engine, options);
        ASSERT_FALSE(channel->open());
        port = channel->localEndpoint().port();
    }

    std::shared_ptr<FakePeerPolicy> policy = std::make_shared<FakePeerPolicy>();
};

TEST_F(PeerCheckTest, StrangersAreRefusedWhateverTheTokenAndAdmittedOnASeatOrInTheGroup) {
    const std::string ping = "PING " + kToken + "\n";
    const std::string stop = "STOP " + kToken + "\n";
    EXPECT_EQ(test::exchangeAs(kNobody, port, ping), "ERR unauthorized\n");
    EXPECT_EQ(test::exchangeAs(kNobody, port, stop), "ERR unauthorized\n");
    // Refused at accept: no deadline is waited for, nothing is read, the engine is not asked.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(test::exchangeAs(kNobody, port, ""), "ERR unauthorized\n");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_TRUE(engine.calls().empty());
    // Root is served with the policy saying no to everything.
    EXPECT_EQ(test::exchangeAs(0, port, ping), "PONG\n");

    policy->seat(kNobody);
    EXPECT_EQ(test::exchangeAs(kNobody, port, stop), "OK\n");
    EXPECT_EQ(test::exchangeAs(kNobody - 1, port, ping), "ERR unauthorized\n") << "only the seated user";

    policy->group(kNobody - 1);
    EXPECT_EQ(test::exchangeAs(kNobody - 1, port, ping), "PONG\n");
    // Admitted users still need the token.
    EXPECT_EQ(test::exchangeAs(kNobody - 1, port, "PING nope\n"), "ERR unauthorized\n");
    EXPECT_EQ(engine.calls(), std::vector<std::string>{"stop"});
}

TEST_F(PeerCheckTest, TheSudoInvokerOfAForegroundRunIsAdmitted) {
    openWith(kNobody - 2);
    const std::string ping = "PING " + kToken + "\n";
    EXPECT_EQ(test::exchangeAs(kNobody - 2, port, ping), "PONG\n");
    EXPECT_EQ(test::exchangeAs(kNobody, port, ping), "ERR unauthorized\n");
}

#endif  // another user

TEST(LineBudgetTest, CutsTheLargestHoldersUntilTheTotalFits) {
    LineBudget<int> budget(100);
    EXPECT_TRUE(budget.charge(1, 60).empty());
    EXPECT_TRUE(budget.charge(2, 30).empty());
    EXPECT_TRUE(budget.charge(3, 10).empty());  // exactly the limit
    EXPECT_EQ(budget.charge(3, 11), std::vector<int>{1}) << "the largest, not the one that grew";
    EXPECT_EQ(budget.total(), 41u);
    EXPECT_EQ(budget.charge(4, 200), std::vector<int>{4}) << "a holder larger than the limit cuts itself";
    EXPECT_TRUE(budget.charge(2, 0).empty());  // a finished line leaves the budget
    EXPECT_EQ(budget.total(), 11u);
    EXPECT_EQ(budget.charge(5, 95), (std::vector<int>{5})) << "5 is the largest";
    budget.release(3);
    EXPECT_EQ(budget.total(), 0u);
}

TEST_F(ControlChannelTest, SpentLineBudgetCutsOffTheLargestUnfinishedLine) {
    ChannelOptions budgeted = options({asio::ip::address_v4::loopback(), 0}, 90s);
    budgeted.lineBudget = 100 * 1024;
    channel = std::make_unique<ControlChannel>(engine, budgeted);
    ASSERT_FALSE(channel->open());
    port = channel->localEndpoint().port();

    Client large(port);
    ASSERT_TRUE(large.send(std::string(60 * 1024, 'x')));
    // Each small one holds 4 KiB: ten of them with the large one pass the budget.
    std::vector<std::unique_ptr<Client>> small;
    for (int i = 0; i < 10; ++i) {
        small.push_back(std::make_unique<Client>(port));
        ASSERT_TRUE(small.back()->send(std::string(4096, 'y')));
    }
    ASSERT_TRUE(large.replyWithin(5s)) << "the largest was not cut off";
    EXPECT_EQ(large.receiveAll(), "ERR no_command\n");
    EXPECT_EQ(exchange("PING " + kToken + "\n"), "PONG\n");
    for (const auto& client : small) EXPECT_FALSE(client->replyWithin(0ms)) << "a small line was cut off";
    // They are still served once their lines end.
    ASSERT_TRUE(small.front()->send(" PING " + kToken + "\n"));
    EXPECT_EQ(small.front()->receiveAll(), "ERR unknown_verb\n");
}

}  // namespace
}  // namespace tovra::service
