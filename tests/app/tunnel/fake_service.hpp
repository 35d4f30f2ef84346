#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <utility>

namespace tovra::test {

// A control channel on loopback that answers as a test says. `reply` sees the request line
// without its line feed; an empty answer means the connection is held open until `answerHeld`.
// Every request's bytes (line and body) are kept in `requests`.
class FakeService {
public:
    std::function<QByteArray(const QByteArray& line)> reply = [](const QByteArray&) {
        return QByteArray("OK");
    };
    QList<QByteArray> requests;
    int connections = 0;

    FakeService() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                requests.append(QByteArray());
                const auto index = requests.size() - 1;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, index] {
                    QByteArray& seen = requests[index];
                    seen += socket->readAll();
                    const auto end = seen.indexOf('\n');
                    if (end < 0 || socket->property("answered").toBool()) return;
                    const QByteArray line = seen.left(end);
                    // START announces a body; answer once all of it is here.
                    if (line.startsWith("START ")) {
                        const qsizetype length = line.split(' ').value(1).toLongLong();
                        if (seen.size() - end - 1 < length) return;
                    }
                    const QByteArray answer = reply(line);
                    if (answer.isEmpty()) {
                        socket->setProperty("answered", true);  // by `answerHeld`, later
                        m_held.append(socket);
                        return;
                    }
                    answerWith(socket, answer);
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    // Answers every request held so far, as if the service had been slow.
    void answerHeld(const QByteArray& answer) {
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {}))
            if (socket) answerWith(socket, answer);
    }

private:
    static void answerWith(QTcpSocket* socket, const QByteArray& answer) {
        socket->setProperty("answered", true);
        socket->write(answer + "\n");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
};

}  // namespace tovra::test
