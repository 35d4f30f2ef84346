#include "l10n/app_language.hpp"

#include "settings/settings_controller.hpp"

#include <QRegularExpression>

namespace tovra::app {

QString currentLanguageCode(const QString& code) {
    if (code == QLatin1String("iw")) return QStringLiteral("he");
    if (code == QLatin1String("in")) return QStringLiteral("id");
    if (code == QLatin1String("ji")) return QStringLiteral("yi");
    return code;
}

QString systemUiLanguage(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty()) return appLanguageFor(QString());
    // A UI language is a BCP 47 tag ("tr-TR", "zh-Hant-TW"); POSIX names use '_' instead.
    const QString first = uiLanguages.front();
    const qsizetype end = first.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    const QString language = (end < 0 ? first : first.left(end)).toLower();
    return appLanguageFor(currentLanguageCode(language));
}

QString resolveUiLanguage(bool languageExplicit, const QString& language,
                          const QStringList& systemUiLanguages) {
    if (languageExplicit) return appLanguageFor(language);
    return systemUiLanguage(systemUiLanguages);
}

}  // namespace tovra::app
