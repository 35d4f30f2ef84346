#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <optional>

namespace tovra::app {

// One control-channel exchange: connects, sends the request once the caller has seen who took
// the connection, gathers every byte of the reply, and settles on the first of: the service
// closing (its text), an error, the time limit. `progressed` is emitted when the connection is
// made and once when the result is set; from then on the socket's signals are ignored.
class ReplyCollector : public QObject {
    Q_OBJECT
public:
    ReplyCollector(QTcpSocket& socket, std::chrono::milliseconds timeout);

    // Connects to 127.0.0.1:port. No limit of our own applies to connecting.
    void connectTo(quint16 port);
    // Writes the request; the time limit starts once every byte has been handed to the network.
    void send(QByteArray request);

    bool isConnected() const { return m_connected; }
    const std::optional<QString>& result() const { return m_result; }

signals:
    void progressed();

private:
    void onError(QAbstractSocket::SocketError error);
    void onBytesWritten();
    void finish(QString result);

    QTcpSocket& m_socket;
    QTimer m_timer;
    QByteArray m_received;
    bool m_connected = false;
    bool m_sent = false;
    std::optional<QString> m_result;
};

}  // namespace tovra::app
