// The least-squares fit of a model's free constants, with what a scientist needs to trust it:
//
//   the optimum     Levenberg-Marquardt from each start given, the lowest RSS kept (from a
//                   wider spread of starts where none converged);
//   covariance      C = s^2 (J^T J)^-1, s^2 = RSS / (n - k), by blocks; constants the data do
//                   not determine (a rank-deficient J) are named and held;
//   95 % intervals  the profile interval of each constant of the law and each shared one,
//                   { c : RSS_p(c) <= RSS_min (1 + F(0.95; 1, n - k) / (n - k)) };
//                   a curve's own constants (S0, baseline) the linear one, c +- t(0.975; n - k) se;
//   bounds          a constant whose profile stays below that level up to a limit (Km -> 0, a
//                   divisor -> infinity, any constant -> its search's reach) is bounded on one
//                   side only: it has a bound, not a value with a standard error; the other
//                   constants' profiles leave such a constant free over its whole domain;
//   agreement       a standard error is given only beside a profile interval it agrees with
//                   (each side within SE_AGREEMENT of t se): a profile far from symmetric is
//                   quoted as the interval alone;
//   runs test       of the residuals' signs (statistics/residual_runs.h).
//
// k counts every constant fitted, those the fit carried to a bound or a limit too.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "statistics/blocked_least_squares.h"
#include "statistics/levenberg_marquardt.h"
#include "statistics/profile_interval.h"
#include "statistics/residual_runs.h"
#include "statistics/tolerances.h"

// What the data say of one constant.
enum class Estimate {
    VALUE,           // value +- standard error, both ends of the interval found
    BELOW,           // bounded from above only: c < high (95 %)
    ABOVE,           // bounded from below only: c > low (95 %)
    NOT_DETERMINED,  // neither side bounded, or no direction of the data moves it
    HELD,            // not fitted
};

// The name the outputs give it: "value", "below", "above", "not_determined", "held".
const char* estimate_name(Estimate e);

struct ConstantResult {
    Estimate estimate = Estimate::HELD;
    double value = 0.0;
    double standard_error;  // NaN unless VALUE
    double low, high;       // the 95 % interval's ends, NaN for a side not bounded
    ProfileInterval interval;
    bool linear_interval = false;  // c +- t se, not a profile
    // What the interval holds: "fit", and "calibration", "blank" where the conversion's
    // uncertainty was carried in (analysis/conversion_uncertainty.h); empty where the curves
    // had no conversion to carry.
    std::vector<std::string> includes;
};

struct ModelFit {
    bool made = false;  // false where no more points are compared than constants fitted
    std::vector<double> x;
    FreeConstants fitted;  // the constants asked to be fitted
    int n = 0, k = 0;
    double sum_of_squares = 0.0;
    bool converged = false;
    Covariance covariance;
    std::vector<ConstantResult> constants;  // per constant of the model
    // Per group: the maximal rate over the Michaelis constant (kcat / Km, or Vmax / Km), with
    // its standard error and its own profile interval; HELD where the law has none.
    std::vector<ConstantResult> specificity;
    ResidualRuns runs;
    LeastSquaresFit optimum;
    // The starts tried, and how many of them ended at the optimum (within STARTS_AGREE of its
    // sum of squares); where the groups were fitted apart, the fewest of any group.
    int starts_run = 0, starts_at_best = 0;
};

struct FitRequest {
    std::vector<std::vector<double>> starts;  // every constant of the model, each
    FreeConstants free;                       // empty: every constant
    bool intervals = true;                    // profile intervals (else standard errors only)
    int threads = 1;                          // the budget of threads (statistics/parallel.h)
    int interval_bits = EXACT_BITS;           // the profile intervals' ends resolved to these
};

ModelFit fit_model(const Model& model, const FitRequest& request);

// The fit's residuals, curve by curve, for the runs test and the pictures.
std::vector<CurveSigns> residual_signs(const Model& model, const Linearisation& at);
