#include "theme/theme_mode.hpp"

namespace tovra::app {

ThemeMode themeModeFor(const QString& setting, DesktopSettings::ColorScheme systemScheme) {
    if (setting == QLatin1String("light")) return ThemeMode::Light;
    if (setting == QLatin1String("system"))
        return systemScheme == DesktopSettings::ColorScheme::Dark ? ThemeMode::Dark : ThemeMode::Light;
    return ThemeMode::Dark;
}

}  // namespace tovra::app
