#include "analysis/fit_search.h"

#include <algorithm>
#include <cmath>

#include "analysis/initial_rates.h"
#include "model/curve_residuals.h"
#include "statistics/group_fits.h"
#include "statistics/tolerances.h"

namespace {

struct Extent {
    double least = 0.0, largest = 0.0;
};

Extent s0_extent(const Model& m) {
    Extent e{INFINITY, 0.0};
    for (const ModelCurve& c : m.curves)
        if (c.s0 > 0.0) {
            e.least = std::min(e.least, c.s0);
            e.largest = std::max(e.largest, c.s0);
        }
    return e;
}

int role_parameter(const Model& m, int group, ConstantRole role) {
    return law_parameter(m, group, role);
}

// `base` with each group's Km at `km` and its maximal rate matched to its initial rates (the
// base's where the curves give none); only the free ones move.
std::vector<double> with_km(const Model& m, const std::vector<double>& base, double km,
                            const FreeConstants& free) {
    std::vector<double> x = base;
    for (int g = 0; g < static_cast<int>(m.groups.size()); ++g) {
        const int affinity = role_parameter(m, g, ConstantRole::AFFINITY);
        const int rate = role_parameter(m, g, ConstantRole::MAXIMAL_RATE);
        if (affinity < 0 || !free[affinity]) continue;
        x[affinity] = km;
        if (rate < 0 || !free[rate]) continue;
        const double matched = rate_for_km(m, g, km);
        if (matched > 0.0 && std::isfinite(matched)) x[rate] = matched;
    }
    return x;
}

// `base` with each group's Km and maximal rate from its initial rates, where they are made.
std::vector<double> from_initial_rates(const Model& m, const std::vector<double>& base,
                                       const FreeConstants& free, bool& any) {
    std::vector<double> x = base;
    const std::vector<RateEstimate> estimates = initial_rate_estimates(m);
    any = false;
    for (int g = 0; g < static_cast<int>(m.groups.size()); ++g) {
        const int affinity = role_parameter(m, g, ConstantRole::AFFINITY);
        const int rate = role_parameter(m, g, ConstantRole::MAXIMAL_RATE);
        if (!estimates[g].made || affinity < 0 || rate < 0) continue;
        if (free[affinity]) x[affinity] = estimates[g].km;
        if (free[rate]) x[rate] = estimates[g].rate;
        any = true;
    }
    return x;
}

// `base` with every free rate constant of a mass-action scheme times `factor`: the whole
// scheme faster or slower, its ratios (its equilibria) kept.
std::vector<double> with_rates_scaled(const Model& m, const std::vector<double>& base,
                                      double factor, const FreeConstants& free) {
    std::vector<double> x = base;
    for (const std::vector<int>& group : m.law_parameters)
        for (std::size_t j = 0; j < group.size() && j < m.law.constants.size(); ++j) {
            const int p = group[j];
            if (m.law.constants[j].role == ConstantRole::RATE_CONSTANT && p >= 0 && free[p])
                x[p] *= factor;
        }
    return x;
}

FreeConstants all_or(const Model& m, const FreeConstants& free) {
    return free.empty() ? every_constant(m) : free;
}

}  // namespace

std::vector<std::vector<double>> search_starts(const Model& m,
                                               const std::vector<std::vector<double>>& given,
                                               const FreeConstants& free_asked) {
    std::vector<std::vector<double>> starts = given;
    if (given.empty() || m.groups.empty()) return starts;
    const FreeConstants free = all_or(m, free_asked);
    const int affinity = role_parameter(m, 0, ConstantRole::AFFINITY);
    const Extent s0 = s0_extent(m);
    if (affinity < 0 && m.law.form == LawForm::MECHANISM) {
        for (double factor : RATE_SCALES) {
            std::vector<double> scaled = with_rates_scaled(m, given.front(), factor, free);
            if (scaled != given.front()) starts.push_back(std::move(scaled));
        }
        return starts;
    }
    if (affinity < 0 || !free[affinity] || !(s0.largest > 0.0)) return starts;
    const std::vector<double>& base = given.front();
    bool any = false;
    const std::vector<double> rates = from_initial_rates(m, base, free, any);
    if (any) starts.push_back(rates);
    const double low = std::log(GRID_LOW * s0.least), high = std::log(GRID_HIGH * s0.largest);
    for (int k = 0; k < KM_GRID; ++k)
        starts.push_back(with_km(m, base, std::exp(low + (high - low) * k / (KM_GRID - 1)), free));
    starts.push_back(with_km(m, base, 0.0, free));
    starts.push_back(with_km(m, base, RUN_OFF * s0.largest, free));
    // A start given twice (the held optimum at the midpoints, say) is fitted once.
    std::vector<std::vector<double>> distinct;
    for (std::vector<double>& start : starts)
        if (std::find(distinct.begin(), distinct.end(), start) == distinct.end())
            distinct.push_back(std::move(start));
    return distinct;
}

namespace {

// The full fit from `starts`: groups that share a constant are each fitted alone first, with
// the shared constants held at their starts, then the whole model from the groups' optima
// together and from the first start.
ModelFit full_fit(const Model& m, const std::vector<std::vector<double>>& starts,
                  const FreeConstants& free, bool intervals, int threads, int bits) {
    if (m.groups.size() < 2 || !shares_constants(m, free))
        return fit_model(m, {starts, free, intervals, threads, bits});
    FreeConstants apart = free;
    for (int j = 0; j < m.size(); ++j)
        if (m.level(j) == Level::SHARED) apart[j] = false;
    const LeastSquaresFit groups = fit_groups_apart(m, starts, apart, threads);
    std::vector<std::vector<double>> whole{starts.front()};
    if (groups.at.defined) whole.insert(whole.begin(), groups.x);
    return fit_model(m, {whole, free, intervals, threads, bits});
}

// The `count` starts of lowest sum of squares, in their order; a start whose sum is no number
// comes last.
std::vector<std::vector<double>> lowest_starts(const Model& m,
                                               std::vector<std::vector<double>> starts, int count) {
    if (count <= 0 || static_cast<int>(starts.size()) <= count) return starts;
    std::vector<std::pair<double, std::size_t>> ranked;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const double rss = sum_of_squares(m, starts[k]);
        ranked.push_back({std::isnan(rss) ? INFINITY : rss, k});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ranked.resize(count);
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::vector<double>> kept;
    for (const auto& [rss, k] : ranked)
        kept.push_back(std::move(starts[k]));
    return kept;
}

}  // namespace

ModelFit searched_fit(const Model& m, const std::vector<std::vector<double>>& given,
                      const FreeConstants& free_asked, bool intervals, int threads,
                      const SearchEffort& effort) {
    const FreeConstants free = all_or(m, free_asked);
    const std::vector<std::vector<double>> starts =
        lowest_starts(m, search_starts(m, given, free), effort.fitted_starts);
    // The law's constants alone from every start, the others (S0s, baselines, t0, a factor) at
    // their starts: the law's valleys are the model's, and such a fit costs a few of the
    // law's constants, not every curve's. Then the whole model from the best of them (per
    // group) and from the starts given.
    FreeConstants law_only = free;
    for (int j = 0; j < m.size(); ++j)
        if (m.parameters[j].kind != ParameterKind::LAW) law_only[j] = false;
    // Without such constants (nor groups sharing any) every start is a full fit.
    if (law_only == free)
        return full_fit(m, starts, free, intervals, threads, effort.interval_bits);
    int at_best = 0;
    LeastSquaresFit law;
    if (m.groups.size() >= 2) {
        law = fit_groups_apart(m, starts, law_only, threads, &at_best);
    } else {
        ModelFit alone = fit_model(m, {starts, law_only, false, threads});
        law = std::move(alone.optimum);
        at_best = alone.starts_at_best;
    }
    std::vector<std::vector<double>> from = given;
    if (law.at.defined) from.insert(from.begin(), law.x);
    ModelFit fit = full_fit(m, from, free, intervals, threads, effort.interval_bits);
    fit.starts_run = static_cast<int>(starts.size());
    fit.starts_at_best = at_best;
    return fit;
}
