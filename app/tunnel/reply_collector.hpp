#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <optional>

namespace tovra::app {

// One control-channel exchange: connects, sends the request, gathers every byte of the reply, and
// settles on the first of: the service closing (its text), an error, the time limit. `finished`
// is emitted once, after the result is set; from then on the socket's signals are ignored.
class ReplyCollector : public QObject {
    Q_OBJECT
public:
    ReplyCollector(QTcpSocket& socket, std::chrono::milliseconds timeout);

    // Connects and writes the request; the time limit starts once every byte has been handed to
    // the network. No limit of our own applies to connecting.
    void start(quint16 port, QByteArray request);

    const std::optional<QString>& result() const { return m_result; }

signals:
    void finished();

private:
    void onError(QAbstractSocket::SocketError error);
    void onBytesWritten();
    void finish(QString result);

    QTcpSocket& m_socket;
    QTimer m_timer;
    QByteArray m_received;
    QByteArray m_request;
    bool m_connected = false;
    bool m_sent = false;
    std::optional<QString> m_result;
};

}  // namespace tovra::app
