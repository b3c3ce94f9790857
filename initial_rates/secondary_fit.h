// The secondary fit: a law of rates/secondary_laws.h fitted to the initial rates against the
// substrate they were measured at, each weighted by its standard error,
//
//   minimise RSS = sum w_i (v_i - P E_i g(S_i; theta))^2,   w_i = 1 / se_i^2,
//
// E_i the curve's enzyme concentration where kcat is fitted (1 otherwise). P enters linearly:
// for each theta it is the weighted least-squares P (variable projection, kept >= 0), so that
// only theta (on a log scale) is searched: from a grid, then by Levenberg-Marquardt
// (rates/small_least_squares.h) from its best points, within reach of the concentrations
// (1e-6 of the smallest to 1e6 times the largest; n of Hill within 0.05 .. 20). A constant the
// fit carries to that reach is at its limit (Km -> 0: every S saturates; Km -> infinity: the
// rate rises in proportion to S; Ksi -> infinity: no inhibition).
//
// The weights are relative: the standard errors are s^2 (J^T J)^-1 with s^2 = RSS / (n - k),
// and each constant's 95 % interval is its profile (statistics/profile_interval.h),
//
//   { c : RSS_p(c) <= RSS_min (1 + F(0.95; 1, n - k) / (n - k)) },
//
// RSS_p(c) minimised over the other constants with c held; the specificity P / Km (kcat/Km) is
// profiled as a constant of its own. A side the profile never closes within 1e6 times the
// value, or down to 0, is a one-sided bound (Km > X), both sides open is "not determined".
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "initial_rates/secondary_laws.h"
#include "statistics/information_criterion.h"
#include "statistics/model_fit.h"

struct RatePoint {
    double s;  // the substrate the rate was measured at
    double e;  // the enzyme's concentration where kcat is fitted, else 1
    double v;  // the rate
    double w;  // its weight, 1 / se^2 (or 1)
};

struct SecondaryFit {
    const SecondaryLaw* law = nullptr;
    bool kcat = false;
    bool made = false;  // a fit with an optimum (any point, some activity)
    std::string note;   // why not, or what limits it
    int n = 0, k = 0;
    double rss = 0.0;
    bool converged = false;
    std::vector<double> x;       // P, then the shape constants
    std::vector<bool> at_limit;  // per constant of x: carried to the reach of the search
    // Per constant: P, the shape constants, then the specificity where the law has one.
    std::vector<std::string> keys;    // "vmax" or "kcat", "km", ..., "vmax_km" or "kcat_km"
    std::vector<std::string> labels;  // "Vmax", "Km", ..., "Vmax/Km"
    std::vector<ConstantResult> constants;
    double aicc = std::numeric_limits<double>::quiet_NaN();

    double rate(double s, double e = 1.0) const;  // the fitted law
};

SecondaryFit fit_secondary(const SecondaryLaw& law, const std::vector<RatePoint>& points, bool kcat,
                           bool intervals = true);
