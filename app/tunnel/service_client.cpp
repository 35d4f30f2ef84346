#include "tunnel/service_client.hpp"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include "platform/program_data.hpp"
#include "tunnel/reply_collector.hpp"

namespace tovra::app {

namespace {

// Longest pause between two questions about who took a connection.
constexpr std::chrono::milliseconds kOwnerPauseLimit{50};

// Asks who holds the service's side of the connection until a program does, the connection
// ends, or `limit` passes; true only when that program is trusted. The service takes each
// connection at once, so a pending one is usually settled after the first short pause.
QCoro::Task<bool> serviceSideTrusted(std::shared_ptr<const ListenerCheck> check,
                                     const ReplyCollector& collector, std::uint16_t localPort,
                                     std::uint16_t port, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    std::chrono::milliseconds pause{1};
    for (;;) {
        switch (check->connectionOwner(localPort, port)) {
            case ConnectionOwner::Trusted:
                co_return true;
            case ConnectionOwner::Untrusted:
                co_return false;
            case ConnectionOwner::Pending:
                break;
        }
        if (collector.result() || clock.elapsed() >= limit.count()) co_return false;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(pause);
        co_await qCoro(timer).waitForTimeout();
        pause = std::min(pause * 2, kOwnerPauseLimit);
    }
}

}  // namespace

QString defaultTokenPath() {
    // An empty value counts as missing, as it does for the service: otherwise the client would look
    // for the token at the file system's root while the service writes it under the default.
    QString folder = qEnvironmentVariable("ProgramData");
    if (folder.isEmpty()) folder = programDataDefault();
    return folder + QLatin1String("/TovraVPN/token");
}

ServiceClient::ServiceClient(QString tokenPath, std::uint16_t port, ServiceClientTimings timings,
                             std::shared_ptr<const ListenerCheck> listenerCheck)
    : m_tokenPath(std::move(tokenPath)),
      m_port(port),
      m_timings(timings),
      m_listenerCheck(std::move(listenerCheck)) {}

QString ServiceClient::readToken() const {
    QFile file(m_tokenPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return {};
    return text.trimmed();
}

QCoro::Task<QString> ServiceClient::request(QString line, std::chrono::milliseconds timeout,
                                            QByteArray body) const {
    const auto check = m_listenerCheck;
    const std::uint16_t port = m_port;
    // First gate: nothing connects unless every listener that the port reaches is trusted.
    if (check && !check->trusted(port)) co_return QString::fromLatin1("ERR unreachable");
    QTcpSocket socket;
    ReplyCollector collector(socket, timeout);
    collector.connectTo(port);
    while (!collector.isConnected() && !collector.result())
        co_await qCoro(&collector, &ReplyCollector::progressed);
    // Second gate: the port may have changed hands since the first, so the owner of this very
    // connection decides whether anything is sent.
    if (check && collector.isConnected()) {
        const bool trusted = co_await serviceSideTrusted(check, collector, socket.localPort(), port, timeout);
        if (!trusted) {
            socket.abort();
            co_return QString::fromLatin1("ERR unreachable");
        }
    }
    collector.send(line.toUtf8() + body);
    while (!collector.result()) co_await qCoro(&collector, &ReplyCollector::progressed);
    socket.abort();
    const QString result = *collector.result();
    co_return result;
}

QCoro::Task<QString> ServiceClient::tokenRequest(QLatin1String verb,
                                                 std::chrono::milliseconds timeout) const {
    const QString token = readToken();
    if (token.isEmpty()) co_return QString::fromLatin1("ERR unreachable");
    const QString reply = co_await request(verb + QLatin1Char(' ') + token + QLatin1Char('\n'), timeout);
    co_return reply;
}

QCoro::Task<bool> ServiceClient::ping() const {
    const QString reply = co_await tokenRequest(QLatin1String("PING"), m_timings.ping);
    co_return reply == QLatin1String("PONG");
}

QCoro::Task<QString> ServiceClient::startTunnel(QString outbound) const {
    const QString token = readToken();
    if (token.isEmpty()) co_return QString::fromLatin1("ERR unreachable");
    QByteArray body = outbound.toUtf8();
    const QString line =
        QLatin1String("START ") + QString::number(body.size()) + QLatin1Char(' ') + token + QLatin1Char('\n');
    const QString reply = co_await request(line, m_timings.start, std::move(body));
    co_return reply;
}

QCoro::Task<QString> ServiceClient::stopTunnel() const {
    return tokenRequest(QLatin1String("STOP"), m_timings.stop);
}

QCoro::Task<QString> ServiceClient::queryStatus() const {
    return tokenRequest(QLatin1String("STATUS"), m_timings.status);
}

QCoro::Task<ServiceStatus> ServiceClient::readStatus() const {
    const QString reply = co_await queryStatus();
    co_return parseServiceStatus(reply);
}

QCoro::Task<bool> ServiceClient::isTunnelRunning() const {
    const QString reply = co_await queryStatus();
    co_return reply.startsWith(QLatin1String("RUNNING"));
}

}  // namespace tovra::app
