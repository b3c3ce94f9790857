#include "statistics/model_fit.h"

#include <algorithm>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>

#include "statistics/model_profile.h"
#include "statistics/parallel.h"
#include "statistics/tolerances.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Where no start converges, each law constant is tried this many times smaller and larger,
// then all of them together WIDE times.
constexpr double SPREAD = 4.0;
constexpr double WIDE = 10.0;
// A walk from a limit starts this far from it, relative to the problem's concentrations.
constexpr double FIRST_FROM_LIMIT = 1e-6;

double largest_s0(const Model& m) {
    double s0 = 0.0;
    for (const ModelCurve& c : m.curves)
        s0 = std::max(s0, c.s0);
    return s0;
}

bool better(const LeastSquaresFit& a, const LeastSquaresFit& b) {
    return a.at.defined && (!b.at.defined || a.at.rss < b.at.rss);
}

std::vector<std::vector<double>> spread_starts(const Model& m, const std::vector<double>& x) {
    std::vector<std::vector<double>> starts;
    auto scaled = [&](int only, double factor) {
        std::vector<double> s = x;
        for (const std::vector<int>& group : m.law_parameters)
            for (std::size_t j = 0; j < group.size(); ++j)
                if (only < 0 || static_cast<int>(j) == only) s[group[j]] *= factor;
        starts.push_back(s);
    };
    for (int j = 0; j < static_cast<int>(m.law.constants.size()); ++j) {
        scaled(j, 1.0 / SPREAD);
        scaled(j, SPREAD);
    }
    scaled(-1, 1.0 / WIDE);
    scaled(-1, WIDE);
    return starts;
}

LeastSquaresFit best_of(const Model& m, const std::vector<std::vector<double>>& starts,
                        const FreeConstants& free) {
    LeastSquaresFit best;
    for (const std::vector<double>& start : starts) {
        LeastSquaresFit fit = levenberg_marquardt(m, start, free);
        if (better(fit, best) || (fit.converged && !best.converged && fit.at.defined))
            best = std::move(fit);
    }
    return best;
}

bool in_set(const std::vector<std::vector<int>>& sets, int j) {
    for (const std::vector<int>& set : sets)
        if (std::find(set.begin(), set.end(), j) != set.end()) return true;
    return false;
}

// Where the search for each end of a constant's interval stops.
ProfileLimits limits_of(const Parameter& p, double value, double se) {
    if (p.lower == 0.0 && !p.lower_open) return {0.0, UNBOUNDED_ABOVE * value};
    if (p.lower == 0.0) return {value / UNBOUNDED_ABOVE, UNBOUNDED_ABOVE * value};
    const double scale = std::fmax(std::fabs(value), std::isfinite(se) ? se : 0.0);
    return {value - UNBOUNDED_ABOVE * scale, value + UNBOUNDED_ABOVE * scale};
}

struct Classified {
    Estimate estimate;
    double low, high;
};

Classified classify(const ProfileInterval& p) {
    using E = IntervalEnd;
    const bool low_open = p.lower.kind == E::UNBOUNDED, high_open = p.upper.kind == E::UNBOUNDED;
    if (low_open && high_open) return {Estimate::NOT_DETERMINED, NaN, NaN};
    if (low_open) return {Estimate::BELOW, NaN, p.upper.end()};
    if (high_open) return {Estimate::ABOVE, p.lower.end(), NaN};
    return {Estimate::VALUE, p.lower.end(), p.upper.end()};
}

struct Fitter {
    const Model& m;
    ModelFit& fit;
    double level;

    ModelProfile profile(int j) const {
        // The others of the fit's end: a constant it left on a bound or a limit stays there, so
        // the others' intervals are those of the law at that limit.
        return ModelProfile(m, fit.optimum, fit.optimum.free, fit.covariance, j);
    }

    // A constant the fit carried to its closed lower bound: bounded from above.
    ConstantResult at_bound(int j) const {
        ConstantResult r;
        ModelProfile rss = profile(j);
        const double bound = m.parameters[j].lower, scale = largest_s0(m);
        r.value = fit.x[j];
        r.standard_error = r.low = NaN;
        r.high = first_crossing(std::ref(rss), level, bound, fit.sum_of_squares,
                                bound + FIRST_FROM_LIMIT * scale, bound + UNBOUNDED_ABOVE * scale);
        r.estimate = std::isnan(r.high) ? Estimate::NOT_DETERMINED : Estimate::BELOW;
        return r;
    }

    // A divisor the fit carried to infinity: bounded from below, found on its reciprocal.
    ConstantResult at_limit(int j) const {
        ConstantResult r;
        ModelProfile rss = profile(j);
        const double scale = largest_s0(m);
        auto reciprocal = [&rss](double v) { return rss(1.0 / v); };
        const double v = first_crossing(reciprocal, level, 0.0, fit.sum_of_squares,
                                        1.0 / (RUN_OFF * scale), UNBOUNDED_ABOVE / scale);
        r.value = fit.x[j];
        r.standard_error = r.high = NaN;
        r.low = 1.0 / v;
        r.estimate = std::isnan(v) ? Estimate::NOT_DETERMINED : Estimate::ABOVE;
        return r;
    }

    ConstantResult profiled(int j) const {
        ConstantResult r;
        r.value = fit.x[j];
        r.standard_error = fit.covariance.standard_error[j];
        ModelProfile rss = profile(j);
        r.interval = profile_interval(std::ref(rss), r.value, fit.sum_of_squares, fit.n, fit.k,
                                      r.standard_error, EXACT_BITS,
                                      limits_of(m.parameters[j], r.value, r.standard_error));
        const Classified c = classify(r.interval);
        r.estimate = c.estimate;
        r.low = c.low;
        r.high = c.high;
        if (r.estimate != Estimate::VALUE) r.standard_error = NaN;
        return r;
    }

    ConstantResult linear(int j) const {
        ConstantResult r;
        r.value = fit.x[j];
        r.standard_error = fit.covariance.standard_error[j];
        r.linear_interval = true;
        const boost::math::students_t t(fit.n - fit.k);
        const double half = boost::math::quantile(t, 0.5 + 0.5 * CONFIDENCE) * r.standard_error;
        r.low = r.value - half;
        r.high = r.value + half;
        r.estimate = std::isfinite(half) ? Estimate::VALUE : Estimate::NOT_DETERMINED;
        return r;
    }

    ConstantResult standard_error_only(int j) const {
        ConstantResult r;
        r.value = fit.x[j];
        r.standard_error = fit.covariance.standard_error[j];
        r.low = r.high = NaN;
        r.estimate = std::isfinite(r.standard_error) ? Estimate::VALUE : Estimate::NOT_DETERMINED;
        return r;
    }

    ConstantResult result(int j, bool intervals) const {
        const std::vector<int>& bound = fit.optimum.at_bound;
        const std::vector<int>& limit = fit.optimum.at_limit;
        if (!fit.fitted[j]) {
            ConstantResult r;
            r.value = fit.x[j];
            r.standard_error = r.low = r.high = NaN;
            return r;
        }
        if (in_set(fit.covariance.not_determined, j)) {
            ConstantResult r = standard_error_only(j);
            r.standard_error = NaN;
            r.estimate = Estimate::NOT_DETERMINED;
            return r;
        }
        if (!intervals) return standard_error_only(j);
        if (std::find(bound.begin(), bound.end(), j) != bound.end()) return at_bound(j);
        if (std::find(limit.begin(), limit.end(), j) != limit.end()) return at_limit(j);
        if (m.level(j) == Level::CURVE) return linear(j);
        return profiled(j);
    }
};

}  // namespace

std::vector<CurveSigns> residual_signs(const Model& model, const Linearisation& at) {
    std::vector<CurveSigns> signs(model.curves.size());
    for (std::size_t c = 0; c < model.curves.size(); ++c) {
        const Eigen::VectorXd& r = at.curves[c].r;
        signs[c].residuals.assign(r.data(), r.data() + r.size());
        signs[c].points = model.curves[c].point;
    }
    return signs;
}

ModelFit fit_model(const Model& m, const FitRequest& request) {
    ModelFit fit;
    fit.fitted = request.free.empty() ? every_constant(m) : request.free;
    fit.n = m.points();
    fit.k = free_count(fit.fitted);
    if (fit.n <= fit.k || request.starts.empty()) return fit;
    fit.optimum = best_of(m, request.starts, fit.fitted);
    if (!fit.optimum.converged) {
        const std::vector<double> from =
            fit.optimum.at.defined ? fit.optimum.x : request.starts.front();
        LeastSquaresFit wider = best_of(m, spread_starts(m, from), fit.fitted);
        if (better(wider, fit.optimum)) fit.optimum = std::move(wider);
    }
    if (!fit.optimum.at.defined) return fit;
    fit.made = true;
    fit.x = fit.optimum.x;
    fit.converged = fit.optimum.converged;
    fit.sum_of_squares = fit.optimum.at.rss;
    const double dof = fit.n - fit.k;
    fit.covariance =
        fit_covariance(m, fit.optimum.at, fit.optimum.free, fit.sum_of_squares / dof);
    const boost::math::fisher_f f(1.0, dof);
    const double level = fit.sum_of_squares * (1.0 + boost::math::quantile(f, CONFIDENCE) / dof);
    const Fitter fitter{m, fit, level};
    fit.constants.resize(m.size());
    parallel_for(m.size(),
                 [&](int j) { fit.constants[j] = fitter.result(j, request.intervals); });
    fit.runs = residual_runs(residual_signs(m, fit.optimum.at));
    return fit;
}
