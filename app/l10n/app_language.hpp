#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace tovra::app {

// The UI languages, in the order of the supported locales. English is the source language of
// every text; Turkish and Russian are translations.
inline constexpr const char* kUiLanguages[] = {"en", "ru", "tr"};

// The language menu's rows, in its order (Turkish, Russian, English): each {code, name, badge},
// the name in its own language, the badge as the menu's button shows it ("TR").
QVariantList menuLanguages();
// The settings' language selector, in its order (TR, EN, RU): the same entries.
QVariantList selectorLanguages();

// The current form of an old ISO 639 code ("iw" → "he", "in" → "id", "ji" → "yi"); any other
// code as given.
QString currentLanguageCode(const QString& code);

// The UI language of the system: the language part of its first UI language ("tr-TR" → "tr"),
// old codes brought up to date, then "tr", "ru" and "en" stay and everything else is "en".
QString systemUiLanguage(const QStringList& uiLanguages);

// The UI language: the user's explicit choice when there is one, otherwise the system's.
QString resolveUiLanguage(bool languageExplicit, const QString& language,
                          const QStringList& systemUiLanguages);

}  // namespace tovra::app
