#include "tunnel/service_client.hpp"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QStringDecoder>
#include <QTcpSocket>

#include "tunnel/reply_collector.hpp"

namespace tovra::app {

namespace {
const char* const kProgramDataDefault = "/var/lib";
}

QString defaultTokenPath() {
    // An empty value counts as missing, as it does for the service: otherwise the client would look
    // for the token at the file system's root while the service writes it under the default.
    QString folder = qEnvironmentVariable("ProgramData");
    if (folder.isEmpty()) folder = QString::fromLatin1(kProgramDataDefault);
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
    if (m_listenerCheck && !m_listenerCheck->trusted(m_port))
        co_return QString::fromLatin1("ERR unreachable");
    QTcpSocket socket;
    ReplyCollector collector(socket, timeout);
    collector.start(m_port, line.toUtf8() + body);
    if (!collector.result()) co_await qCoro(&collector, &ReplyCollector::finished);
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
