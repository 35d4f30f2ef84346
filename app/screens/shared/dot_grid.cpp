/*
 * Lays out a staggered pattern of coloured dots for a given size and paints it. The layout is a
 * plain function, computed afresh in each paint from the item's current size, so no stored dots
 * can go stale.
 */
#include "screens/shared/dot_grid.hpp"

#include "screens/shared/brand_colors.hpp"

#include <QPainter>

#include <array>
#include <cmath>

namespace tovra::app {

std::vector<GridDot> dotGrid(double width, double height) {
    std::vector<GridDot> dots;
    // Both limits are exclusive, and a height of 6 or less gives no dots.
    for (double y = 6; y < height; y += 10) {
        const auto row = static_cast<int>(std::floor(y / 10));
        for (double x = row % 2 == 0 ? 0 : 5; x < width; x += 10) {
            const auto column = static_cast<int>(std::floor(x / 10));
            // At y = 16 the row is 1, so x = 5 (column 0) gets colour 1 and x = 15 (column 1)
            // colour 2.
            dots.push_back({QPointF(x, y), (row + column) % 3});
        }
    }
    return dots;
}

DotGrid::DotGrid(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // A size change repaints; nothing else does.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void DotGrid::paint(QPainter* painter) {
    const std::array<QColor, 3> colors = {brandColor(kViolet, 0.18), brandColor(kPurple, 0.18),
                                          brandColor(kPink, 0.18)};
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const auto& dot : dotGrid(width(), height())) {
        // Row and column are never negative, so the number stays within the three colours.
        painter->setBrush(colors[static_cast<std::size_t>(dot.color)]);
        painter->drawEllipse(dot.centre, 1.0, 1.0);
    }
}

}  // namespace tovra::app
