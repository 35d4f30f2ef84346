/*
 * Reads user ids from the kernel and judges whether a folder belongs to this user alone, handing
 * failures back as an empty optional or a short reason.
 */
#include "platform/local_peer.hpp"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovra::app {

quint32 currentUserId() {
    return static_cast<quint32>(::getuid());
}

std::optional<quint32> localPeerUserId(qintptr descriptor) {
    if (descriptor < 0) return std::nullopt;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // An answer of another size is not a whole ucred, so its uid is not used.
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials) {
        return std::nullopt;
    }
    return static_cast<quint32>(credentials.uid);
}

QString privateFolderProblem(const QString& path, bool create) {
    const QByteArray native = QFile::encodeName(path);
    // A name that already exists is no failure here: EEXIST falls through to the checks below,
    // which judge whatever holds it.
    if (create && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot make it: ") + QString::fromLocal8Bit(std::strerror(errno));
    struct stat info {};
    // lstat: a link is refused, wherever it points.
    if (::lstat(native.constData(), &info) != 0)
        return QStringLiteral("cannot look at it: ") + QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode)) return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("it is not a folder");
    if (info.st_uid != ::getuid()) return QStringLiteral("it belongs to user %1").arg(info.st_uid);
    // One bit for group or others is enough to refuse: 0750 & 077 leaves 050, and the text then
    // reports mode 0750.
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("others may use it (mode %1)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

}  // namespace tovra::app
