// The initial rate by the logarithmic approximation of Lu and Fei (2003): the substrate is
// fitted with
//
//   S(t) = a - v0 ln(1 + b t) / b       (a straight line where b = 0),
//
// whose slope v0 / (1 + b t) falls as Michaelis-Menten's does, so that v0 is the rate at time 0
// (point 0) extrapolated with the curve's own bend. For a first-order curve, b is the rate
// constant and the form is exact to second order in it.
//
// b is kept to the bends Michaelis-Menten can make: 0 (zero order, a straight line) up to the
// first order's, where the rate falls as fast as the substrate, 1 + b T <= S0 / S(T) over a
// stretch to T. Unbounded, a bend the noise suggests would carry v0 far out (on a curve that
// used a tenth of S0 at a signal-to-noise of a few, v0 came out 80 % high on average); a lag,
// which the law does not make, is the spline's to measure.
//
// a and v0 enter linearly: for each b they are a straight-line least-squares fit, and b is
// found by a grid on ln(1 + b T) refined by Brent's method (Boost.Math). The standard error of
// v0 is from the Jacobian of all three, (J^T J)^-1 s^2, s^2 = RSS / (m - 3).
//
// Without a window given, the form takes the longest initial stretch whose residuals do not
// run in stretches (the runs test at 5 %), as the line does, since over a whole curve to
// completion it no longer follows Michaelis-Menten.
#pragma once

#include <vector>

#include "initial_rates/initial_rate.h"

// t: times from point 0, rising; y: the substrate; s0 its initial concentration.
InitialRate log_rate(const std::vector<double>& t, const std::vector<double>& y, double s0,
                     bool automatic);

// ln(1 + b t) / b and its derivative by b, t where b = 0.
double log_form(double b, double t);
double log_form_slope_by_b(double b, double t);
