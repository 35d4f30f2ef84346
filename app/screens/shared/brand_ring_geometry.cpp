/*
 * Computes where the ring's arc and dots stand for one progress value, without drawing or keeping
 * state.
 */
#include "screens/shared/brand_ring_geometry.hpp"

#include <cmath>
#include <numbers>

namespace tovra::app {
namespace {

QPointF onCircle(QPointF centre, double radius, double radians) {
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

}  // namespace

BrandRingGeometry brandRingGeometry(double side, double t) {
    constexpr double kTurn = 2.0 * std::numbers::pi;
    BrandRingGeometry g;
    g.centre = QPointF(side / 2.0, side / 2.0);
    g.radius = 0.44 * side;
    const double lead = kTurn * t;
    // The remainder brings a full turn, t = 1, back to 0 degrees.
    g.arcStartDegrees = std::fmod(360.0 * t, 360.0);
    g.arcSpanDegrees = 0.55 * 180.0;
    // At t = 0.25 the dots stand at 90, 210 and 330 degrees.
    for (std::size_t i = 0; i < g.outerDots.size(); ++i)
        g.outerDots[i] = onCircle(g.centre, g.radius, lead + kTurn * static_cast<double>(i) / 3.0);
    // Subtracting the lead reverses the turn: t = 0.25 gives 45 - 126 = -81 degrees.
    g.innerDot = onCircle(g.centre, 0.68 * g.radius, std::numbers::pi / 4.0 - 1.4 * lead);
    return g;
}

}  // namespace tovra::app
