/*
 * Turns a smoothing spline through the curve into an InitialRate: the slope, its standard error
 * and the substrate used so far are all read at the spline's steepest-fall time.
 */
#include "initial_rates/spline_rate.h"

#include <algorithm>
#include <cmath>

#include "initial_rates/smoothing_spline.h"

InitialRate spline_rate(const std::vector<double>& t, const std::vector<double>& y) {
    InitialRate rate;
    rate.method = RateMethod::SPLINE;
    const std::size_t n = std::min(t.size(), y.size());
    const SmoothingSpline spline(t, y);
    if (!spline.made()) {
        // Any failure with five or more points gets the second reason.
        rate.reason = n < 5 ? "fewer than 5 points" : "the points' times do not span a time";
        return rate;
    }
    const double steepest = spline.steepest_descent_time();
    rate.made = true;
    rate.reason = "the spline's steepest fall";
    rate.v0 = -spline.derivative(steepest);
    rate.sigma = spline.sigma();
    rate.dof = spline.degrees_of_freedom();
    rate.design = spline.derivative_design(steepest);
    rate.standard_error = rate.sigma * rate.design;
    rate.time = steepest;
    // From the spline at time 0, extrapolated where the first point comes later, down to t*.
    rate.consumed = spline.value(0.0) - spline.value(steepest);
    rate.from = t.front();
    rate.to = t[n - 1];
    rate.points = static_cast<int>(n);
    for (std::size_t i = 0; i < n; ++i)
        rate.fitted.push_back(spline.value(t[i]));
    return rate;
}
