#pragma once

#include "theme/theme_palette.hpp"

#include <QColor>

namespace tovra::app {

// A brand colour (kViolet, kPurple, kLavender, kPink) at the given opacity, for the painted layers.
inline QColor brandColor(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

}  // namespace tovra::app
