#pragma once

#include "theme/app_colors.hpp"
#include "theme/theme_mode.hpp"

#include <QColor>

namespace tovra::app {

// Every colour of one theme beyond the brand colours, which both themes share.
struct ThemePalette {
    AppColors colors;
    QColor background;  // page background
    QColor accent;      // filled buttons, switches when on, focused input border, selected tab, links
    QColor onAccent;    // text on the accent
    QColor textButton;
    QColor secondary;  // secondary accent of the colour scheme
    QColor tertiary;
    QColor error;    // error borders, destructive entries
    QColor warning;  // a figure close to its limit
    QColor success;  // an active plan
    QColor scrim;    // the veil under a modal dialog (given its opacity where it is used)
    QColor inputFill;
    QColor inputLabel;
    QColor hint;
    QColor fieldIcon;
    QColor switchOffThumb;
    QColor switchOffTrack;
    QColor switchOnThumb;
    QColor switchOnTrack;
    QColor snackBackground;
    QColor snackText;
    QColor tabBarBackground;
    QColor tabSelected;
    QColor tabOther;
};

const ThemePalette& paletteFor(ThemeMode mode);

// Brand colours, the same in both themes.
inline constexpr QRgb kViolet = 0xFF8B5CF6;
inline constexpr QRgb kPurple = 0xFFA855F7;
inline constexpr QRgb kLavender = 0xFFA78BFA;
inline constexpr QRgb kPink = 0xFFEC4899;

// The app bar's light brand gradient and the colour of the actions drawn on it, in both themes.
inline constexpr QRgb kAppBarStart = 0xFFF1EAFB;
inline constexpr QRgb kAppBarMiddle = 0xFFF4ECF8;
inline constexpr QRgb kAppBarEnd = 0xFFF9EDF3;
inline constexpr QRgb kAppBarForeground = 0xFF0A0D14;

}  // namespace tovra::app
