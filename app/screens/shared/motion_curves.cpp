/*
 * Computes the animation values from progress alone; the only state is two easing curves built on
 * first use. The intro functions clamp, so progress outside their window holds the end value.
 */
#include "screens/shared/motion_curves.hpp"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovra::app {
namespace {

// `a` mapped onto the interval [begin, end] as 0 to 1, held at the ends.
double within(double a, double begin, double end) {
    return std::clamp((a - begin) / (end - begin), 0.0, 1.0);
}

// The standard ease-out curve, cubic-bezier(0, 0, 0.58, 1).
const QEasingCurve& easeOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

}  // namespace

double introFade(double a) {
    // At 0.8 this is 1 - 0.2 / 0.4, half faded.
    return 1.0 - std::clamp(a - 0.6, 0.0, 0.4) / 0.4;
}

double streakProgress(double a, int line) {
    return std::clamp(a * 1.35 - 0.09 * line, 0.0, 1.0);
}

double streakBottom(double p, double height) {
    return p * (80.0 + height) - 40.0;
}

double introOpacity(double a) {
    return easeOut().valueForProgress(within(a, 0.18, 0.8));
}

double introScale(double a) {
    static const QEasingCurve outCubic(QEasingCurve::OutCubic);
    return 0.82 + 0.18 * outCubic.valueForProgress(within(a, 0.18, 1.0));
}

double loadingDotOpacity(double t, int dot) {
    double phase = std::fmod(t + 0.18 * dot, 1.0);
    // fmod keeps the sign of its input, so a negative progress is moved back into 0 to 1.
    if (phase < 0) phase += 1.0;
    return (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase)) * 0.75 + 0.25;
}

}  // namespace tovra::app
