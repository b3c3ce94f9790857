/*
 * Computes one constant's profile by refitting the other free constants with Levenberg-Marquardt
 * at each trial value, and searches outward from a limit for where a profile first reaches a
 * level. A ModelProfile keeps every defined refit in `found_`, so each later evaluation starts
 * from the stored point whose c is nearest. `first_crossing` calls the profile, through `f`, at
 * growing distances and then hands the bracketing pair to a root finder.
 */
#include "statistics/model_profile.h"

#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

#include "statistics/tolerances.h"

namespace {

// The walk from a limit goes out by this factor at each step.
constexpr double WALK = 4.0;
// The root finder's evaluation budget.
constexpr std::uintmax_t ROOT_EVALUATIONS = 80;

}  // namespace

ModelProfile::ModelProfile(const Model& model, std::vector<double> optimum, FreeConstants free,
                           std::vector<double> slopes, int j)
    : model_(model), free_(std::move(free)), j_(j), optimum_(std::move(optimum)),
      slope_(std::move(slopes)) {
    // Holding j fixes it at c while the refit moves the others; j and j_ are the same index.
    free_[j] = false;
}

std::vector<double> regression_slopes(const Covariance& covariance, int size, int j) {
    std::vector<double> slopes(size, 0.0);
    // A slope stays 0 where C_jj is not positive or C_mj is not finite, so that constant starts at
    // its optimum.
    const double cjj = covariance.variance(j);
    for (int m = 0; m < size; ++m) {
        const double cmj = covariance.covariance(m, j);
        if (m != j && std::isfinite(cmj) && cjj > 0.0) slopes[m] = cmj / cjj;
    }
    return slopes;
}

std::vector<double> ModelProfile::start_for(double c) const {
    if (found_.empty()) {
        std::vector<double> x = optimum_;
        for (int m = 0; m < model_.size(); ++m) {
            // Held constants, zero slopes and constants at infinity keep their optimum values.
            if (!free_[m] || slope_[m] == 0.0 || !std::isfinite(x[m])) continue;
            const double moved = x[m] + slope_[m] * (c - optimum_[j_]);
            // The regression is a straight line: where it would leave a constant's domain, the
            // constant stays where it is.
            if (moved > model_.parameters[m].lower) x[m] = moved;
        }
        x[j_] = c;
        return x;
    }
    // Ties keep the earliest stored point.
    std::size_t nearest = 0;
    for (std::size_t k = 1; k < found_.size(); ++k)
        if (std::fabs(found_[k].first - c) < std::fabs(found_[nearest].first - c)) nearest = k;
    std::vector<double> x = found_[nearest].second;
    x[j_] = c;
    return x;
}

double ModelProfile::operator()(double c) {
    const LeastSquaresFit fit = levenberg_marquardt(model_, start_for(c), free_);
    if (!fit.at.defined) return std::numeric_limits<double>::quiet_NaN();
    // Only defined fits are stored, so a failed evaluation never seeds a later start.
    found_.emplace_back(c, fit.x);
    return fit.at.rss;
}

double first_crossing(const std::function<double(double)>& f, double level, double limit,
                      double at_limit, double first, double last) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    double inner = limit, f_inner = at_limit - level;
    // The search needs f(limit) strictly below the level and `first` beyond the limit; a NaN
    // at_limit fails the first test.
    if (!(f_inner < 0.0) || !(first > limit)) return NaN;
    for (double outer = first;; outer *= WALK) {
        // Clamping makes `last` itself the final trial: with first 1e-6 and last 1, the trials are
        // 1e-6, 4e-6, 1.6e-5 and so on, then 1.
        if (outer > last) outer = last;
        const double f_outer = f(outer) - level;
        if (std::isnan(f_outer)) return NaN;
        if (f_outer >= 0.0) {
            // Here [inner, outer] brackets the crossing, f below the level at inner and at or
            // above it at outer; the midpoint of the bracket the solver returns is taken, and a
            // throw from the solver gives NaN.
            boost::math::tools::eps_tolerance<double> resolved(EXACT_BITS);
            std::uintmax_t evaluations = ROOT_EVALUATIONS;
            auto g = [&f, level](double c) { return f(c) - level; };
            try {
                const auto root = boost::math::tools::toms748_solve(g, inner, outer, f_inner,
                                                                    f_outer, resolved, evaluations);
                return 0.5 * (root.first + root.second);
            } catch (const std::exception&) {
                return NaN;
            }
        }
        if (outer == last) return NaN;
        // The bracket's inner end moves out with the walk, keeping the bracket one step wide.
        inner = outer;
        f_inner = f_outer;
    }
}
