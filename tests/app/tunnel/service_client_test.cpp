// The service client against small services on loopback: what the real service cannot easily show.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fstream>

#include "fake_service.hpp"
#include "netns.hpp"
#include "qt_test_app.hpp"
#include "tunnel/service_client.hpp"

namespace {

using namespace std::chrono_literals;
using tovra::app::ServiceClient;
using tovra::app::ServiceClientTimings;
using tovra::app::ServiceStatus;
using tovra::test::FakeService;
using tovra::test::run;

// PING as a reply text, so that it sits in the same table as the other verbs.
QCoro::Task<QString> pingText(const ServiceClient& c) {
    const bool pong = co_await c.ping();
    QString text = QString::fromLatin1(pong ? "PONG" : "ERR timeout");
    co_return text;
}

class ServiceClientTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString tokenPath = dir.filePath(QStringLiteral("token"));

    void SetUp() override {
        tovra::test::qtApp();
        writeToken("tok123\n");  // as written by hand: a trailing line feed
    }
    void writeToken(const std::string& text) {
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
    ASSERT_EQ(service.requests.size(), 5);
    EXPECT_EQ(service.requests[0], QByteArray("PING tok123\n"));
    EXPECT_EQ(service.requests[1], QByteArray("STOP tok123\n"));
    EXPECT_EQ(service.requests[2], QByteArray("STATUS tok123\n"));
}

TEST_F(ServiceClientTest, StartAnnouncesTheBodyLengthInBytes) {
    FakeService service;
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
    writeToken("  second \r\n");
    EXPECT_TRUE(run(c.ping()));
}

TEST_F(ServiceClientTest, WithoutAUsableTokenNothingIsSent) {
    FakeService service;
    const auto c = client(service.port());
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
    EXPECT_FALSE(run(c.isTunnelRunning()));
}

TEST_F(ServiceClientTest, AServiceThatNeverAnswersTimesOutPerRequestLimit) {
    FakeService service;
    service.reply = [](const QByteArray&) { return QByteArray(); };
    const ServiceClientTimings timings{150ms, 600ms, 400ms, 200ms};
    const auto c = client(service.port(), timings);
    struct Case {
        const char* name;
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
        EXPECT_LT(clock.elapsed(), k.limit.count() + 3000) << k.name;
    }
    EXPECT_EQ(service.connections, 4);
}

TEST_F(ServiceClientTest, ReadsStatusRepliesWithMissingOrBadNumbers) {
    struct Case {
        const char* reply;
        ServiceStatus status;
    };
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
    service.reply = [&answer](const QByteArray&) { return answer.isEmpty() ? QByteArray(" ") : answer; };
    const auto c = client(service.port());
    for (const Case& k : cases) {
        answer = k.reply;
        EXPECT_EQ(run(c.readStatus()), k.status) << k.reply;
    }
}

// A listener that another user took first must not see the token.
TEST_F(ServiceClientTest, AListenerOfAnotherUserIsNotSentTheToken) {
    if (::geteuid() != 0) {
        if (tovra::test::runningInCi()) FAIL() << "needs root to listen as another user";
        GTEST_SKIP() << "needs root to listen as another user";
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::_exit(2);
        }
        const std::uint16_t port = ntohs(addr.sin_port);
        (void)!::write(ready[1], &port, sizeof port);
        // Report any connection that reaches us.
        const int peer = ::accept(fd, nullptr, nullptr);
        if (peer >= 0) (void)!::write(ready[1], "!", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    std::uint16_t port = 0;
    ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));

    const auto c = client(port, ServiceClientTimings{300ms, 300ms, 300ms, 300ms});
    EXPECT_FALSE(run(c.ping()));
    EXPECT_EQ(run(c.startTunnel(QStringLiteral("{}"))), QStringLiteral("ERR unreachable"));
    EXPECT_EQ(run(c.queryStatus()), QStringLiteral("ERR unreachable"));

    pollfd p{ready[0], POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 100), 0) << "the other user's listener was connected to";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
}

}  // namespace
