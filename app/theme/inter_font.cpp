#include "theme/inter_font.hpp"

#include "base/debug_log.hpp"
#include "theme/type_scale.hpp"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace tovra::app {
namespace {

// Where Debian's fonts-inter puts the faces; the package is a dependency of ours.
constexpr char kInterFolder[] = "/usr/share/fonts/opentype/inter";
// The weights of the type scale (400, 500, 600, 700); the others are never asked for.
constexpr const char* kFaces[] = {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                  "Inter-Bold.otf"};

bool loadInter() {
    const QString family = QString::fromLatin1(kFontFamily);
    if (QFontDatabase::hasFamily(family)) return true;
    const QDir folder(QString::fromLatin1(kInterFolder));
    for (const char* face : kFaces) {
        const QString path = folder.filePath(QString::fromLatin1(face));
        if (QFontDatabase::addApplicationFont(path) < 0)
            DebugLog::write(QStringLiteral("[theme] font not loaded: ") + path);
    }
    return QFontDatabase::hasFamily(family);
}

}  // namespace

bool ensureInterFont() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    static const bool known = loadInter();
    return known;
}

}  // namespace tovra::app
