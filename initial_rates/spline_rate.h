// The initial rate as the largest slope of a smoothing spline through a curve's points
// (rates/smoothing_spline.h): v0 = -min f'(t), at the time t* where the substrate falls
// fastest, which is the first point for a curve that only slows down and later for one with a
// lag. Its standard error is the spline's at t*, given the smoothing: it leaves out the bias
// by which smoothing flattens a bend, and the choice of t*.
#pragma once

#include <vector>

#include "initial_rates/initial_rate.h"

// t: times from point 0, rising; y: the substrate.
InitialRate spline_rate(const std::vector<double>& t, const std::vector<double>& y);
