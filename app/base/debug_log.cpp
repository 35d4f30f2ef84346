/*
 * Sends each line to standard error, then appends it to the log file if a path is set. One mutex
 * covers both outputs and the path, so lines from different threads do not mix. Failure to open
 * the file is silent.
 */
#include "base/debug_log.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>

namespace tovra::app {
namespace {

QMutex& logMutex() {
    static QMutex m;
    return m;
}
// Callers must already hold logMutex(), which is not recursive. The default is worked out once, on
// first use.
QString& path() {
    static QString p = DebugLog::defaultFilePath();
    return p;
}

}  // namespace

QString DebugLog::defaultFilePath() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/TovraVPN/debug.log");
}

void DebugLog::setFilePath(const QString& p) {
    QMutexLocker lock(&logMutex());
    path() = p;
}

QString DebugLog::filePath() {
    QMutexLocker lock(&logMutex());
    return path();
}

void DebugLog::write(const QString& line) {
    QMutexLocker lock(&logMutex());
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    if (path().isEmpty()) return;
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // Opened anew for each line, so a changed path or a deleted file is handled by the next write.
    QFile file(path());
    if (file.open(QIODevice::Append | QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(bytes);
    }
}

}  // namespace tovra::app
