/*
 * Hands QML calls to the free functions. The namespace must be spelled out: the bare name would
 * find the method itself and recurse.
 */
#include "screens/shared/motion_curves_singleton.hpp"

#include "screens/shared/motion_curves.hpp"

namespace tovra::app {

double MotionCurves::introOpacity(double a) const {
    return tovra::app::introOpacity(a);
}
double MotionCurves::introScale(double a) const {
    return tovra::app::introScale(a);
}
double MotionCurves::loadingDotOpacity(double t, int dot) const {
    return tovra::app::loadingDotOpacity(t, dot);
}

}  // namespace tovra::app
