/*
 * Builds the full set of text styles for one mode. Most styles are the same in both; headline
 * spacing, tab labels and the two body colours depend on the mode.
 */
#include "theme/type_scale.hpp"

namespace tovra::app {
namespace {

QFont style(int pixelSize, int weight, double letterSpacing = 0) {
    QFont font(QString::fromLatin1(kFontFamily));
    // Pixels, not points, so the font does not follow the screen's logical DPI.
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    // Absolute spacing is in pixels added between letters; -0.8 pulls them closer. Zero leaves the
    // font's default untouched.
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

}  // namespace

TypeScale typeScaleFor(ThemeMode mode) {
    const bool dark = mode == ThemeMode::Dark;
    TypeScale s;
    s.displayLarge = style(34, 700, -0.8);
    s.displayMedium = style(28, 700, -0.5);
    s.headlineLarge = style(24, 600, -0.3);
    s.headline = style(20, 600, dark ? -0.2 : 0);
    s.titleLarge = style(18, 600);
    s.title = style(16, 500);
    s.titleSmall = style(14, 600);
    s.bodyLarge = style(16, 400);
    s.body = style(14, 400);
    s.bodySmall = style(12, 400);
    s.label = style(14, 600);
    s.appBarTitle = style(17, 600);
    s.buttonText = style(15, 600, 0.3);
    s.textButtonText = style(14, 600);
    s.fieldText = style(15, 400);
    s.fieldLabel = style(13, 500);
    s.itemTitle = style(15, 600);
    s.detail = style(13, 400);
    s.smallLabel = style(11, 600);
    s.sectionHeader = style(12, 600, 1.0);
    s.planName = style(17, 700);
    // The dark theme sets smaller, spaced-out labels; the light one uses larger sizes without
    // extra spacing.
    s.tabLabel = dark ? style(11, 500, 0.4) : style(12, 500);
    s.tabLabelSelected = dark ? style(11, 600, 0.4) : style(14, 600);
    s.bodyColor = QColor::fromRgb(dark ? 0xFF98A1B2 : 0xFF64748B);
    s.bodySmallColor = QColor::fromRgb(dark ? 0xFF5C6576 : 0xFF94A3B8);
    return s;
}

}  // namespace tovra::app
