#pragma once

#include <QPointF>

#include <array>

namespace tovra::app {

// Where the parts of the brand mark's turning ring stand at progress `t` (0 to 1 over one turn)
// in a square of side `side`. Angles are in degrees in the screen's sense: 0 to the right, growing
// clockwise (y points down).
struct BrandRingGeometry {
    QPointF centre;
    double radius = 0;                 // 0.44 of the side
    double arcStartDegrees = 0;        // where the gradient arc begins
    double arcSpanDegrees = 99;        // how far it sweeps, clockwise
    std::array<QPointF, 3> outerDots;  // on the circle, 120 degrees apart, the first at the arc's start
    QPointF innerDot;                  // at 0.68 of the radius, turning the other way 1.4 times as fast
};

BrandRingGeometry brandRingGeometry(double side, double t);

}  // namespace tovra::app
