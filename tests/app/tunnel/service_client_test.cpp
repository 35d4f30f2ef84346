// The service client against small services on loopback: what the real service cannot easily show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <fstream>
#include <vector>

#include "fake_service.hpp"
#include "foreign_socket.hpp"
#include "prerequisite.hpp"
#include "qt_test_app.hpp"
#include "tunnel/service_client.hpp"

namespace {

using namespace std::chrono_literals;
using tovra::app::ConnectionOwner;
using tovra::app::ServiceClient;
using tovra::app::ServiceClientTimings;
using tovra::app::ServiceStatus;
using tovra::test::acceptAs;
using tovra::test::FakeService;
using tovra::test::kOtherUser;
using tovra::test::listenAs;
using tovra::test::otherUserMissing;
using tovra::test::portOf;
using tovra::test::readWaiting;
using tovra::test::run;

// PING as a reply text, so that it sits in the same table as the other verbs.
QCoro::Task<QString> pingText(const ServiceClient& c) {
    // ping gives only a bool, so every failure becomes the timeout text here. That fits a table
    // where the service accepts connections and never answers.
    const bool pong = co_await c.ping();
    QString text = QString::fromLatin1(pong ? "PONG" : "ERR timeout");
    co_return text;
}

class ServiceClientTest : public testing::Test {
protected:
    // Declared ahead of tokenPath, whose initial value is taken from it.
    QTemporaryDir dir;
    QString tokenPath = dir.filePath(QStringLiteral("token"));

    void SetUp() override {
        tovra::test::qtApp();
        writeToken("tok123\n");  // as written by hand: a trailing line feed
    }
    void writeToken(const std::string& text) {
        // Binary mode keeps the bytes as given, line ends and bad UTF-8 included. The temporary
        // stream closes at the end of the statement, so the next request finds the whole text in
        // the file.
        std::ofstream(tokenPath.toStdString(), std::ios::binary) << text;
    }
    ServiceClient client(quint16 port, ServiceClientTimings timings = {}) {
        return ServiceClient(tokenPath, port, timings);
    }
};

TEST_F(ServiceClientTest, SendsEachVerbWithTheTrimmedTokenAndReturnsTheTrimmedReply) {
    FakeService service;
    service.reply = [](const QByteArray& line) -> QByteArray {
        if (line.startsWith("PING")) return "PONG";
        if (line.startsWith("STATUS")) return "RUNNING 1200 3400 5";
        return "OK\r\n  ";
    };
    const auto c = client(service.port());
    EXPECT_EQ(c.readToken(), QStringLiteral("tok123"));
    EXPECT_TRUE(run(c.ping()));
    EXPECT_EQ(run(c.stopTunnel()), QStringLiteral("OK"));
    EXPECT_EQ(run(c.queryStatus()), QStringLiteral("RUNNING 1200 3400 5"));
    EXPECT_EQ(run(c.readStatus()), (ServiceStatus{true, 1200, 3400, 5}));
    EXPECT_TRUE(run(c.isTunnelRunning()));
    // PING, STOP and three times STATUS: queryStatus, readStatus and isTunnelRunning each ask
    // anew, while readToken sends nothing.
    ASSERT_EQ(service.requests.size(), 5);
    EXPECT_EQ(service.requests[0], QByteArray("PING tok123\n"));
    EXPECT_EQ(service.requests[1], QByteArray("STOP tok123\n"));
    EXPECT_EQ(service.requests[2], QByteArray("STATUS tok123\n"));
}

TEST_F(ServiceClientTest, StartAnnouncesTheBodyLengthInBytes) {
    FakeService service;
    // The text has 29 characters but 33 bytes in UTF-8: ü and İ take two bytes each, the dash
    // three. The announced length must be 33, or a reader counting bytes would stop four short of
    // the end.
    const QString body = QStringLiteral("{\"name\":\"Türkiye – İstanbul\"}");
    const auto c = client(service.port());
    EXPECT_EQ(run(c.startTunnel(body)), QStringLiteral("OK"));
    const QByteArray utf8 = body.toUtf8();
    ASSERT_GT(utf8.size(), body.size());
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_EQ(service.requests[0], "START " + QByteArray::number(utf8.size()) + " tok123\n" + utf8);
}

TEST_F(ServiceClientTest, ReadsTheTokenAfreshForEveryRequest) {
    FakeService service;
    service.reply = [](const QByteArray& line) -> QByteArray {
        return line == "PING second" ? "PONG" : "ERR unauthorized";
    };
    const auto c = client(service.port());
    EXPECT_FALSE(run(c.ping()));
    // The same client object is used on, so a token kept from the first request would fail here.
    writeToken("  second \r\n");
    EXPECT_TRUE(run(c.ping()));
}

TEST_F(ServiceClientTest, WithoutAUsableTokenNothingIsSent) {
    FakeService service;
    const auto c = client(service.port());
    // A token of blanks only, one that is not UTF-8, and, in the last round, no file at all.
    for (const std::string& content :
         {std::string("\n  \n"), std::string("\xff\xfe bad utf-8"), std::string()}) {
        writeToken(content);
        if (content.empty()) QFile::remove(tokenPath);
        EXPECT_EQ(c.readToken(), QString());
        EXPECT_FALSE(run(c.ping()));
        EXPECT_EQ(run(c.startTunnel(QStringLiteral("{}"))), QStringLiteral("ERR unreachable"));
        EXPECT_EQ(run(c.stopTunnel()), QStringLiteral("ERR unreachable"));
        EXPECT_EQ(run(c.queryStatus()), QStringLiteral("ERR unreachable"));
        EXPECT_EQ(run(c.readStatus()), ServiceStatus{});
    }
    // Counting connections is stricter than counting requests: it shows that the client gives up
    // before it connects.
    EXPECT_EQ(service.connections, 0);
}

TEST_F(ServiceClientTest, NobodyListeningIsUnreachable) {
    quint16 port = 0;
    {
        FakeService gone;  // take a free port, then let it go
        port = gone.port();
    }
    const auto c = client(port);
    EXPECT_FALSE(run(c.ping()));
    EXPECT_EQ(run(c.stopTunnel()), QStringLiteral("ERR unreachable"));
    // isTunnelRunning has no room for an error: a service that cannot be reached counts as not
    // running.
    EXPECT_FALSE(run(c.isTunnelRunning()));
}

TEST_F(ServiceClientTest, AServiceThatNeverAnswersTimesOutPerRequestLimit) {
    FakeService service;
    // An empty reply makes the fake service send nothing, so the client is left waiting.
    service.reply = [](const QByteArray&) { return QByteArray(); };
    // Four different limits, so that a call using a shorter one than its own ends too early and
    // fails the lower bound.
    const ServiceClientTimings timings{150ms, 600ms, 400ms, 200ms};
    const auto c = client(service.port(), timings);
    struct Case {
        const char* name;
        // A function and not a task, because a QCoro task starts running when it is created, and
        // building the table would then start all four requests before any clock.
        std::function<QCoro::Task<QString>()> call;
        std::chrono::milliseconds limit;
    };
    const Case cases[] = {
        {"ping", [&c] { return pingText(c); }, timings.ping},
        {"start", [&c] { return c.startTunnel(QString::fromLatin1("{}")); }, timings.start},
        {"stop", [&c] { return c.stopTunnel(); }, timings.stop},
        {"status", [&c] { return c.queryStatus(); }, timings.status},
    };
    for (const Case& k : cases) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(run(k.call()), QStringLiteral("ERR timeout")) << k.name;
        EXPECT_GE(clock.elapsed(), k.limit.count()) << k.name;
        // For ping this allows up to 3150 ms: wide enough for a slow machine, yet a call that ends
        // far beyond its limit is noticed.
        EXPECT_LT(clock.elapsed(), k.limit.count() + 3000) << k.name;
    }
    // One connection per call: a timeout is not followed by a second try.
    EXPECT_EQ(service.connections, 4);
}

TEST_F(ServiceClientTest, ReadsStatusRepliesWithMissingOrBadNumbers) {
    struct Case {
        const char* reply;
        ServiceStatus status;
    };
    // Each number is read on its own: x, 1.5 and a figure too large for 64 bits become 0 without
    // moving their neighbours, and a missing one is 0 too. Only the exact word RUNNING at the
    // start counts.
    const Case cases[] = {
        {"RUNNING 1200 3400 5", {true, 1200, 3400, 5}},
        {"RUNNING 7", {true, 7, 0, 0}},
        {"RUNNING x 5 5", {true, 0, 5, 5}},
        {"RUNNING", {true, 0, 0, 0}},
        {"RUNNING 99999999999999999999 -3 1.5", {true, 0, -3, 0}},
        {"STOPPED", {}},
        {"ERR timeout", {}},
        {"running 1 2 3", {}},
        {"", {}},
    };
    FakeService service;
    QByteArray answer;
    // An empty reply would mean silence and a timeout, so the empty row is sent as one blank,
    // which trimming removes.
    service.reply = [&answer](const QByteArray&) { return answer.isEmpty() ? QByteArray(" ") : answer; };
    const auto c = client(service.port());
    for (const Case& k : cases) {
        answer = k.reply;
        EXPECT_EQ(run(c.readStatus()), k.status) << k.reply;
    }
}

// A listener that another user took first is not even connected to.
TEST_F(ServiceClientTest, AListenerOfAnotherUserIsNotSentTheToken) {
    TOVRA_REQUIRE(otherUserMissing());
    const int other = listenAs(kOtherUser, AF_INET, "127.0.0.1", 0);
    ASSERT_GE(other, 0);
    const auto c = client(portOf(other), ServiceClientTimings{300ms, 300ms, 300ms, 300ms});
    EXPECT_FALSE(run(c.ping()));
    EXPECT_EQ(run(c.startTunnel(QStringLiteral("{}"))), QStringLiteral("ERR unreachable"));
    EXPECT_EQ(run(c.queryStatus()), QStringLiteral("ERR unreachable"));
    // A connection would have waited in the listener's queue even after the client gave up, so a
    // failed accept shows that none was made.
    EXPECT_EQ(acceptAs(kOtherUser, other), -1) << "the other user's listener was connected to";
    ::close(other);
}

// The system's check, with the port changing hands right after the listeners were found trusted.
struct SwapAfterTheListenerCheck final : tovra::app::ListenerCheck {
    std::shared_ptr<const tovra::app::ListenerCheck> system = tovra::app::systemListenerCheck();
    std::function<void()> swap;

    bool trusted(std::uint16_t port) const override {
        const bool trusted = system->trusted(port);
        // The verdict is computed before the port changes hands and returned after, so the client
        // acts on an answer that no longer holds.
        if (trusted && swap) swap();
        return trusted;
    }
    ConnectionOwner connectionOwner(std::uint16_t localPort, std::uint16_t port) const override {
        return system->connectionOwner(localPort, port);
    }
};

// The window between the two gates: a listener of the client's own user passes the first, then
// another user's takes the port. Whether that user takes the connection at once or leaves it
// waiting, the token stays here.
TEST_F(ServiceClientTest, AListenerSwappedInAfterTheFirstCheckIsNotSentTheToken) {
    TOVRA_REQUIRE(otherUserMissing());
    for (const bool takesAtOnce : {true, false}) {
        SCOPED_TRACE(takesAtOnce ? "taken at once" : "left waiting");
        int own = listenAs(::geteuid(), AF_INET, "127.0.0.1", 0);
        ASSERT_GE(own, 0);
        const std::uint16_t port = portOf(own);
        int other = -1;
        std::vector<int> taken;
        std::unique_ptr<QSocketNotifier> taker;
        auto check = std::make_shared<SwapAfterTheListenerCheck>();
        check->swap = [&] {
            ::close(own);
            own = -1;
            // The port is free only once this user's listener is closed. If the other user fails
            // to get it, other stays negative and the assertion after the request reports it.
            other = listenAs(kOtherUser, AF_INET, "127.0.0.1", port);
            if (other < 0 || !takesAtOnce) return;
            // The accepting runs from the event loop that also drives the client, so it can happen
            // while startTunnel is waiting.
            taker = std::make_unique<QSocketNotifier>(other, QSocketNotifier::Read);
            QObject::connect(taker.get(), &QSocketNotifier::activated, [&] {
                for (int fd; (fd = acceptAs(kOtherUser, other)) >= 0;) taken.push_back(fd);
            });
        };
        const ServiceClient c(tokenPath, port, ServiceClientTimings{300ms, 300ms, 300ms, 300ms}, check);
        EXPECT_EQ(run(c.startTunnel(QStringLiteral("{}"))), QStringLiteral("ERR unreachable"));
        ASSERT_GE(other, 0) << "the other user could not take the port";
        // The notifier goes before its descriptor is closed; what still waits in the queue is then
        // taken by hand, which in the second round is the whole catch.
        taker.reset();
        for (int fd; (fd = acceptAs(kOtherUser, other)) >= 0;) taken.push_back(fd);
        // The client did connect to the other user's listener; the second gate stopped it there.
        EXPECT_EQ(taken.size(), 1u);
        for (const int fd : taken) {
            EXPECT_EQ(readWaiting(fd), QByteArray()) << "the other user received the request";
            ::close(fd);
        }
        ::close(other);
    }
}

// The second gate on its own: whatever it cannot vouch for is sent nothing.
TEST_F(ServiceClientTest, NothingIsSentOverAConnectionWhoseOwnerIsNotTrusted) {
    // The first gate always lets through, so the outcome depends on the fixed owner alone.
    struct FixedOwner final : tovra::app::ListenerCheck {
        ConnectionOwner owner = ConnectionOwner::Untrusted;
        bool trusted(std::uint16_t) const override { return true; }
        ConnectionOwner connectionOwner(std::uint16_t, std::uint16_t) const override { return owner; }
    };
    for (const ConnectionOwner owner : {ConnectionOwner::Untrusted, ConnectionOwner::Pending}) {
        SCOPED_TRACE(owner == ConnectionOwner::Untrusted ? "untrusted" : "never taken");
        // A real listener of this user, which the system's check would pass; the refusal can only
        // come from owner.
        const int listener = listenAs(::geteuid(), AF_INET, "127.0.0.1", 0);
        ASSERT_GE(listener, 0);
        auto check = std::make_shared<FixedOwner>();
        check->owner = owner;
        const ServiceClient c(tokenPath, portOf(listener), ServiceClientTimings{200ms, 200ms, 200ms, 200ms},
                              check);
        EXPECT_EQ(run(c.queryStatus()), QStringLiteral("ERR unreachable"));
        // The connection stays in the queue until now, so it can be taken after the client has
        // given up. It proves that the client got as far as connecting.
        const int connection = acceptAs(::geteuid(), listener);
        ASSERT_GE(connection, 0) << "the client never connected";
        EXPECT_EQ(readWaiting(connection), QByteArray());
        ::close(connection);
        ::close(listener);
    }
}

}  // namespace
