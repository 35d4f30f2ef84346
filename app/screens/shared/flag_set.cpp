#include "screens/shared/flag_set.hpp"

#include "screens/shared/iso_country_codes.hpp"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tovra::app {

QString flagFilePath(const QString& code, const QString& folder) {
    // Only ASCII letters can name a country; checking before upper-casing keeps letters such as
    // the dotless "ı" from turning into an "I".
    if (code.size() > 3) return {};
    for (const QChar c : code)
        if (c.unicode() > 0x7F) return {};
    const QByteArray ascii = code.toLatin1().toUpper();
    const auto alpha2 =
        isoAlpha2(std::string_view(ascii.constData(), static_cast<std::size_t>(ascii.size())));
    if (!alpha2) return {};
    const QString path = QDir(folder).filePath(
        QString::fromLatin1(alpha2->data(), static_cast<qsizetype>(alpha2->size())).toLower() +
        QStringLiteral(".svg"));
    return QFileInfo::exists(path) ? path : QString();
}

QString defaultFlagFolder() {
    const QString configured = qEnvironmentVariable("TOVRA_FLAG_DIR");
    return configured.isEmpty() ? QStringLiteral(TOVRA_FLAG_DIR) : configured;
}

FlagSet::FlagSet(QObject* parent) : QObject(parent), m_folder(defaultFlagFolder()) {}

QString FlagSet::imageFor(const QString& code) const {
    if (code.size() > 3) return {};  // no country code; not worth remembering
    if (const auto it = m_known.constFind(code); it != m_known.cend()) return *it;
    const QString path = flagFilePath(code, m_folder);
    const QString url = path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
    m_known.insert(code, url);
    return url;
}

}  // namespace tovra::app
