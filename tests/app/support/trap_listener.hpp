#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace tovra::test {

// A second loopback listener that nobody should reach: it records every connection (and the bytes
// that came in) and answers none of them.
class TrapListener : public QTcpServer {
public:
    int connections = 0;
    QByteArray received;

    TrapListener() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket] { received += socket->readAll(); });
            }
        });
    }

    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    bool reached() const { return connections > 0 || hasPendingConnections(); }
};

}  // namespace tovra::test
