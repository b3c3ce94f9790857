// Whether a progress-curve fit can determine Km from one curve: Michaelis-Menten's exact curve
// (model/michaelis_menten_curve.h) fitted to the curve alone,
//
//   y(t) = b + S(t; Km, Vmax, S0),   S0 the nominal one, b an offset of the reads,
//
// Km and Vmax on a log scale (Km within 1e-4 .. 1e4 times S0), by Levenberg-Marquardt from the
// best of a few starts (Km from 0.01 to 100 times S0, Vmax from the first points' slope). Km
// is determined where the fit leaves it inside that reach with a relative standard error,
// se(ln Km) = s sqrt((J^T J)^-1), of at most DETERMINED_LOG_SE: its 95 % interval then lies
// within about a factor of 2.7 either side. Below 5 points (two degrees of freedom) it never is.
#pragma once

#include <limits>
#include <vector>

// se(ln Km) up to which a curve determines Km.
constexpr double DETERMINED_LOG_SE = 0.5;

struct ProgressFit {
    bool made = false;
    double km = std::numeric_limits<double>::quiet_NaN();
    double vmax = std::numeric_limits<double>::quiet_NaN();
    double offset = 0.0;
    double km_log_se = std::numeric_limits<double>::quiet_NaN();  // se(ln Km)
    bool km_at_limit = false;  // carried to the reach: Km -> 0 or the rate in proportion to S
    bool determined = false;
    double rss = 0.0;
};

// t: times from point 0, rising; y: the substrate as written; s0 the nominal S0 (> 0).
ProgressFit progress_fit(const std::vector<double>& t, const std::vector<double>& y, double s0);
