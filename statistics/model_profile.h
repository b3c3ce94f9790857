// The profile sum of squares of one constant j of a fitted model:
//
//   RSS_p(c) = min over the other free constants of RSS, with constant j held at c,
//
// each minimum found by Levenberg-Marquardt (statistics/levenberg_marquardt.h) as tightly as
// the fit itself, from the point of the profile found nearest to c (at first the optimum,
// moved along the regression of the others on c that the covariance gives: x_m + C_mj / C_jj
// (c - c_j)). Every nuisance constant of the model is thus profiled out of the interval.
//
// Where the optimum lies on a limit of c (Km at 0: zero-order curves; a divisor at infinity),
// the data bound c on one side only. The bound is where the profile first reaches the level,
// searched outwards from the limit (for a divisor, on its reciprocal from 0).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "model/model.h"
#include "statistics/blocked_least_squares.h"
#include "statistics/levenberg_marquardt.h"

class ModelProfile {
  public:
    // `optimum`: the fit's constants; `free`: those it fitted (the profile holds j besides);
    // `slopes`: C_mj / C_jj per constant (0 where unknown).
    ModelProfile(const Model& model, std::vector<double> optimum, FreeConstants free,
                 std::vector<double> slopes, int j);

    double operator()(double c);  // RSS_p(c); NaN where no value is defined there

  private:
    std::vector<double> start_for(double c) const;

    const Model& model_;
    FreeConstants free_;  // without j
    int j_;
    std::vector<double> optimum_;
    std::vector<double> slope_;  // C_mj / C_jj per constant, 0 where unknown
    std::vector<std::pair<double, std::vector<double>>> found_;
};

// The first c > limit where f(c) reaches the level, f(limit) = at_limit below it: tried at
// `first`, then WALK times further each time, up to `last`, then resolved to EXACT_BITS bits;
// NaN where f stays below the level up to `last`.
double first_crossing(const std::function<double(double)>& f, double level, double limit,
                      double at_limit, double first, double last);

// C_mj / C_jj of every constant m, 0 where the covariance gives none.
std::vector<double> regression_slopes(const Covariance& covariance, int size, int j);
