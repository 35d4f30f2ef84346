#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tovra::app {

// What one program per user needs of the system: who is at the other end of a local socket, and
// a folder that no other user can reach, so that nobody else can take the socket's name.

// The user this program runs as.
quint32 currentUserId();

// The user at the far end of a connected local (Unix-domain) socket, as the kernel recorded it
// when that end connected, or began to listen. None when the system cannot say.
std::optional<quint32> localPeerUserId(qintptr descriptor);

// Whether `path` is a folder of this user's own: a real folder (not a symbolic link), owned by
// this user, with no access for group or others. With `create`, a missing folder is made with
// mode 0700 first. Empty when it is; otherwise why not, in a few words.
QString privateFolderProblem(const QString& path, bool create);

}  // namespace tovra::app
