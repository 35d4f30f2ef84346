/*
 * Turns a socket's signals into one text result. The caller starts the connection, waits for it to
 * be made, and then sends; incoming bytes accumulate until the peer closes. Two flags, connected
 * and sent, decide which error text a socket failure becomes, and the first outcome settles the
 * exchange.
 */
#include "tunnel/reply_collector.hpp"

#include <QHostAddress>

namespace tovra::app {

ReplyCollector::ReplyCollector(QTcpSocket& socket, std::chrono::milliseconds timeout) : m_socket(socket) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(timeout);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { finish(QStringLiteral("ERR timeout")); });
    QObject::connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connected = true;
        emit progressed();
    });
    QObject::connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_received += m_socket.readAll(); });
    QObject::connect(&m_socket, &QTcpSocket::bytesWritten, this, &ReplyCollector::onBytesWritten);
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, this, &ReplyCollector::onError);
    QObject::connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        // Takes bytes still buffered at the close. Decoding waits until here so that a UTF-8
        // character split between two reads stays whole.
        m_received += m_socket.readAll();
        finish(QString::fromUtf8(m_received).trimmed());
    });
}

void ReplyCollector::connectTo(quint16 port) {
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

void ReplyCollector::send(QByteArray request) {
    if (m_result) return;
    if (request.isEmpty() || m_socket.write(request) != request.size()) finish(QStringLiteral("ERR write"));
}

void ReplyCollector::onBytesWritten() {
    // One request may be written in several portions, so this returns until the socket's buffer is
    // empty; the reply's time limit thus excludes sending.
    if (m_sent || m_socket.bytesToWrite() > 0) return;
    m_sent = true;
    m_timer.start();
}

void ReplyCollector::onError(QAbstractSocket::SocketError error) {
    if (!m_connected) {
        finish(QStringLiteral("ERR unreachable"));
    } else if (error == QAbstractSocket::RemoteHostClosedError) {
        // The service closing its side is how every reply ends.
        m_received += m_socket.readAll();
        finish(QString::fromUtf8(m_received).trimmed());
    } else if (!m_sent) {
        finish(QStringLiteral("ERR write"));
    } else {
        finish(QStringLiteral("ERR io"));
    }
}

void ReplyCollector::finish(QString result) {
    if (m_result) return;
    m_result = std::move(result);
    m_timer.stop();
    // Cut before the result is announced, so that a later abort() on the socket cannot reach these
    // handlers.
    QObject::disconnect(&m_socket, nullptr, this, nullptr);
    emit progressed();
}

}  // namespace tovra::app
