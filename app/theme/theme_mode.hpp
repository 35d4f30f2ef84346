#pragma once

#include "platform/desktop_settings.hpp"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tovra::app {

enum class ThemeMode { Dark, Light };

// The theme for the stored setting: "light" is light; "system" follows the desktop (dark when it
// prefers dark; light when it prefers light or states no preference, which is the desktop's own
// default look); every other value, however it got into the store, is dark.
ThemeMode themeModeFor(const QString& setting, DesktopSettings::ColorScheme systemScheme);

// The theme settings the views offer, in their order (dark, light, system): each {value,
// iconName, label}, the label in English for qsTranslate("SettingsScreen", label).
QVariantList themeChoices();

}  // namespace tovra::app
