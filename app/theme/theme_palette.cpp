/*
 * Builds the dark and the light palette and hands out references to them. Both are filled role by
 * role from literal colours and the shared brand violet, then kept for the life of the process, so
 * callers may hold on to the address.
 */
#include "theme/theme_palette.hpp"

namespace tovra::app {
namespace {

// QColor::fromRgb(QRgb) ignores the alpha byte, so the result is opaque whatever the leading two
// digits say.
QColor rgb(QRgb value) {
    return QColor::fromRgb(value);
}

QColor withOpacity(QRgb value, double opacity) {
    QColor c = QColor::fromRgb(value);
    // The alpha has to be set separately, because fromRgb() has already made the colour opaque.
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

ThemePalette makeDark() {
    // A role that is not assigned stays an invalid QColor, so a new member of ThemePalette needs a
    // line both here and in makeLight().
    ThemePalette p;
    // The order is that of AppColors: surface, surfaceRaised, border, textPrimary, textSecondary,
    // textMuted. All six have the same type, so a swap would compile unnoticed.
    p.colors = AppColors{rgb(0xFF12161F), rgb(0xFF171C27), rgb(0xFF242B39),
                         rgb(0xFFECEFF5), rgb(0xFF98A1B2), rgb(0xFF5C6576)};
    p.background = rgb(0xFF0A0D14);
    p.accent = rgb(kViolet);
    p.onAccent = rgb(0xFFFFFFFF);
    p.textButton = rgb(0xFFA78BFA);
    p.secondary = rgb(0xFFA78BFA);
    p.tertiary = rgb(0xFFA855F7);
    p.error = rgb(0xFFF0616D);
    p.warning = rgb(0xFFF5A524);
    p.success = rgb(0xFF34D39A);
    p.scrim = rgb(0xFF000000);
    p.inputFill = rgb(0xFF12161F);
    p.inputLabel = rgb(0xFF98A1B2);
    p.hint = rgb(0xFF5C6576);
    p.fieldIcon = rgb(0xFF5C6576);
    p.switchOffThumb = rgb(0xFF5C6576);
    p.switchOffTrack = rgb(0xFF242B39);
    p.switchOnThumb = rgb(kViolet);
    p.switchOnTrack = withOpacity(kViolet, 0.28);
    p.snackBackground = rgb(0xFF171C27);
    p.snackText = rgb(0xFFECEFF5);
    p.tabBarBackground = rgb(0xFF0A0D14);
    p.tabSelected = rgb(kViolet);
    p.tabOther = rgb(0xFF5C6576);
    return p;
}

ThemePalette makeLight() {
    ThemePalette p;
    p.colors = AppColors{rgb(0xFFFFFFFF), rgb(0xFFF1F3F8), rgb(0xFFE2E6EF),
                         rgb(0xFF0A0D14), rgb(0xFF5A6473), rgb(0xFF8A93A3)};
    p.background = rgb(0xFFF6F7FB);
    p.accent = rgb(kViolet);
    p.onAccent = rgb(0xFFFFFFFF);
    p.textButton = rgb(kViolet);
    p.secondary = rgb(0xFF7C3AED);
    p.tertiary = rgb(0xFFA855F7);
    p.error = rgb(0xFFF0616D);
    p.warning = rgb(0xFFF5A524);
    p.success = rgb(0xFF34D39A);
    p.scrim = rgb(0xFF000000);
    p.inputFill = rgb(0xFFF1F3F8);
    p.inputLabel = rgb(0xFF5A6473);
    p.hint = rgb(0xFF94A3B8);
    p.fieldIcon = rgb(0xFF8A93A3);
    p.switchOffThumb = rgb(0xFFFFFFFF);
    p.switchOffTrack = rgb(0xFFD8DCE6);
    p.switchOnThumb = rgb(kViolet);
    p.switchOnTrack = withOpacity(kViolet, 0.35);
    p.snackBackground = rgb(0xFF1B2130);
    p.snackText = rgb(0xFFFFFFFF);
    p.tabBarBackground = rgb(0xFFFFFFFF);
    p.tabSelected = rgb(kViolet);
    p.tabOther = rgb(0xFF94A3B8);
    return p;
}

}  // namespace

const ThemePalette& paletteFor(ThemeMode mode) {
    // Both palettes are built on the first call, whichever mode it asks for; initialisation of
    // local statics is thread-safe.
    static const ThemePalette dark = makeDark();
    static const ThemePalette light = makeLight();
    return mode == ThemeMode::Light ? light : dark;
}

}  // namespace tovra::app
