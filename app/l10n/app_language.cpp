/*
 * Builds the language rows for the views and reduces a stored choice or the system's language list
 * to one UI language code. Both routes end in appLanguageFor: an explicit choice goes there as it
 * stands, while a system tag is first cut to its language part, lower-cased and mapped from old
 * codes. Nothing is kept between calls.
 */
#include "l10n/app_language.hpp"

#include <QVariantMap>

#include <initializer_list>

#include "settings/settings_controller.hpp"

#include <QRegularExpression>

namespace tovra::app {
namespace {

struct LanguageEntry {
    const char* code;
    const char* name;  // in the language itself, UTF-8
    const char* badge;
};

constexpr LanguageEntry kTurkish{"tr", "T\u00fcrk\u00e7e", "TR"};
constexpr LanguageEntry kRussian{"ru", "\u0420\u0443\u0441\u0441\u043a\u0438\u0439", "RU"};
constexpr LanguageEntry kEnglish{"en", "English", "EN"};

QVariantList listOf(std::initializer_list<LanguageEntry> entries) {
    QVariantList list;
    // The name holds non-ASCII letters and needs fromUtf8; code and badge are ASCII, so Latin-1 is
    // enough.
    for (const LanguageEntry& entry : entries)
        list.append(QVariantMap{{QStringLiteral("code"), QLatin1String(entry.code)},
                                {QStringLiteral("name"), QString::fromUtf8(entry.name)},
                                {QStringLiteral("badge"), QLatin1String(entry.badge)}});
    return list;
}

}  // namespace

QVariantList menuLanguages() {
    return listOf({kTurkish, kRussian, kEnglish});
}

QVariantList selectorLanguages() {
    return listOf({kTurkish, kEnglish, kRussian});
}

// The match is case-sensitive: "IW" would come back unchanged, which is why systemUiLanguage
// lower-cases first.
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
    // Cuts at the first separator: "tr_TR.UTF-8" has it at 2 and gives "tr"; a bare "tr" gives -1
    // and is used whole.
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
