/*
 * Runs velkor-rates' analysis: it drops reads at the problem's shared detector ceiling, takes each
 * curve's three initial rates, weights them, triages each curve, then fits every secondary law per
 * group and ranks the laws by AICc. analyse_rates drives these steps in order. Each per-curve step
 * writes only its own CurveRates slot, which is what lets parallel_for spread them over curves.
 * The pooled noise is computed between the two parallel passes because triage needs it.
 * triage_problem repeats only the ceiling, line-rate and triage steps, for answers found
 * elsewhere.
 */
#include "analysis/rates_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "initial_rates/line_rate.h"
#include "initial_rates/log_rate.h"
#include "initial_rates/spline_rate.h"
#include "statistics/parallel.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The highest signal of the problem over the reads not yet left out: where a shared ceiling
// of the detector would be.
double highest_signal(const std::vector<RateCurve>& curves) {
    double highest = NaN;
    for (const RateCurve& c : curves)
        for (std::size_t i = 0; i < c.signal.size(); ++i)
            if (c.left_out[i].empty() && std::isfinite(c.signal[i]))
                highest = std::isnan(highest) ? c.signal[i] : std::fmax(highest, c.signal[i]);
    return highest;
}

// Tests only the kept signals, in stored order, and maps at_ceiling's flags back to the curve's
// indices through index. It starts from a copy of the curve's reasons, so earlier reasons stay.
void leave_out_ceiling(const RateCurve& c, double level, CurveRates& r) {
    r.left_out = c.left_out;
    std::vector<double> kept;
    std::vector<int> index;
    for (std::size_t i = 0; i < c.signal.size(); ++i)
        if (c.left_out[i].empty()) {
            kept.push_back(c.signal[i]);
            index.push_back(static_cast<int>(i));
        }
    const std::vector<bool> at = at_ceiling(kept, level);
    for (std::size_t k = 0; k < at.size(); ++k)
        if (at[k]) r.left_out[index[k]] = "at the detector's ceiling (a run of equal reads)";
}

// The points used, in the order of their times (a file may list them otherwise).
void used_points(const RateCurve& c, CurveRates& r, std::vector<double>& t,
                 std::vector<double>& y) {
    for (std::size_t i = 0; i < c.time.size(); ++i)
        if (r.left_out[i].empty()) r.used.push_back(static_cast<int>(i));
    std::stable_sort(r.used.begin(), r.used.end(),
                     [&c](int a, int b) { return c.time[a] < c.time[b]; });
    for (int i : r.used) {
        // The time origin is the file's point 0, even when that point is left out: times 0
        // (import-added), 30, 60 give t = 30, 60.
        t.push_back(c.time[i] - c.time[0]);
        y.push_back(c.value[i]);
    }
}

void take_line_rate(const RateCurve& c, const RatesChoices& choices, CurveRates& r) {
    std::vector<double> t, y;
    used_points(c, r, t, y);
    r.rates[0] = line_rate(t, y, choices.automatic);
}

void take_rates(const RateCurve& c, const RatesChoices& choices, CurveRates& r) {
    std::vector<double> t, y;
    used_points(c, r, t, y);
    // Where a rate is made, substrate is s0 - consumed, for example 10 - 0.4 = 9.6. Otherwise it
    // is NaN, which admit rejects because NaN > 0 is false.
    r.rates[0] = line_rate(t, y, choices.automatic);
    r.rates[1] = log_rate(t, y, c.s0, choices.automatic);
    r.rates[2] = spline_rate(t, y);
    for (int m = 0; m < RATE_METHODS; ++m)
        r.substrate[m] = r.rates[m].made ? c.s0 - r.rates[m].consumed : NaN;
}

// Counts reasons beginning "at ", which covers both the run-at-ceiling reason and the "at or
// above" reason from --max-signal; no other reason starts that way.
int reads_left_at_ceiling(const CurveRates& r) {
    int count = 0;
    for (const std::string& why : r.left_out)
        if (why.rfind("at ", 0) == 0) ++count;
    return count;
}

// Triage sees the same used points, in time order and with the same origin, as the rates were
// taken from.
void triage(const RateCurve& c, const TriageContext& context, CurveRates& r) {
    TriageCurve t;
    t.s0 = c.s0;
    for (int i : r.used) {
        t.time.push_back(c.time[i] - c.time[0]);
        t.value.push_back(c.value[i]);
        t.signal.push_back(c.signal[i]);
    }
    t.reads_above_ceiling = reads_left_at_ceiling(r);
    r.triage = triage_curve(t, context);
}

// False for no curves, so kcat is never fitted on an empty problem.
bool every_enzyme(const std::vector<RateCurve>& curves) {
    if (curves.empty()) return false;
    for (const RateCurve& c : curves)
        if (!c.enzyme) return false;
    return true;
}

// Whether the curve's chosen rate enters the secondary fit, and why not.
void admit(const RateCurve& c, const RatesAnalysis& a, CurveRates& r) {
    // The checks run in order and the first that fails gives the reason. *c.enzyme is read only
    // under a.kcat, which every_enzyme sets only when every curve has one.
    const int m = static_cast<int>(a.choices.method);
    const InitialRate& rate = r.rates[m];
    if (!rate.made)
        r.not_in_fit = "no " + std::string(method_name(a.choices.method)) + " rate: " + rate.reason;
    else if (!(r.substrate[m] > 0.0))
        r.not_in_fit = "no substrate left where the rate was taken";
    else if (a.kcat && !(*c.enzyme > 0.0))
        r.not_in_fit = "[E] = 0: a blank";
    else if (!(r.weight[m] > 0.0 && std::isfinite(r.weight[m])))
        r.not_in_fit = "no standard error to weight the rate by";
    else
        r.in_fit = true;
}

// One point per member curve. Its enzyme is 1 where Vmax rather than kcat is fitted, so v = Vmax
// g(S).
std::vector<RatePoint> points_of(const std::vector<RateCurve>& curves, const RatesAnalysis& a,
                                 const std::vector<int>& members) {
    const int m = static_cast<int>(a.choices.method);
    std::vector<RatePoint> points;
    for (int c : members) {
        const CurveRates& r = a.curves[c];
        points.push_back(
            {r.substrate[m], a.kcat ? *curves[c].enzyme : 1.0, r.rates[m].v0, r.weight[m]});
    }
    return points;
}

}  // namespace

// NaN goes after any number, and the stable sort keeps index order among ties and among NaNs: {3,
// NaN, 1} gives {2, 0, 1}.
std::vector<int> aicc_order(const std::vector<double>& aicc) {
    std::vector<int> order(aicc.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&aicc](int a, int b) {
        return aicc[a] < aicc[b] || (!std::isnan(aicc[a]) && std::isnan(aicc[b]));
    });
    return order;
}

RatesAnalysis analyse_rates(const std::vector<RateCurve>& curves, const RatesChoices& choices,
                            const std::string& conc_unit) {
    RatesAnalysis a;
    a.choices = choices;
    const int n = static_cast<int>(curves.size());
    a.curves.resize(n);
    // Computed once over every curve before any per-curve work, so all curves are tested against
    // the same level.
    const double ceiling = highest_signal(curves);
    // a.curves is sized beforehand, so each job writes only its own slot and nothing reallocates.
    parallel_for(choices.threads, n, [&](int c) {
        leave_out_ceiling(curves[c], ceiling, a.curves[c]);
        take_rates(curves[c], choices, a.curves[c]);
    });
    for (int m = 0; m < RATE_METHODS; ++m) {
        std::vector<const InitialRate*> made;
        for (const CurveRates& r : a.curves)
            made.push_back(&r.rates[m]);
        a.noise[m] = pooled_sigma(made);
        const bool noise_known = std::isfinite(a.noise[m]) && a.noise[m] > 0.0;
        for (CurveRates& r : a.curves) {
            const InitialRate& rate = r.rates[m];
            double relative = 1.0;
            r.weight_error[m] = NaN;
            // Pooled: noise 0.02 and design 1.5 give an error of 0.03 and a weight of about 1111.
            // With no noise known, the design alone sets the relative weight and weight_error
            // stays NaN. Under NONE, relative stays 1. A rate not made gets a NaN weight.
            if (choices.weighting == Weighting::POOLED) {
                r.weight_error[m] = noise_known ? a.noise[m] * rate.design : NaN;
                relative = noise_known ? r.weight_error[m] : rate.design;
            } else if (choices.weighting == Weighting::OWN) {
                r.weight_error[m] = relative = rate.standard_error;
            }
            r.weight[m] = rate.made ? 1.0 / (relative * relative) : NaN;
        }
    }
    // Triage takes the line method's noise (index 0), whatever method was chosen.
    const TriageContext context{a.noise[0], ceiling};
    parallel_for(choices.threads, n, [&](int c) { triage(curves[c], context, a.curves[c]); });

    a.kcat = every_enzyme(curves);
    bool some_enzyme = false;
    for (const RateCurve& c : curves)
        some_enzyme = some_enzyme || c.enzyme.has_value();
    if (!a.kcat && some_enzyme)
        a.warnings.push_back("some curves have no enzyme concentration: Vmax is fitted, not kcat");
    const double chosen_noise = a.noise[static_cast<int>(choices.method)];
    if (choices.weighting == Weighting::POOLED &&
        !(std::isfinite(chosen_noise) && chosen_noise > 0.0))
        a.warnings.push_back(
            "no curve's fit measures the noise (none has a degree of freedom, or "
            "every one is exact): the rates are weighted by their windows' times "
            "alone, and the fit's own scatter sets the intervals' scale");
    // Groups by name in a table and their curves listed in one pass: a screen has a group per
    // well, and no step may search them all for each.
    std::vector<std::string> names;
    std::unordered_map<std::string, int> group_of;
    for (int c = 0; c < n; ++c) {
        // An existing group keeps its index, so groups are numbered by first appearance; without
        // --by every curve has the empty group and falls in one.
        const auto [at, added] = group_of.emplace(curves[c].group, static_cast<int>(names.size()));
        if (added) names.push_back(curves[c].group);
        a.curves[c].group = at->second;
        // Runs after a.kcat is set, since admit depends on it.
        admit(curves[c], a, a.curves[c]);
    }
    const std::vector<SecondaryLaw>& laws = secondary_laws();
    const int law_count = static_cast<int>(laws.size());
    a.groups.resize(names.size());
    for (std::size_t g = 0; g < names.size(); ++g) {
        a.groups[g].name = names[g];
        a.groups[g].laws.resize(laws.size());
    }
    for (int c = 0; c < n; ++c)
        if (a.curves[c].in_fit) a.groups[a.curves[c].group].curves.push_back(c);
    const int groups = static_cast<int>(a.groups.size());
    // Job j fits law j % law_count to group j / law_count: with 3 laws, job 7 is group 2, law 1. A
    // group with no fitted curve is fitted on no points.
    parallel_for(choices.threads, groups * law_count, [&](int job) {
        GroupFit& g = a.groups[job / law_count];
        const int law = job % law_count;
        g.laws[law] = fit_secondary(laws[law], points_of(curves, a, g.curves), a.kcat);
    });
    // The laws are ranked over the groups where every law has an AICc (enough rates).
    a.total_aicc.assign(law_count, 0.0);
    for (GroupFit& g : a.groups) {
        std::vector<double> aicc;
        for (int law = 0; law < law_count; ++law)
            aicc.push_back(g.laws[law].aicc);
        g.ranking = aicc_order(aicc);
        // A group with any NaN AICc is still ranked on its own but adds nothing to the totals.
        if (std::any_of(aicc.begin(), aicc.end(), [](double v) { return std::isnan(v); })) continue;
        ++a.ranked_groups;
        for (int law = 0; law < law_count; ++law)
            a.total_aicc[law] += aicc[law];
    }
    // With no group ranked, every total is NaN, so aicc_order leaves the laws in index order.
    if (a.ranked_groups == 0)
        a.total_aicc.assign(law_count, std::numeric_limits<double>::quiet_NaN());
    a.ranking = aicc_order(a.total_aicc);
    // The first law is the one this warning and answer() treat as Michaelis-Menten.
    for (const GroupFit& g : a.groups)
        if (g.laws.front().made && !g.laws.front().converged)
            a.warnings.push_back((g.name.empty() ? std::string("the") : g.name + ": the") +
                                 " Michaelis-Menten fit stopped before it converged: its "
                                 "constants are the best point found");

    std::vector<CurveTriage> verdicts;
    for (const CurveRates& r : a.curves)
        verdicts.push_back(r.triage);
    std::vector<GroupAnswer> answers;
    for (const GroupFit& g : a.groups) {
        const SecondaryFit& mm = g.laws.front();
        // The constants are taken by index from the first law's fit; s_low and s_high start as NaN
        // and become the smallest and largest S0 among the fitted curves.
        GroupAnswer answer{g.name, mm.constants[1], mm.constants[0], mm.constants[2], a.kcat, NaN,
                           NaN};
        for (int c : g.curves) {
            const double s = curves[c].s0;
            answer.s_low = std::isnan(answer.s_low) ? s : std::fmin(answer.s_low, s);
            answer.s_high = std::isnan(answer.s_high) ? s : std::fmax(answer.s_high, s);
        }
        // A group with no fitted curve gives the design verdict no answer.
        if (!g.curves.empty()) answers.push_back(answer);
    }
    a.design = design_verdict(verdicts, answers, conc_unit);
    return a;
}

// Uses the line method with the default choices, so the noise and ceiling match those
// analyse_rates gives its triage.
ProblemTriage triage_problem(const std::vector<RateCurve>& curves,
                             const std::vector<GroupAnswer>& answers, const std::string& conc_unit,
                             int threads) {
    const int n = static_cast<int>(curves.size());
    std::vector<CurveRates> rates(n);
    const double ceiling = highest_signal(curves);
    RatesChoices line;
    line.method = RateMethod::LINE;
    parallel_for(threads, n, [&](int c) {
        leave_out_ceiling(curves[c], ceiling, rates[c]);
        take_line_rate(curves[c], line, rates[c]);
    });
    std::vector<const InitialRate*> made;
    for (const CurveRates& r : rates)
        made.push_back(&r.rates[0]);
    const TriageContext context{pooled_sigma(made), ceiling};
    parallel_for(threads, n, [&](int c) { triage(curves[c], context, rates[c]); });
    ProblemTriage t;
    for (const CurveRates& r : rates)
        t.curves.push_back(r.triage);
    t.design = design_verdict(t.curves, answers, conc_unit);
    return t;
}
