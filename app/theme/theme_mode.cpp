/*
 * Resolves a stored theme setting and the desktop's scheme to one of the two modes, and lists the
 * settings that views can offer.
 */
#include "theme/theme_mode.hpp"

#include <QCoreApplication>
#include <QVariantMap>

namespace tovra::app {

ThemeMode themeModeFor(const QString& setting, DesktopSettings::ColorScheme systemScheme) {
    // The match is exact, so "Light" with a capital falls through to dark.
    if (setting == QLatin1String("light")) return ThemeMode::Light;
    if (setting == QLatin1String("system"))
        return systemScheme == DesktopSettings::ColorScheme::Dark ? ThemeMode::Dark : ThemeMode::Light;
    return ThemeMode::Dark;
}

QVariantList themeChoices() {
    struct Choice {
        const char* value;
        const char* iconName;  // Material Symbols name
        const char* label;
    };
    // Each value has to be a string that themeModeFor() resolves as intended; "dark" gets there
    // through its final return. QT_TRANSLATE_NOOP only marks the label for extraction and leaves
    // it untranslated.
    static constexpr Choice kChoices[] = {
        {"dark", "dark_mode", QT_TRANSLATE_NOOP("SettingsScreen", "Dark")},
        {"light", "light_mode", QT_TRANSLATE_NOOP("SettingsScreen", "Light")},
        {"system", "brightness_auto", QT_TRANSLATE_NOOP("SettingsScreen", "System")},
    };
    QVariantList list;
    for (const Choice& choice : kChoices)
        list.append(QVariantMap{{QStringLiteral("value"), QLatin1String(choice.value)},
                                {QStringLiteral("iconName"), QLatin1String(choice.iconName)},
                                {QStringLiteral("label"), QLatin1String(choice.label)}});
    return list;
}

}  // namespace tovra::app
