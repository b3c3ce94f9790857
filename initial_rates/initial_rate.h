// A curve's initial rate v0 = -dS/dt by one of three methods, with its standard error:
//
//   line    the slope of a straight line on a window of the first points;
//   log     the logarithmic approximation of Lu and Fei (2003), v0 at time 0;
//   spline  the largest slope of a smoothing spline through every point.
//
// Every method's standard error is its residual standard deviation s times a factor of the
// design alone (the points' times, the window, the smoothing): se = s d. The plate's noise
// pooled over its curves, s_pooled, gives each curve the standard error s_pooled d too, which
// the secondary fit weights by (rates/rates_analysis.h says when).
//
// A rate belongs to a moment of the curve: a line's slope is the mean rate over its window,
// the rate at the window's centre where the curve bends as a parabola; the spline's largest
// slope lies where it lies; only the logarithmic form extrapolates to time 0. `consumed` is the
// substrate used up by then, by the method's own fit, so that the rate can be paired with the
// substrate it was measured at, S0 - consumed.
#pragma once

#include <string>
#include <vector>

enum class RateMethod { LINE, LOG, SPLINE };
constexpr int RATE_METHODS = 3;

const char* method_name(RateMethod method);  // "line", "log", "spline"

struct InitialRate {
    RateMethod method = RateMethod::LINE;
    bool made = false;
    std::string reason;  // why not made, or what limits it (for people)
    double v0 = 0.0;     // -dS/dt, in concentration per time
    double standard_error = 0.0;
    double sigma = 0.0;     // the residual standard deviation of the method's fit
    double dof = 0.0;       // its degrees of freedom (the spline's: n - trace of its hat matrix)
    double design = 0.0;    // se / sigma
    double time = 0.0;      // when the rate holds, from point 0
    double consumed = 0.0;  // substrate used up by `time`
    double from = 0.0, to = 0.0;  // the first and last time fitted, from point 0
    int points = 0;               // points fitted
    std::vector<double> fitted;   // the method's curve at the points fitted, for the pictures
};

// The noise pooled over curves: sqrt(sum of RSS / sum of degrees of freedom) over the rates
// made with at least one degree of freedom; NaN where there are none.
double pooled_sigma(const std::vector<const InitialRate*>& rates);
