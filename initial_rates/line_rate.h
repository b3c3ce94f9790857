// The initial rate as the slope of a straight line on the first points of a curve.
//
// The window is given (the points handed over), or found: the longest initial stretch a line
// follows. A stretch of m points is taken where both checks pass at the 5 % level:
//
//   curvature  the parabola through the m points has a quadratic term within
//              t(0.975; m - 3) of its standard errors of 0 (from 4 points);
//   runs       the signs of the line's residuals do not run in too few stretches
//              (Wald and Wolfowitz, statistics/residual_runs.h; from 6 points).
//
// m goes down from every point until both pass; where none does down to 3 points, the line is
// on the first 3 and says so. The checks detect a bend of the size of the noise, not the
// few per cent by which a line on a window of 10 % conversion falls below v0: that is why the
// slope is paired with the substrate at the window's centre (rates/initial_rate.h). Its time
// is exact where the curve is a parabola:
//
//   slope = dS/dt at t* = mean(t) + sum (t - mean)^3 / (2 sum (t - mean)^2).
#pragma once

#include <vector>

#include "initial_rates/initial_rate.h"

// t: times from point 0, rising; y: the substrate. `automatic`: find the window among the
// points; otherwise the line goes through all of them.
InitialRate line_rate(const std::vector<double>& t, const std::vector<double>& y, bool automatic);
