/*
 * Counts runs of residual signs curve by curve, skipping zero and NaN residuals, and sums runs,
 * sign counts, expected runs and variance over the curves with at least `fewest` residuals. The z
 * score and its lower-tail normal p follow only when the summed variance is positive. Each curve's
 * longest one-sign stretch is kept, longest first, with ties in curve order.
 */
#include "statistics/residual_runs.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>

namespace {

struct CurveRuns {
    int runs = 0, positive = 0, negative = 0;
    SignStretch longest{};
};

CurveRuns runs_of_curve(const CurveSigns& curve, int p) {
    CurveRuns c;
    // Sign 0 matches no residual, so the first counted residual always opens a run: signs + + - +
    // give 3 runs.
    SignStretch current{p, 0, 0, 0, 0};
    for (std::size_t k = 0; k < curve.residuals.size(); ++k) {
        const int i = curve.points[k];
        const double r = curve.residuals[k];
        if (!(r != 0.0) || std::isnan(r)) continue;
        const int sign = r > 0.0 ? 1 : -1;
        (sign > 0 ? c.positive : c.negative) += 1;
        if (sign != current.sign) {
            ++c.runs;
            current = {p, i, i, 0, sign};
        }
        current.last = i;
        current.length += 1;
        // Strict > keeps the earliest of equal-length stretches.
        if (current.length > c.longest.length) c.longest = current;
    }
    return c;
}

}  // namespace

ResidualRuns residual_runs(const std::vector<CurveSigns>& curves, int fewest) {
    ResidualRuns t;
    for (int p = 0; p < static_cast<int>(curves.size()); ++p) {
        // `fewest` counts residuals before zeros are passed over.
        if (static_cast<int>(curves[p].residuals.size()) < fewest) continue;
        const CurveRuns c = runs_of_curve(curves[p], p);
        const double np = c.positive, nm = c.negative, n = np + nm;
        t.runs += c.runs;
        t.positive += c.positive;
        t.negative += c.negative;
        if (n >= 2) {
            t.expected += 1.0 + 2.0 * np * nm / n;
            // For n+ = n- = 2 this adds 3 to expected and 2·4·(8 - 4)/(16·3) ≈ 0.667 to variance.
            t.variance += 2.0 * np * nm * (2.0 * np * nm - n) / (n * n * (n - 1.0));
        } else {
            t.expected += n;  // one residual is one run, for certain
        }
        if (c.longest.length > 0) t.longest.push_back(c.longest);
    }
    std::stable_sort(
        t.longest.begin(), t.longest.end(),
        [](const SignStretch& a, const SignStretch& b) { return a.length > b.length; });
    // Curves of one sign add no variance, so with only those, made stays false and z and p stay 0.
    if (!(t.variance > 0.0)) return t;
    t.made = true;
    t.z = (t.runs - t.expected) / std::sqrt(t.variance);
    t.p_value = boost::math::cdf(boost::math::normal(), t.z);
    return t;
}
