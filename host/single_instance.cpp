#include "single_instance.hpp"

#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int kWaitMs = 1000;
const QByteArray kShow = QByteArrayLiteral("show\n");

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_path(std::move(socketPath)) {}

QString SingleInstance::defaultSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/tovravpn.sock");
    return QDir::tempPath() + QStringLiteral("/tovravpn-%1.sock").arg(::getuid());
}

bool SingleInstance::activateRunning() {
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(kShow);
    socket.waitForBytesWritten(kWaitMs);
    // The running instance closes the connection once it has shown its window.
    socket.waitForDisconnected(kWaitMs);
    return true;
}

bool SingleInstance::listen(std::function<void()> onActivate) {
    m_onActivate = std::move(onActivate);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered on the socket: whatever is left of it belongs to an instance that ended.
    QLocalServer::removeServer(m_path);
    if (!m_server.listen(m_path)) return false;
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine()) return;
                const QByteArray line = peer->readLine(64);
                if (line == kShow && m_onActivate) m_onActivate();
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}
