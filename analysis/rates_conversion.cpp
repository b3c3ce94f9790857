/*
 * Carries the uncertainty of converting reads to concentrations into each group's answer
 * constants. carry_rates_conversion rebuilds the measured curves and asks for a conversion plan
 * over the fitted curves' files. Where the plan has sources, it refits the first law of every
 * group on curves shifted by each source, through answer_values and rate_again. conversion_shares
 * turns those refits into per-constant shares, which with_conversion folds into each constant. It
 * reuses analyse_rates' used points, windows, weights and fits, so it must run after
 * analyse_rates.
 */
#include "analysis/rates_conversion.h"

#include "analysis/conversion_uncertainty.h"
#include "initial_rates/line_rate.h"
#include "initial_rates/log_rate.h"
#include "initial_rates/spline_rate.h"

namespace {

// The curve's rate by the analysis's method on the points it used, from the shifted values.
InitialRate rate_again(const MeasuredCurve& c, const CurveRates& r, RateMethod method) {
    // The window is fixed (automatic false) and the points are limited to the earlier rate's
    // from..to, so a shift changes only the values; the spline takes every used point.
    const InitialRate& before = r.rates[static_cast<int>(method)];
    std::vector<double> t, y;
    for (int i : r.used) {
        const double time = c.time[i] - c.time[0];
        // The window held: the points the rate was taken from (the spline takes every one).
        if (method != RateMethod::SPLINE && (time < before.from || time > before.to)) continue;
        t.push_back(time);
        y.push_back(c.value[i]);
    }
    switch (method) {
        case RateMethod::LINE:
            return line_rate(t, y, false);
        case RateMethod::LOG:
            return log_rate(t, y, c.s0, false);
        case RateMethod::SPLINE:
            break;
    }
    return spline_rate(t, y);
}

// Every group's answer constants after the curves were converted by shift * sign.
std::vector<double> answer_values(const RatesAnalysis& a, const std::vector<MeasuredCurve>& curves,
                                  const std::vector<double>& enzyme) {
    const RateMethod method = a.choices.method;
    std::vector<double> values;
    for (const GroupFit& g : a.groups) {
        std::vector<RatePoint> points;
        for (int c : g.curves) {
            const CurveRates& r = a.curves[c];
            const InitialRate rate = rate_again(curves[c], r, method);
            // A single rate that cannot be made empties the whole result, as does any fit that
            // fails or returns a different number of constants.
            if (!rate.made) return {};
            points.push_back({curves[c].s0 - rate.consumed, enzyme[c], rate.v0,
                              r.weight[static_cast<int>(method)]});
        }
        const SecondaryFit& answer = g.laws.front();
        const SecondaryFit fit = fit_secondary(*answer.law, points, a.kcat, false);
        if (!fit.made || fit.constants.size() != answer.constants.size()) return {};
        for (const ConstantResult& c : fit.constants)
            values.push_back(c.value);
    }
    return values;
}

}  // namespace

void carry_rates_conversion(RatesAnalysis& a, const std::vector<RateCurve>& curves,
                            const ExperimentDescription& d, bool exact) {
    std::vector<MeasuredCurve> measured;
    for (const RateCurve& c : curves)
        measured.push_back({c.file, c.s0, c.time, c.value, {}});
    std::vector<std::string> files;
    for (const GroupFit& g : a.groups)
        for (int c : g.curves)
            files.push_back(measured[c].file);
    const ConversionPlan plan = conversion_plan(d, files, exact);
    a.conversion = conversion_line(plan);
    // With nothing to convert, only the conversion line is set and the constants stay as they are.
    if (!plan.any()) return;
    // Each curve's enzyme as its rate point takes it: v = kcat [E] g(S).
    std::vector<double> enzyme;
    for (const RateCurve& c : curves)
        enzyme.push_back(a.kcat && c.enzyme ? *c.enzyme : 1.0);
    // The total number of constants over the groups, which is the length answer_values returns
    // when it succeeds.
    int count = 0;
    for (const GroupFit& g : a.groups)
        count += static_cast<int>(g.laws.front().constants.size());
    std::vector<std::vector<ConversionShare>> shares;
    if (!plan.sources.empty()) {
        const ConversionRefit refit = [&](const ConversionShift& shift, double sign) {
            return answer_values(a, shifted_curves(measured, d, shift, sign), enzyme);
        };
        shares = conversion_shares(plan, refit, count, a.choices.threads);
    }
    // i walks the constants in the same order answer_values pushed them. Where there are no shares
    // (no sources), each constant gets an empty list, with n - k degrees of freedom.
    std::size_t i = 0;
    std::vector<ConstantResult> results;
    for (GroupFit& g : a.groups) {
        SecondaryFit& answer = g.laws.front();
        for (ConstantResult& c : answer.constants) {
            c = with_conversion(c, i < shares.size() ? shares[i] : std::vector<ConversionShare>(),
                                plan, answer.n - answer.k);
            results.push_back(c);
            ++i;
        }
    }
    a.conversion += uncarried_note(plan, results);
}
