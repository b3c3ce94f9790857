#include "statistics/model_fit.h"

#include <algorithm>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>
#include <memory>

#include "statistics/group_fits.h"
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
    // Each law constant of each group once: a constant shared by the groups too.
    auto scaled = [&](int only, double factor) {
        std::vector<double> s = x;
        for (int p = 0; p < m.size(); ++p)
            if (m.parameters[p].kind == ParameterKind::LAW &&
                (only < 0 || m.parameters[p].constant == only))
                s[p] *= factor;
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

// The lowest optimum of every start, the starts fitted side by side on `threads`; `at_best`:
// how many ended there.
LeastSquaresFit best_of(const Model& m, const std::vector<std::vector<double>>& starts,
                        const FreeConstants& free, int threads, int* at_best = nullptr) {
    std::vector<LeastSquaresFit> ends(starts.size());
    parallel_for(threads, static_cast<int>(starts.size()),
                 [&](int k) { ends[k] = levenberg_marquardt(m, starts[k], free); });
    // The lowest end wins. A converged end as low as it (within STARTS_AGREE) is taken in its
    // place; one that is higher never is: a start on a plateau (every curve at 0, say) ends
    // "converged" where it started, far above the valley.
    std::size_t lowest = ends.size();
    for (std::size_t k = 0; k < ends.size(); ++k)
        if (lowest == ends.size() ? ends[k].at.defined : better(ends[k], ends[lowest])) lowest = k;
    if (lowest < ends.size() && !ends[lowest].converged)
        for (std::size_t k = 0; k < ends.size(); ++k)
            if (ends[k].converged && ends[k].at.defined &&
                ends[k].at.rss - ends[lowest].at.rss <= STARTS_AGREE * ends[lowest].at.rss) {
                lowest = k;
                break;
            }
    if (lowest == ends.size()) return LeastSquaresFit();
    if (at_best != nullptr) {
        const double rss = ends[lowest].at.rss;
        *at_best = 0;
        for (const LeastSquaresFit& fit : ends)
            *at_best += fit.at.defined && fit.at.rss - rss <= STARTS_AGREE * rss;
    }
    return std::move(ends[lowest]);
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
    // One side open and the other not found is no bound at all.
    const bool low_found = p.lower.kind == E::FOUND, high_found = p.upper.kind == E::FOUND;
    if ((low_open && !high_found) || (high_open && !low_found))
        return {Estimate::NOT_DETERMINED, NaN, NaN};
    if (low_open) return {Estimate::BELOW, NaN, p.upper.end()};
    if (high_open) return {Estimate::ABOVE, p.lower.end(), NaN};
    return {Estimate::VALUE, p.lower.end(), p.upper.end()};
}

// Where a constant's profile is worked out: the whole model, or its group's part with the
// other groups as a prior (statistics/group_fits.h); j's index there, the fit's constants and
// free set there, the regression slopes there, and the other groups' sum of squares to add.
struct ProfileSpace {
    const Model* model;
    int j;
    std::vector<double> x;
    FreeConstants free;
    std::vector<double> slopes;
    double offset = 0.0;
};

struct Fitter {
    const Model& m;
    ModelFit& fit;
    double level;
    // Each group's rows at the shared level at the optimum, for the groups' parts.
    std::vector<Eigen::MatrixXd> shared_rows;
    std::vector<int> shared;

    int bits = EXACT_BITS;  // of the profile intervals' ends

    Fitter(const Model& model, ModelFit& f, double level_, int bits_)
        : m(model), fit(f), level(level_), bits(bits_) {
        if (m.groups.size() > 1) shared_rows = shared_rows_of_groups(m, fit.optimum.at, shared);
    }

    FittedPart part_of(int group) const {
        return fitted_part(m, group, fit.optimum, profile_free(), shared_rows, shared);
    }

    // The free constants of the profiles: those of the fit's end and every constant of the law
    // the fit left at a bound or a limit, free over its whole domain: an interval worked out
    // with Km held at 0 (or a divisor at infinity) would be that of another law, narrower than
    // the data allow.
    FreeConstants profile_free() const {
        FreeConstants free = fit.optimum.free;
        for (const std::vector<int>* ended : {&fit.optimum.at_limit, &fit.optimum.at_bound})
            for (int j : *ended)
                if (m.parameters[j].kind == ParameterKind::LAW && fit.fitted[j]) free[j] = true;
        return free;
    }

    // Where the profiles of the others start: the optimum, with a constant at a limit moved just
    // inside it (it cannot move on its logarithmic scale from 0 or infinity); the fits of the
    // profile take the limit again where it is best.
    std::vector<double> profile_start(const std::vector<double>& x, int j) const {
        std::vector<double> start = x;
        for (const std::vector<int>* ended : {&fit.optimum.at_limit, &fit.optimum.at_bound})
            for (int k : *ended) {
                if (k == j || m.parameters[k].kind != ParameterKind::LAW || !fit.fitted[k])
                    continue;
                if (!std::isfinite(start[k])) start[k] = RUN_OFF * largest_s0(m);
                if (start[k] == 0.0) start[k] = FIRST_FROM_LIMIT * largest_s0(m);
            }
        return start;
    }

    ProfileSpace whole(int j) const {
        return {&m,
                j,
                profile_start(fit.x, j),
                profile_free(),
                regression_slopes(fit.covariance, m.size(), j),
                0.0};
    }

    ProfileSpace space_of(int j, std::unique_ptr<FittedPart>& part) const {
        if (m.groups.size() < 2 || m.level(j) != Level::GROUP) return whole(j);
        part = std::make_unique<FittedPart>(part_of(m.parameters[j].group));
        const std::vector<int>& original = part->part.original;
        std::vector<double> start = profile_start(fit.x, j);
        for (std::size_t k = 0; k < original.size(); ++k)
            part->x[k] = start[original[k]];
        ProfileSpace s{&part->part.model, -1, part->x, part->free, {}, part->offset};
        const std::vector<double> slopes = regression_slopes(fit.covariance, m.size(), j);
        for (std::size_t k = 0; k < original.size(); ++k) {
            s.slopes.push_back(slopes[original[k]]);
            if (original[k] == j) s.j = static_cast<int>(k);
        }
        return s;
    }

    static std::function<double(double)> rss_of(ModelProfile& profile, double offset) {
        return [&profile, offset](double c) { return profile(c) + offset; };
    }

    // A constant the fit carried to its closed lower bound: bounded from above.
    ConstantResult at_bound(const ProfileSpace& s) const {
        ConstantResult r;
        ModelProfile profile(*s.model, s.x, s.free, s.slopes, s.j);
        const double bound = s.model->parameters[s.j].lower, scale = largest_s0(m);
        r.value = s.x[s.j];
        r.standard_error = r.low = NaN;
        r.high = first_crossing(rss_of(profile, s.offset), level, bound, fit.sum_of_squares,
                                bound + FIRST_FROM_LIMIT * scale, bound + UNBOUNDED_ABOVE * scale);
        r.estimate = std::isnan(r.high) ? Estimate::NOT_DETERMINED : Estimate::BELOW;
        return r;
    }

    // A constant the fit carried to its upper limit (a divisor at infinity, Km at first order):
    // bounded from below, found on its reciprocal.
    ConstantResult at_limit(const ProfileSpace& s) const {
        ConstantResult r;
        ModelProfile profile(*s.model, s.x, s.free, s.slopes, s.j);
        const std::function<double(double)> rss = rss_of(profile, s.offset);
        const double scale = largest_s0(m);
        auto reciprocal = [&rss](double v) { return rss(1.0 / v); };
        const double v = first_crossing(reciprocal, level, 0.0, fit.sum_of_squares,
                                        1.0 / (RUN_OFF * scale), UNBOUNDED_ABOVE / scale);
        r.value = s.x[s.j];
        r.standard_error = r.high = NaN;
        r.low = 1.0 / v;
        r.estimate = std::isnan(v) ? Estimate::NOT_DETERMINED : Estimate::ABOVE;
        return r;
    }

    ConstantResult profiled(const ProfileSpace& s, double standard_error) const {
        ConstantResult r;
        r.value = s.x[s.j];
        r.standard_error = standard_error;
        ModelProfile profile(*s.model, s.x, s.free, s.slopes, s.j);
        r.interval = profile_interval(
            rss_of(profile, s.offset), r.value, fit.sum_of_squares, fit.n, fit.k, r.standard_error,
            bits, limits_of(s.model->parameters[s.j], r.value, r.standard_error));
        const Classified c = classify(r.interval);
        r.estimate = c.estimate;
        r.low = c.low;
        r.high = c.high;
        if (r.estimate != Estimate::VALUE || !agrees(r)) r.standard_error = NaN;
        return r;
    }

    // Whether the standard error agrees with the profile interval: each side of it within
    // SE_AGREEMENT of t(0.975; n - k) se.
    bool agrees(const ConstantResult& r) const {
        const boost::math::students_t t(fit.n - fit.k);
        const double half = boost::math::quantile(t, 0.5 + 0.5 * CONFIDENCE) * r.standard_error;
        const double below = (r.value - r.low) / half, above = (r.high - r.value) / half;
        const auto within = [](double ratio) {
            return ratio >= 1.0 / SE_AGREEMENT && ratio <= SE_AGREEMENT;
        };
        return within(below) && within(above);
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
        if (m.level(j) == Level::CURVE) return linear(j);
        std::unique_ptr<FittedPart> part;
        const ProfileSpace s = space_of(j, part);
        if (std::find(bound.begin(), bound.end(), j) != bound.end()) return at_bound(s);
        if (std::find(limit.begin(), limit.end(), j) != limit.end()) return at_limit(s);
        return profiled(s, fit.covariance.standard_error[j]);
    }

    // The ratio of a group's maximal rate to its Michaelis constant (kcat / Km, the
    // specificity), with its own profile: the group's part with the ratio in place of the
    // maximal rate, whose optimum is the fit's.
    ConstantResult specificity(int g, bool intervals) const {
        ConstantResult r;
        r.standard_error = r.low = r.high = NaN;
        const int km = law_parameter(m, g, ConstantRole::AFFINITY),
                  rate = law_parameter(m, g, ConstantRole::MAXIMAL_RATE);
        // A mechanism names its own ratios as derived constants (model/mechanism_law.h).
        if (m.law.form == LawForm::MECHANISM) return r;
        if (km < 0 || rate < 0 || !fit.fitted[rate] || !(fit.x[km] > 0.0) ||
            !std::isfinite(fit.x[km]))
            return r;
        r.value = fit.x[rate] / fit.x[km];
        FittedPart part = part_of(g);
        Model& model = part.part.model;
        model.options.specificity = true;
        model.parameters[model.law_parameters[0][m.parameters[rate].constant]].name +=
            "/" + model.law.constants[0].name;
        const int j = model.law_parameters[0][m.parameters[rate].constant];
        part.x[j] = r.value;
        part.free[j] = true;
        const Linearisation at = linearise(model, part.x, part.free);
        const Covariance c =
            fit_covariance(model, at, part.free, fit.sum_of_squares / (fit.n - fit.k));
        r.standard_error = c.standard_error[j];
        r.estimate = std::isfinite(r.standard_error) ? Estimate::VALUE : Estimate::NOT_DETERMINED;
        if (!intervals || r.estimate != Estimate::VALUE) return r;
        const ProfileSpace s{
            &model, j, part.x, part.free, regression_slopes(c, model.size(), j), part.offset};
        return profiled(s, r.standard_error);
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

const char* estimate_name(Estimate e) {
    switch (e) {
        case Estimate::VALUE:
            return "value";
        case Estimate::BELOW:
            return "below";
        case Estimate::ABOVE:
            return "above";
        case Estimate::NOT_DETERMINED:
            return "not_determined";
        case Estimate::HELD:
            return "held";
    }
    return "";
}

ModelFit fit_model(const Model& m, const FitRequest& request) {
    ModelFit fit;
    fit.fitted = request.free.empty() ? every_constant(m) : request.free;
    fit.n = m.points();
    fit.k = free_count(fit.fitted);
    if (fit.n <= fit.k || request.starts.empty()) return fit;
    fit.starts_run = static_cast<int>(request.starts.size());
    fit.optimum =
        m.groups.size() > 1 && !shares_constants(m, fit.fitted)
            ? fit_groups_apart(m, request.starts, fit.fitted, request.threads, &fit.starts_at_best)
            : best_of(m, request.starts, fit.fitted, request.threads, &fit.starts_at_best);
    if (!fit.optimum.converged) {
        const std::vector<double> from =
            fit.optimum.at.defined ? fit.optimum.x : request.starts.front();
        LeastSquaresFit wider = best_of(m, spread_starts(m, from), fit.fitted, request.threads);
        if (better(wider, fit.optimum)) fit.optimum = std::move(wider);
    }
    if (!fit.optimum.at.defined) return fit;
    fit.made = true;
    fit.x = fit.optimum.x;
    fit.converged = fit.optimum.converged;
    fit.sum_of_squares = fit.optimum.at.rss;
    const double dof = fit.n - fit.k;
    fit.covariance = fit_covariance(m, fit.optimum.at, fit.optimum.free, fit.sum_of_squares / dof);
    const boost::math::fisher_f f(1.0, dof);
    const double level = fit.sum_of_squares * (1.0 + boost::math::quantile(f, CONFIDENCE) / dof);
    const Fitter fitter(m, fit, level, request.interval_bits);
    fit.constants.resize(m.size());
    const int groups = static_cast<int>(m.groups.size());
    fit.specificity.resize(groups);
    parallel_for(request.threads, m.size() + groups, [&](int j) {
        if (j < m.size())
            fit.constants[j] = fitter.result(j, request.intervals);
        else
            fit.specificity[j - m.size()] = fitter.specificity(j - m.size(), request.intervals);
    });
    fit.runs = residual_runs(residual_signs(m, fit.optimum.at), FEWEST_POINTS_FOR_RUNS);
    return fit;
}
