#include "screens/shared/brand_ring.hpp"

#include "screens/shared/brand_colors.hpp"
#include "screens/shared/brand_ring_geometry.hpp"

#include <QConicalGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovra::app {

BrandRing::BrandRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void BrandRing::setProgress(double progress) {
    if (progress == m_progress) return;
    m_progress = progress;
    emit progressChanged();
    update();
}

void BrandRing::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    if (side <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The ring is laid out in a square centred in the item.
    painter->translate((width() - side) / 2.0, (height() - side) / 2.0);
    const auto g = brandRingGeometry(side, m_progress);
    const QRectF circle(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);

    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(brandColor(kViolet, 0.12), 1.0));
    painter->drawEllipse(circle);

    // QPainter counts angles counter-clockwise, the ring clockwise: the arc runs from -start by
    // -span. The conical gradient also grows counter-clockwise, so it starts at the arc's end
    // (purple) and fades to transparent violet at the arc's start.
    const double arcEnd = -(g.arcStartDegrees + g.arcSpanDegrees);
    QConicalGradient sweep(g.centre, arcEnd);
    const QColor head = brandColor(kPurple, 0.85);
    sweep.setColorAt(0.0, head);
    sweep.setColorAt(g.arcSpanDegrees / 360.0, brandColor(kViolet, 0.0));
    // The round cap beyond the arc's end lies just below 1.0: keep it the head's colour.
    sweep.setColorAt(1.0 - 3.0 / 360.0, head);
    sweep.setColorAt(1.0, head);
    QPen arcPen(QBrush(sweep), 2.4);
    arcPen.setCapStyle(Qt::RoundCap);
    painter->setPen(arcPen);
    painter->drawArc(circle, static_cast<int>(std::lround(-g.arcStartDegrees * 16.0)),
                     static_cast<int>(std::lround(-g.arcSpanDegrees * 16.0)));

    painter->setPen(Qt::NoPen);
    painter->setBrush(brandColor(kLavender, 0.9));
    for (const auto& dot : g.outerDots) painter->drawEllipse(dot, 2.6, 2.6);
    painter->setBrush(brandColor(kPurple, 0.7));
    painter->drawEllipse(g.innerDot, 2.0, 2.0);
}

}  // namespace tovra::app
