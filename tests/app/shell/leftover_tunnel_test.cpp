// At start-up a tunnel left running by an earlier run is stopped, unless the user already acts.

#include "shell/leftover_tunnel.hpp"
#include "../tunnel/fake_service.hpp"
#include "base/guarded.hpp"
#include "qt_test_app.hpp"
#include "scripted_engine.hpp"
#include "tunnel/connection_controller.hpp"
#include "tunnel/service_client.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovra::app {
namespace {

struct LeftoverTunnelTest : ::testing::Test {
    // The application object before any socket is made.
    QCoreApplication& app = test::qtApp();
    QTemporaryDir dir;
    test::FakeService service;
    test::ScriptedEngine engine;  // its service never answers PING (set in SetUp)
    ConnectionController controller{engine, nullptr, {}};

    void SetUp() override {
        engine.serviceUp = false;
        QFile token(dir.path() + QStringLiteral("/token"));
        ASSERT_TRUE(token.open(QIODevice::WriteOnly));
        token.write(QByteArray(64, 'a'));
    }
    ServiceClient client(quint16 port) const {
        return ServiceClient(dir.path() + QStringLiteral("/token"), port);
    }
    QList<QByteArray> verbs() const {
        QList<QByteArray> out;
        for (const auto& r : service.requests) out << r.split(' ').value(0);
        return out;
    }
};

TEST_F(LeftoverTunnelTest, RunningTunnelIsStopped) {
    service.reply = [](const QByteArray& line) -> QByteArray {
        return line.startsWith("STATUS") ? "RUNNING 10 20 30" : "OK";
    };
    EXPECT_TRUE(test::run(stopLeftoverTunnel(client(service.port()), controller)));
    EXPECT_EQ(verbs(), (QList<QByteArray>{"STATUS", "STOP"}));
    EXPECT_EQ(controller.state(), ConnectionController::VpnState::Disconnected);
}

TEST_F(LeftoverTunnelTest, NoTunnelNoStop) {
    service.reply = [](const QByteArray&) -> QByteArray { return "STOPPED"; };
    EXPECT_FALSE(test::run(stopLeftoverTunnel(client(service.port()), controller)));
    EXPECT_EQ(verbs(), (QList<QByteArray>{"STATUS"}));
}

TEST_F(LeftoverTunnelTest, UnreachableServiceIsNoError) {
    // Nothing listens on port 9 of loopback.
    EXPECT_FALSE(test::run(stopLeftoverTunnel(client(9), controller)));
}

TEST_F(LeftoverTunnelTest, UserWhoActedMeanwhileKeepsTheTunnel) {
    service.reply = [this](const QByteArray& line) -> QByteArray {
        // The user presses connect while STATUS is on its way.
        if (line.startsWith("STATUS"))
            runGuarded(
                [](ConnectionController& c) -> QCoro::Task<void> { co_await c.connect(); }(controller));
        return line.startsWith("STATUS") ? "RUNNING 1 2 3" : "OK";
    };
    EXPECT_FALSE(test::run(stopLeftoverTunnel(client(service.port()), controller)));
    EXPECT_EQ(verbs(), (QList<QByteArray>{"STATUS"}));
}

}  // namespace
}  // namespace tovra::app
