#pragma once

namespace tovra::app {

// The splash intro and the loading dots as functions of their animation's progress, so that the
// views only bind to them. `a` is the intro's raw progress (0 to 1 over 1300 ms, linear); `t` is
// the loading dots' progress (0 to 1 every 1200 ms).

// The fade of the splash background: 1 until 60 % of the intro, then down to 0 at its end.
double introFade(double a);

// How far the streak on guide line `line` (0 to 4, left to right) has fallen, 0 to 1; each line
// starts a little later than the one to its left.
double streakProgress(double a, int line);

// The y of a streak's lower end for its progress `p` on a layer `height` high: from 40 above the
// top edge to 40 below the bottom edge.
double streakBottom(double p, double height);

// The splash logo's and dots' opacity: 0 before 18 % of the intro, then an ease-out rise to 1 at
// 80 %.
double introOpacity(double a);

// The splash logo's scale: 0.82 before 18 % of the intro, then an ease-out-cubic growth to 1 at its
// end.
double introScale(double a);

// The opacity of loading dot `dot` (0, 1, 2): a cosine pulse between 0.25 and 1, each dot 0.18 of a
// period behind the previous one.
double loadingDotOpacity(double t, int dot);

}  // namespace tovra::app
