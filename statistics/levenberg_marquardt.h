// Levenberg-Marquardt on the free constants of a model, with Marquardt's scaling:
//
//   (J^T J + lambda D^2) d = J^T r,   D = diag |J_j|,   x <- x + d  where RSS falls,
//
// J the model's analytic Jacobian (model/curve_residuals.h), the step solved by blocks
// (statistics/blocked_least_squares.h). A step that lowers RSS is taken and lambda shrinks by
// as much as the step bore out the linear model (Nielsen's rule); one that does not is tried
// again with lambda grown, which turns it towards the gradient and shortens it.
//
// Bounds: a constant that may reach its lower bound (Km, Vmax, t0 >= 0) stops there, and while
// the step would carry it below, the others move without it; one whose bound is open (S0, a
// divisor, a factor > 0) goes at most most of the way to it. A divisor carried past RUN_OFF
// times the largest initial concentration is tried at infinity, the law's limit, and held there
// where that fits as well. The fit ends where the undamped step promises less than
// RSS_CONVERGED of RSS (statistics/tolerances.h), or, where the curves come from an integrator
// (Law::relative_error, a mechanism), less than the change its error can make in RSS.
#pragma once

#include <vector>

#include "model/model.h"
#include "statistics/linearisation.h"

struct LeastSquaresFit {
    std::vector<double> x;  // every constant of the model
    Linearisation at;       // at x, with the Jacobian of the free constants
    bool converged = false;
    int iterations = 0;
    std::vector<int> at_bound;  // free constants that ended on their (closed) lower bound
    std::vector<int> at_limit;  // divisors taken to infinity
    // The constants still free at the end: `free` less those at a bound or a limit.
    FreeConstants free;
};

// From x (every constant; the held ones keep their values).
LeastSquaresFit levenberg_marquardt(const Model& model, std::vector<double> x,
                                    const FreeConstants& free);
