/*
 * Rough constants from each curve's first points. initial_rate fits a least-squares line through
 * up to four leading points and turns its slope into a rate of substrate consumption.
 * initial_rate_estimates gathers those rates by group and fits S0 / v0 against S0 for Km and the
 * maximal rate. rate_for_km holds Km fixed and fits only the rate, through the origin. Both group
 * functions divide v0 by [E] where the model fits kcat, so their rate is then kcat rather than
 * Vmax.
 */
#include "analysis/initial_rates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Compared points of a curve whose straight line gives its initial rate.
constexpr std::size_t FIRST_POINTS = 4;

// v0 per unit of the maximal rate's parameter: v0 itself, or v0 / [E] where kcat is fitted.
double scaled_rate(const Model& m, const ModelCurve& c) {
    const double v0 = initial_rate(c);
    if (!m.options.kcat) return v0;
    // A curve with no positive enzyme concentration gives NaN, which both callers skip.
    return c.enzyme > 0.0 ? v0 / c.enzyme : NaN;
}

}  // namespace

double initial_rate(const ModelCurve& c) {
    // A curve shorter than four points uses all it has; with one point or none there is no line.
    const std::size_t n = std::min(FIRST_POINTS, c.t.size());
    if (n < 2) return NaN;
    double mean_t = 0.0, mean_y = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mean_t += c.t[i] / n;
        mean_y += c.y[i] / n;
    }
    double stt = 0.0, sty = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        stt += (c.t[i] - mean_t) * (c.t[i] - mean_t);
        sty += (c.t[i] - mean_t) * (c.y[i] - mean_y);
    }
    // Equal first times leave stt at 0; the negated test also catches NaN times.
    if (!(stt > 0.0)) return NaN;
    const double slope = sty / stt;
    // The substrate falls; a product rises by n per substrate consumed.
    const double v0 = c.observed == Observed::SUBSTRATE ? -slope : slope / c.stoichiometry;
    // A rate that is zero, negative (the signal moving the wrong way) or infinite counts as none.
    // For example, a product with stoichiometry 2 rising at slope 0.4 gives v0 0.2.
    return v0 > 0.0 && std::isfinite(v0) ? v0 : NaN;
}

std::vector<RateEstimate> initial_rate_estimates(const Model& m) {
    const int groups = static_cast<int>(m.groups.size());
    std::vector<std::vector<double>> s0(groups), v0(groups);
    for (const ModelCurve& c : m.curves) {
        const double v = scaled_rate(m, c);
        // A curve without a rate or a positive S0 drops out of its group's line.
        if (std::isnan(v) || !(c.s0 > 0.0)) continue;
        s0[c.group].push_back(c.s0);
        v0[c.group].push_back(v);
    }
    std::vector<RateEstimate> estimates(groups);
    for (int g = 0; g < groups; ++g) {
        const std::size_t n = s0[g].size();
        // A line needs two curves; a group with fewer keeps made false and zero constants.
        if (n < 2) continue;
        double mean_x = 0.0, mean_y = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            mean_x += s0[g][i] / n;
            mean_y += s0[g][i] / v0[g][i] / n;
        }
        double sxx = 0.0, sxy = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            sxx += (s0[g][i] - mean_x) * (s0[g][i] - mean_x);
            sxy += (s0[g][i] - mean_x) * (s0[g][i] / v0[g][i] - mean_y);
        }
        if (!(sxx > 0.0)) continue;
        const double slope = sxy / sxx, intercept = mean_y - slope * mean_x;
        // A slope or intercept at or below 0 would give a negative or infinite Km or rate. For
        // example, slope 0.5 and intercept 1 give Km 2 and rate 2.
        if (!(slope > 0.0) || !(intercept > 0.0)) continue;
        estimates[g] = {true, intercept / slope, 1.0 / slope};
    }
    return estimates;
}

double rate_for_km(const Model& m, int group, double km) {
    double sxy = 0.0, sxx = 0.0;
    // Only the group's own curves are visited, listed in group_curves.
    for (int k : m.group_curves[group]) {
        const ModelCurve& c = m.curves[k];
        if (!(c.s0 > 0.0)) continue;
        const double v = scaled_rate(m, c);
        if (std::isnan(v)) continue;
        // x is the Michaelis-Menten fraction of the maximal rate at this S0; minimising the sum of
        // (v - rate x)^2 gives rate = sum xv / sum x^2. With no usable curve sxx stays 0 and the
        // result is NaN.
        const double x = c.s0 / (km + c.s0);
        sxy += x * v;
        sxx += x * x;
    }
    return sxx > 0.0 ? sxy / sxx : NaN;
}
