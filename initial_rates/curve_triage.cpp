/*
 * Sorts each progress curve into one verdict and sums up what a whole design determines and what
 * to measure next. triage_curve first computes every statistic (a line's slope t, a parabola's
 * bend t and rate fall, a spline's conversion, a progress fit), then runs judge_saturation and the
 * later tests in a fixed order, stopping at the first that applies. design_verdict counts the
 * curves' verdicts, turns each group's constant estimates into text through tally and
 * constant_text, and appends advice, with advise_on_km adding the Km-range advice. at_ceiling uses
 * the same equality rule, equal_read, as the saturation test.
 */
#include "initial_rates/curve_triage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "initial_rates/polynomial_fit.h"
#include "initial_rates/smoothing_spline.h"
#include "text/number_text.h"

namespace {

// NaN marks a statistic that was not computed; every comparison with it is false, so an unknown
// curvature_t counts as no bend.
const double NaN = std::numeric_limits<double>::quiet_NaN();
// Equal reads: the same number read back, to this share (the signal is remade from the
// curve file's concentrations).
constexpr double EQUAL_READS = 1e-9;
// Residuals below this share of the values are rounding, not noise (as in rates/line_rate).
constexpr double ROUNDING = 1e-12;
// The design's advice: the range of S0 that determines Km and Vmax (0.2 to 5 Km), and the
// share of S0 a progress curve should use to show Km.
constexpr double S0_LOW = 0.2, S0_HIGH = 5.0;
// A Km that is a value is well spanned when the smallest S0 is at most 0.5 Km and the largest at
// least 2 Km.
constexpr double WELL_SPANNED_LOW = 0.5, WELL_SPANNED_HIGH = 2.0;
constexpr int PERCENT = 100;

// A share of 0.123 is printed as 12.3 to two significant digits; a NaN conversion, for a curve
// with neither line nor spline, gives "an unknown share".
std::string percent(double share) {
    return std::isfinite(share) ? significant(PERCENT * share, 2) + " %" : "an unknown share";
}

std::string g(double v, int digits = 4) {
    return significant(v, digits, NonFinite::UNDEFINED);
}

// The tolerance is relative, so at level 0 only an exact 0 counts as equal. At level 1000, reads
// within 1e-6 of it count.
bool equal_read(double s, double level) {
    return std::fabs(s - level) <= EQUAL_READS * std::fabs(level);
}

// The longest run of consecutive reads equal to `level`.
int run_at(const std::vector<double>& signal, double level) {
    // Any unequal read resets the run. For example, {5, 5, 4, 5, 5, 5} at level 5 gives 3.
    int longest = 0, run = 0;
    for (double s : signal) {
        run = equal_read(s, level) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Returns 0 for an empty vector; fmax skips NaN reads.
double scale_of(const std::vector<double>& v) {
    double scale = 0.0;
    for (double x : v)
        scale = std::fmax(scale, std::fabs(x));
    return scale;
}

// A coefficient over its standard error: with the plate's noise where it is known, else the
// fit's own, never below rounding.
double t_of(const PolynomialFit& fit, int j, double noise, double floor) {
    // The floor keeps the standard error above zero for a noiseless exact fit. NaN comes back when
    // no sigma is known or the standard error is still zero.
    double sigma = std::isfinite(noise) ? noise : fit.sigma();
    if (!std::isfinite(sigma)) return NaN;
    sigma = std::fmax(sigma, floor);
    const double se = sigma * std::sqrt(fit.unscaled(j, j));
    return se > 0.0 ? fit.c[j] / se : NaN;
}

// Reads left out above a given ceiling decide the verdict before any run is counted. The run is
// measured at the plate's highest signal where it is known, else at the curve's own highest read.
// When no test applies, t is left untouched.
void judge_saturation(const TriageCurve& c, const TriageContext& context, CurveTriage& t) {
    if (c.reads_above_ceiling > 0) {
        t.verdict = Verdict::SATURATED;
        t.ceiling_reads = c.reads_above_ceiling;
        t.reason = std::to_string(c.reads_above_ceiling) +
                   " reads at or above the ceiling given were left out";
        return;
    }
    const std::vector<double>& signal = c.signal.empty() ? c.value : c.signal;
    if (signal.empty()) return;
    const bool plate = std::isfinite(context.highest_signal);
    const double level =
        plate ? context.highest_signal : *std::max_element(signal.begin(), signal.end());
    const int run = run_at(signal, level);
    // A curve flat from end to end at its own highest read is no ceiling that it shows.
    if (run < CEILING_RUN || (!plate && run == static_cast<int>(signal.size()))) return;
    t.verdict = Verdict::SATURATED;
    t.ceiling_reads = run;
    t.reason = std::to_string(run) + " reads in a row at " + g(level, 6) +
               ", the highest signal: a plateau at the detector's ceiling";
}

// The first condition that holds gives the reason. The tests run in this order: too few points, no
// fit, no bend, Km at a fit limit, and lastly a wide standard error.
std::string initial_rate_reason(const CurveTriage& t, double s0) {
    const ProgressFit& p = t.progress;
    std::string why;
    if (t.points < SHAPE_POINTS)
        why = std::to_string(t.points) + " points are too few to fit Km to the curve";
    else if (!p.made)
        why = "Michaelis-Menten's curve could not be fitted to it";
    else if (!(t.curvature_t >= SHAPE_T))
        why = "it bends by no more than the noise (t = " + g(t.curvature_t, 2) +
              "): a straight line, whatever Km is";
    else if (p.km_at_limit)
        why = p.km < s0 ? "the curve is a straight line to its end: S0 lies far above Km "
                          "(zero order)"
                        : "the rate falls in proportion to S: S0 lies far below Km (first order)";
    else
        why = "Km from the curve alone has a relative standard error of " +
              percent(std::expm1(p.km_log_se));
    return "a rate, not Km: " + why + "; it used " + percent(t.conversion) + " of S0";
}

}  // namespace

// Walks maximal runs of equal reads, marking only those of CEILING_RUN or more. For example, {9,
// 9, 9, 2, 9, 9} at level 9 marks the first three reads. A NaN level marks none.
std::vector<bool> at_ceiling(const std::vector<double>& signal, double level) {
    const int n = static_cast<int>(signal.size());
    std::vector<bool> at(n, false);
    if (!std::isfinite(level)) return at;
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && equal_read(signal[j], level))
            ++j;
        if (j - i >= CEILING_RUN)
            for (int k = i; k < j; ++k)
                at[k] = true;
        // When read i is not equal, j stays at i, so i + 1 is taken to move on; otherwise the scan
        // skips the whole run.
        i = std::max(j, i + 1);
    }
    return at;
}

// Every enumerator has its case; "" is reached only for a value outside the enum.
const char* verdict_text(Verdict v) {
    switch (v) {
        case Verdict::INFORMATIVE:
            return "progress curve informative";
        case Verdict::INITIAL_RATE_ONLY:
            return "initial rate only";
        case Verdict::NO_ACTIVITY:
            return "no activity";
        case Verdict::NOT_THE_LAWS_SHAPE:
            return "not the law's shape";
        case Verdict::SATURATED:
            return "detector saturated";
    }
    return "";
}

const char* verdict_key(Verdict v) {
    switch (v) {
        case Verdict::INFORMATIVE:
            return "informative";
        case Verdict::INITIAL_RATE_ONLY:
            return "initial_rate_only";
        case Verdict::NO_ACTIVITY:
            return "no_activity";
        case Verdict::NOT_THE_LAWS_SHAPE:
            return "not_the_laws_shape";
        case Verdict::SATURATED:
            return "detector_saturated";
    }
    return "";
}

// n is the shorter of time and value, so a surplus of either is ignored.
CurveTriage triage_curve(const TriageCurve& c, const TriageContext& context) {
    CurveTriage t;
    const int n = static_cast<int>(std::min(c.time.size(), c.value.size()));
    t.points = n;
    // The rounding floor scales with the larger of the values' magnitude and S0. For example,
    // values up to 2 and S0 of 5 give 5e-12.
    const double floor = ROUNDING * std::fmax(scale_of(c.value), std::fabs(c.s0));
    const PolynomialFit line = polynomial_fit(c.time.data(), c.value.data(), n, 1, 0.0);
    if (line.made) {
        // The slope is negated so that consumption, a falling substrate, gives a positive
        // activity_t. The line's conversion, for example a slope of -0.01, a last time of 50 and
        // S0 of 5, gives 0.1. It stands only when the spline is not made.
        t.activity_t = -t_of(line, 1, context.noise, floor);
        t.conversion = -line.c[1] * c.time[n - 1] / c.s0;
    }
    // A parabola needs at least 4 points, leaving one residual degree of freedom for its standard
    // errors.
    const PolynomialFit parabola =
        n >= 4 ? polynomial_fit(c.time.data(), c.value.data(), n, 2, 0.0) : PolynomialFit{};
    if (parabola.made) {
        t.curvature_t = t_of(parabola, 2, context.noise, floor);
        // The rate is -dS/dt: -c1 at time 0 and -(c1 + 2 c2 t) at the last time. For example, a
        // start of 0.02 and an end of 0.01 give a rate_fall of 0.5.
        const double start = -parabola.c[1],
                     end = -(parabola.c[1] + 2.0 * parabola.c[2] * c.time[n - 1]);
        t.rate_fall = start != 0.0 ? 1.0 - end / start : NaN;
    }
    const SmoothingSpline spline(c.time, c.value);
    if (spline.made()) t.conversion = (spline.value(0.0) - spline.value(c.time[n - 1])) / c.s0;
    t.progress = progress_fit(c.time, c.value, c.s0);

    // Saturation is judged before everything else, even before the point count, so a plateau is
    // never reported as no activity.
    judge_saturation(c, context, t);
    if (t.verdict == Verdict::SATURATED) return t;
    if (n < 2) {
        t.verdict = Verdict::NO_ACTIVITY;
        t.reason = "fewer than 2 points: no change can be measured";
        return t;
    }
    // The bend's absolute value is used, so a significant bend either way keeps a flat-sloped
    // curve from being called inactive.
    const bool bends = std::fabs(t.curvature_t) >= SHAPE_T;
    if (std::fabs(t.activity_t) < ACTIVITY_T && !bends) {
        t.verdict = Verdict::NO_ACTIVITY;
        t.reason = "no change beyond the noise: the slope is " + g(t.activity_t, 2) +
                   " standard errors from 0";
        return t;
    }
    // activity_t of -3 or less means the substrate rises; this and the next test need SHAPE_POINTS
    // points.
    if (n >= SHAPE_POINTS && t.activity_t <= -ACTIVITY_T) {
        t.verdict = Verdict::NOT_THE_LAWS_SHAPE;
        t.reason = "the substrate rises over the curve (" + g(-t.activity_t, 2) +
                   " standard errors): no consumption to take a rate of";
        return t;
    }
    if (n >= SHAPE_POINTS && t.curvature_t <= -SHAPE_T) {
        t.verdict = Verdict::NOT_THE_LAWS_SHAPE;
        t.reason = "the rate rises over the curve (its bend is " + g(-t.curvature_t, 2) +
                   " standard errors the wrong way): a lag or an activation, which "
                   "Michaelis-Menten never makes";
        return t;
    }
    // A bend alone or a determined Km alone is not enough; both are needed. A non-finite
    // curvature_t fails the test.
    if (t.progress.determined && t.curvature_t >= SHAPE_T) {
        t.verdict = Verdict::INFORMATIVE;
        // expm1 turns the standard error of log Km into a relative one; for example, 0.1 gives
        // about 10.5 %.
        t.reason = "Km from the curve alone: " + g(t.progress.km) + ", relative standard error " +
                   percent(std::expm1(t.progress.km_log_se)) + "; it used " +
                   percent(t.conversion) + " of S0";
        return t;
    }
    t.verdict = Verdict::INITIAL_RATE_ONLY;
    t.reason = initial_rate_reason(t, c.s0);
    return t;
}

namespace {

// largest_below is the largest upper bound among BELOW results, and smallest_above the smallest
// lower bound among ABOVE results. Each stays NaN until such a result is met.
struct Tally {
    int value = 0, below = 0, above = 0, not_determined = 0;
    double largest_below = NaN, smallest_above = NaN;  // the bounds met
    int total() const { return value + below + above + not_determined; }
};

// which selects km, rate or specificity. Any estimate other than VALUE, BELOW or ABOVE counts as
// not determined.
Tally tally(const std::vector<GroupAnswer>& groups, ConstantResult GroupAnswer::*which) {
    Tally t;
    for (const GroupAnswer& group : groups) {
        const ConstantResult& c = group.*which;
        switch (c.estimate) {
            case Estimate::VALUE:
                ++t.value;
                break;
            case Estimate::BELOW:
                ++t.below;
                t.largest_below =
                    std::isnan(t.largest_below) ? c.high : std::fmax(t.largest_below, c.high);
                break;
            case Estimate::ABOVE:
                ++t.above;
                t.smallest_above =
                    std::isnan(t.smallest_above) ? c.low : std::fmin(t.smallest_above, c.low);
                break;
            default:
                ++t.not_determined;
        }
    }
    return t;
}

// A single group gets no count, so the text reads just "determined"; 3 of 96 gives " in 3 of 96
// groups".
std::string of_groups(int count, int total) {
    return total > 1 ? " in " + std::to_string(count) + " of " + std::to_string(total) + " groups"
                     : "";
}

// The parts are joined with "; "; no groups gives an empty string.
std::string constant_text(const Tally& t) {
    const int total = t.total();
    std::vector<std::string> parts;
    if (t.value > 0) parts.push_back("determined" + of_groups(t.value, total));
    if (t.below > 0) parts.push_back("bounded from above only" + of_groups(t.below, total));
    if (t.above > 0) parts.push_back("bounded from below only" + of_groups(t.above, total));
    if (t.not_determined > 0)
        parts.push_back("not determined" + of_groups(t.not_determined, total));
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k)
        text += (k == 0 ? "" : "; ") + parts[k];
    return text;
}

std::string with_unit(double v, const std::string& unit) {
    return g(v) + (unit.empty() ? "" : " " + unit);
}

// "in 2 of 96 groups (v003, v017)": the first few named.
std::string named(const std::vector<const GroupAnswer*>& some, int total) {
    // At most five names are shown, then ", ..." for the rest.
    constexpr std::size_t NAMED = 5;
    std::string names;
    for (std::size_t k = 0; k < some.size() && k < NAMED; ++k)
        names += (k == 0 ? "" : ", ") + some[k]->name;
    if (some.size() > NAMED) names += ", ...";
    return "in " + std::to_string(some.size()) + " of " + std::to_string(total) + " groups (" +
           names + ")";
}

// The S0 range is taken over all groups. The targets scale the tightest bound met: Km > 40 advises
// S0 up to 200 (5 times), and Km < 10 advises S0 down to 2 (0.2 times).
void advise_on_km(const std::vector<GroupAnswer>& groups, const std::string& unit,
                  std::vector<std::string>& next) {
    const Tally km = tally(groups, &GroupAnswer::km);
    std::vector<const GroupAnswer*> above, below, unknown;
    double s_low = NaN, s_high = NaN;
    for (const GroupAnswer& group : groups) {
        s_low = std::isnan(s_low) ? group.s_low : std::fmin(s_low, group.s_low);
        s_high = std::isnan(s_high) ? group.s_high : std::fmax(s_high, group.s_high);
        if (group.km.estimate == Estimate::ABOVE) above.push_back(&group);
        if (group.km.estimate == Estimate::BELOW) below.push_back(&group);
        if (group.km.estimate == Estimate::NOT_DETERMINED) unknown.push_back(&group);
    }
    const int total = static_cast<int>(groups.size());
    // Group names are given only when there is more than one group.
    const auto where = [total](const std::vector<const GroupAnswer*>& some) {
        return total > 1 ? " " + named(some, total) : std::string();
    };
    if (km.above > 0)
        next.push_back("Km > " + with_unit(km.smallest_above, unit) + where(above) +
                       ": the rates rise in proportion to S0 up to the largest, " +
                       with_unit(s_high, unit) +
                       ", so only kcat/Km (Vmax/Km) is determined: add S0 up to " +
                       with_unit(S0_HIGH * km.smallest_above, unit) +
                       " or more, as far as the substrate dissolves");
    if (km.below > 0)
        next.push_back("Km < " + with_unit(km.largest_below, unit) + where(below) +
                       ": every S0 down to the smallest, " + with_unit(s_low, unit) +
                       ", saturates the enzyme, so only Vmax (kcat) is determined: add S0 down "
                       "to " +
                       with_unit(S0_LOW * km.largest_below, unit) + " (a more sensitive read)");
    if (km.not_determined > 0)
        next.push_back("Km not determined" + where(unknown) +
                       ": too few rates, or too much scatter; measure 6 to 8 S0 from 0.2 to 5 "
                       "times the expected Km, in duplicate");
    // Groups whose Km is a value but whose S0 do not reach 2 Km, or start above Km / 2.
    std::vector<const GroupAnswer*> short_above, short_below;
    // Only value Km are checked. With Km 10, a largest S0 of 15 (below 20) is short above, and a
    // smallest S0 of 6 (above 5) is short below. The messages quote the first such group's
    // numbers.
    for (const GroupAnswer& group : groups) {
        if (group.km.estimate != Estimate::VALUE) continue;
        if (group.s_high < WELL_SPANNED_HIGH * group.km.value) short_above.push_back(&group);
        if (group.s_low > WELL_SPANNED_LOW * group.km.value) short_below.push_back(&group);
    }
    if (!short_above.empty()) {
        const GroupAnswer& g = *short_above.front();
        next.push_back((total > 1 ? named(short_above, total) + ": " : std::string()) +
                       "the largest S0 is below 2 Km (" + with_unit(g.s_high, unit) + " against " +
                       with_unit(g.km.value, unit) + "): add S0 up to 5 Km, " +
                       with_unit(S0_HIGH * g.km.value, unit) + ", to pin Vmax down");
    }
    if (!short_below.empty()) {
        const GroupAnswer& g = *short_below.front();
        next.push_back((total > 1 ? named(short_below, total) + ": " : std::string()) +
                       "the smallest S0 is above Km / 2 (" + with_unit(g.s_low, unit) +
                       " against " + with_unit(g.km.value, unit) + "): add S0 down to Km / 5, " +
                       with_unit(S0_LOW * g.km.value, unit) + ", to pin Km down");
    }
}

}  // namespace

// counts is indexed by the enum's order, which VERDICTS must match. The advice keeps a fixed
// order: saturation, no activity, wrong shape, Km range, enzyme concentration, then what the
// progress curves can show.
DesignVerdict design_verdict(const std::vector<CurveTriage>& curves,
                             const std::vector<GroupAnswer>& groups, const std::string& conc_unit) {
    DesignVerdict d;
    for (const CurveTriage& c : curves)
        ++d.counts[static_cast<int>(c.verdict)];
    const auto count = [&d](Verdict v) { return d.counts[static_cast<int>(v)]; };
    // Whether constants are named for kcat is taken from the first group alone.
    const bool kcat = !groups.empty() && groups.front().kcat;
    if (!groups.empty()) {
        d.constants.emplace_back("km", constant_text(tally(groups, &GroupAnswer::km)));
        d.constants.emplace_back(kcat ? "kcat" : "vmax",
                                 constant_text(tally(groups, &GroupAnswer::rate)));
        if (kcat)
            d.constants.emplace_back("kcat_km",
                                     constant_text(tally(groups, &GroupAnswer::specificity)));
    }
    const int total = static_cast<int>(curves.size());
    const auto curves_text = [total](int n) {
        return std::to_string(n) + " of " + std::to_string(total) + " curves";
    };
    if (count(Verdict::SATURATED) > 0)
        d.next.push_back(curves_text(count(Verdict::SATURATED)) +
                         " reach the detector's ceiling: dilute the reporter, shorten the path or "
                         "lower the gain; the reads at the ceiling are no measurement "
                         "(--max-signal X leaves them out)");
    if (count(Verdict::NO_ACTIVITY) > 0)
        d.next.push_back(curves_text(count(Verdict::NO_ACTIVITY)) +
                         " show no activity: unless they are blanks, check their enzyme and "
                         "substrate, or read longer");
    if (count(Verdict::NOT_THE_LAWS_SHAPE) > 0)
        d.next.push_back(curves_text(count(Verdict::NOT_THE_LAWS_SHAPE)) +
                         " do not have Michaelis-Menten's shape (a lag, an activation or a rising "
                         "substrate): look at their panels; --method spline takes the steepest "
                         "fall after a lag");
    if (!groups.empty()) advise_on_km(groups, conc_unit, d.next);
    if (!kcat && !groups.empty())
        d.next.push_back(
            "give each curve's enzyme concentration (a layout's enzyme column) for "
            "kcat and kcat/Km");
    const int informative = count(Verdict::INFORMATIVE);
    // Advice on informative curves replaces the advice on initial rates. Neither is given when
    // every curve is saturated, inactive or of the wrong shape.
    if (informative > 0)
        d.next.push_back(curves_text(informative) +
                         " determine Km on their own: velkor-report fits Km to the progress "
                         "curves themselves");
    else if (count(Verdict::INITIAL_RATE_ONLY) > 0)
        d.next.push_back(
            "no curve determines Km on its own: to fit Km to progress curves, read "
            "until about half of S0 is used, with S0 near Km");
    return d;
}
