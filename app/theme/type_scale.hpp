#pragma once

#include "theme/theme_mode.hpp"

#include <QColor>
#include <QFont>

namespace tovra::app {

inline constexpr char kFontFamily[] = "Inter";

// The text styles every screen shares: family, pixel size, weight and letter spacing. Styles
// whose colour is "the text colour" take AppColors::textPrimary; the two body styles have
// colours of their own.
struct TypeScale {
    QFont displayLarge;    // 34, 700, -0.8
    QFont displayMedium;   // 28, 700, -0.5
    QFont headlineLarge;   // 24, 600, -0.3
    QFont headline;        // 20, 600, -0.2 in the dark theme
    QFont titleLarge;      // 18, 600
    QFont title;           // 16, 500
    QFont titleSmall;      // 14, 500
    QFont bodyLarge;       // 16, 400
    QFont body;            // 14, 400
    QFont bodySmall;       // 12, 400
    QFont label;           // 14, 600
    QFont appBarTitle;     // 17, 600
    QFont buttonText;      // 15, 600, 0.3: filled and outlined buttons
    QFont textButtonText;  // 14, 500
    QColor bodyColor;
    QColor bodySmallColor;
};

// Built afresh on each call: fonts are not kept in statics, which would outlive the application.
TypeScale typeScaleFor(ThemeMode mode);

}  // namespace tovra::app
