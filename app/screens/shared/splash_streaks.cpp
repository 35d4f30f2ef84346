/*
 * Turns one progress value into a picture: setProgress stores it and schedules a repaint, and
 * paint works out positions and opacity from it afresh, so no other animation state is kept
 * between frames.
 */
#include "screens/shared/splash_streaks.hpp"

#include "screens/shared/brand_colors.hpp"
#include "screens/shared/motion_curves.hpp"

#include <QLinearGradient>
#include <QPainter>

namespace tovra::app {

namespace {
constexpr int kLines = 5;
constexpr double kStreakLength = 46;
}  // namespace

SplashStreaks::SplashStreaks(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void SplashStreaks::setProgress(double progress) {
    if (progress == m_progress) return;
    // Taken before the assignment, because the old value tells whether something is still on
    // screen that has to be cleared.
    const bool wasVisible = introFade(m_progress) > 0;
    m_progress = progress;
    emit progressChanged();
    // After the fade-out every frame would be empty: repaint once to clear, then stay still.
    if (wasVisible || introFade(m_progress) > 0) update();
}

void SplashStreaks::paint(QPainter* painter) {
    const double fade = introFade(m_progress);
    if (fade <= 0) return;
    const double w = width();
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing);

    QLinearGradient guide(0, 0, 0, h);
    guide.setColorAt(0.0, brandColor(kViolet, 0));
    guide.setColorAt(0.5, brandColor(kViolet, 0.06 * fade));
    guide.setColorAt(1.0, brandColor(kViolet, 0));

    for (int line = 0; line < kLines; ++line) {
        // Centres each line in its fifth of the width: at w = 500 the lines stand at x = 50, 150,
        // 250, 350 and 450.
        const double x = (line + 0.5) * w / kLines;
        painter->fillRect(QRectF(x - 0.5, 0, 1, h), guide);

        const double bottom = streakBottom(streakProgress(m_progress, line), h);
        const QPointF top(x, bottom - kStreakLength);
        const QPointF end(x, bottom);
        // The gradient has the same end points as the line, so the tail is transparent and the
        // colour is strongest at the falling end.
        QLinearGradient streak(top, end);
        streak.setColorAt(0.0, brandColor(kViolet, 0));
        streak.setColorAt(1.0, brandColor(kPurple, 0.85 * fade));
        QPen pen(QBrush(streak), 2.0);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        painter->drawLine(top, end);
    }
}

}  // namespace tovra::app
