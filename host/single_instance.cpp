#include "single_instance.hpp"

#include "platform/local_peer.hpp"

#include <QDir>
#include <QLocalSocket>

namespace {

constexpr int kWaitMs = 1000;
const QByteArray kShow = QByteArrayLiteral("show\n");
const QString kSocketName = QStringLiteral("tovravpn.sock");

bool sameUser(const QLocalSocket& socket) {
    return tovra::app::localPeerUserId(socket.socketDescriptor()) == tovra::app::currentUserId();
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_path(std::move(socketPath)) {}

QString SingleInstance::defaultSocketPath(QString* why) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString problems;
    if (!runtime.isEmpty()) {
        const QString problem = tovra::app::privateFolderProblem(runtime, false);
        if (problem.isEmpty()) return runtime + QLatin1Char('/') + kSocketName;
        problems = runtime + QStringLiteral(": ") + problem + QStringLiteral("; ");
    }
    const QString own = QDir::tempPath() + QStringLiteral("/tovravpn-%1").arg(tovra::app::currentUserId());
    const QString problem = tovra::app::privateFolderProblem(own, true);
    if (problem.isEmpty()) return own + QLatin1Char('/') + kSocketName;
    if (why) *why = problems + own + QStringLiteral(": ") + problem;
    return {};
}

bool SingleInstance::activateRunning() {
    if (m_path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kWaitMs)) return false;
    // A listener of another user is no instance of ours: it is told nothing and steers nothing.
    if (!sameUser(socket)) {
        socket.abort();
        return false;
    }
    socket.write(kShow);
    socket.waitForBytesWritten(kWaitMs);
    // The running instance closes the connection once it has shown its window.
    socket.waitForDisconnected(kWaitMs);
    return true;
}

bool SingleInstance::listen(std::function<void()> onActivate, std::function<void()> onRefused) {
    if (m_path.isEmpty()) return false;
    m_onActivate = std::move(onActivate);
    m_onRefused = std::move(onRefused);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody of ours answered on the socket: whatever is left of it belongs to an instance that
    // ended, or to someone else, and goes (the folder is ours).
    QLocalServer::removeServer(m_path);
    if (!m_server.listen(m_path)) return false;
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            if (!sameUser(*peer)) {
                peer->abort();
                peer->deleteLater();
                if (m_onRefused) m_onRefused();
                continue;
            }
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
