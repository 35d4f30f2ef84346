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
    // Sizes of the screens' own parts that the table above has no style for, named by use.
    QFont fieldText;         // 15, 400: what is typed in a text field
    QFont fieldLabel;        // 13, 500: a text field's label
    QFont itemTitle;         // 15, 600: the title of a list row or a card
    QFont detail;            // 13, 400: second lines of cards, banners and menus
    QFont smallLabel;        // 11, 600: the small labels under figures and on badges
    QFont sectionHeader;     // 12, 600, 1.0: a section's title in capitals
    QFont planName;          // 17, 700: the plan's name on its card
    QFont tabLabel;          // tab bar label: 11, 500, 0.4 dark; 12, 500 light (the standard style)
    QFont tabLabelSelected;  // the selected tab's: 11, 600, 0.4 dark; 14, 600 light
    QColor bodyColor;
    QColor bodySmallColor;
};

// Built afresh on each call: fonts are not kept in statics, which would outlive the application.
TypeScale typeScaleFor(ThemeMode mode);

}  // namespace tovra::app
