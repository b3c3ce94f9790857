/*
 * Turns the results held in an Analysis into warnings, each appended to report.warnings with the
 * parameter file, a kind tag and an English message. warn_about_fit is the main entry: it checks
 * the held fit's constant 0 and its interval, then the free fit's constants (only when the answer
 * is the free fit), the held constants against the free fit, and whether the held fit is an answer
 * at all. It then checks the answer fit's convergence and its residuals' runs, and last adds the
 * experiment's warnings. warn_about_free_fit_only runs the free fit's checks alone, and
 * warn_beyond_fit_program compares the problem's size with FIT_PROGRAM_PLOTS and
 * FIT_PROGRAM_POINTS. The order of the calls sets the order of the messages.
 */
#include "analysis/fit_warnings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/experiment_warnings.h"
#include "problem/fit_program_limits.h"
#include "text/number_text.h"

namespace {

// A held constant this many standard errors or more from its free-fit value is at odds
// with the data.
constexpr double HELD_STANDARD_ERRORS = 2.0;
// Below this p the residuals' signs are taken to run in stretches.
constexpr double RUNS_LEVEL = 0.05;
// Stretches named in the warning about the residuals.
constexpr int STRETCHES_NAMED = 3;

// Every warning from this file passes the same 0 after the parameter file; only the kind tag and
// the message differ between them.
void warn(Analysis& report, const char* kind, const std::string& message) {
    report.warnings.emplace_back(report.parameter_file, 0, kind, message);
}

// Six significant digits in printf's %g style: 1234567 is written 1.23457e+06 and 0.5 as 0.5.
std::string number(double v) {
    return number_text(v, "%.6g");
}

// Exactly 0 is tested first, so a value clamped to 0 gets only the clamp warning even when 0 also
// lies outside the range. A NaN value fails both comparisons and gets no warning here.
void warn_about_value(Analysis& report) {
    auto name = [&report](int j) { return report.name(j); };
    const double value = report.constants[0];
    const double low = report.ranges.constant_min[0], high = report.ranges.constant_max[0];
    if (value == 0.0) {
        warn(report, "km_clamped",
             name(0) + " is held at 0: the fit asked for a negative " + name(0) +
                 ", which the objective replaces by 0, so the result is a bound, not an "
                 "estimate");
    } else if (value < low || value > high) {
        warn(report, "km_outside_range",
             "the fitted " + name(0) + " " + number(value) + " lies outside the range " +
                 number(low) + " .. " + number(high) +
                 " given for constant 0: the range only sets the start of the fit (its "
                 "midpoint) and does not bound it");
    }
}

// The held fit's interval: its ends that were not found.
void warn_about_end(const IntervalEnd& end, int side, Analysis& report) {
    // side below 0 names the lower end and any other value the upper end; the caller passes -1 and
    // +1.
    const std::string name = report.name(0);
    const std::string which = std::string("the ") + (side < 0 ? "lower" : "upper") +
                              " end of the 95 % interval of " + name;
    // FOUND adds nothing. NOT_FOUND shares the kind tag "interval_undefined" with UNDEFINED but
    // quotes end.reason instead of a value.
    switch (end.kind) {
        case IntervalEnd::FOUND:
            return;
        case IntervalEnd::UNDEFINED:
            warn(report, "interval_undefined",
                 which + " is undefined: the sum of squares is not a number at " + name + " = " +
                     number(end.value));
            return;
        case IntervalEnd::UNBOUNDED:
            warn(report, "interval_unbounded",
                 which + " is unbounded: the sum of squares stays below the level up to " + name +
                     " = " + number(end.value));
            return;
        case IntervalEnd::NOT_FOUND:
            warn(report, "interval_undefined", which + " was not found: " + end.reason);
            return;
    }
}

// The value is always checked. After that the else-if chain gives at most one of curves that never
// move, no dependence, an exact match or the interval's ends, in that priority. The ends are
// looked at only when none of the first three holds and an interval was made.
void warn_about_held_fit(Analysis& report) {
    const std::string name = report.name(0);
    const HeldResult& fit = report.held;
    warn_about_value(report);
    if (fit.never_moves) {
        warn(report, "not_determined",
             "the rate is zero at the start of every curve, so the simulated curves never "
             "leave their initial concentrations and " +
                 name + " cannot be determined: no standard error and no interval are given");
    } else if (fit.no_dependence) {
        warn(report, "not_determined",
             "the simulated values do not depend on " + name + ": " + name +
                 " cannot be determined");
    } else if (fit.interval.exact_match) {
        warn(report, "exact_fit",
             "the curves are matched exactly (the sum of squares is 0): " + name +
                 " has no 95 % interval");
    } else if (fit.interval.made) {
        warn_about_end(fit.interval.lower, -1, report);
        warn_about_end(fit.interval.upper, +1, report);
    }
}

// The entries are model parameter indices, named through parameter_label, and are joined in plain
// English: three give "a, b and c", one gives "a" and none gives "".
std::string names_of(const Analysis& report, const std::vector<int>& constants) {
    std::string names;
    for (std::size_t k = 0; k < constants.size(); ++k)
        names += (k == 0                      ? ""
                  : k + 1 == constants.size() ? " and "
                                              : ", ") +
                 parameter_label(report.model, constants[k]);
    return names;
}

// A constant bounded on one side only, in words.
std::string bound_text(const Analysis& report, int j, const ConstantResult& c) {
    // A unit is added only for affinity and divisor constants, and only when the report has a
    // concentration unit. A BELOW estimate quotes its upper end c.high and an ABOVE estimate its
    // lower end c.low, for example "name < 0.5 mM (95 %)".
    const std::string unit = report.conc_unit.empty() ? "" : " " + report.conc_unit;
    const bool concentration = report.law.constants[j].role == ConstantRole::AFFINITY ||
                               report.law.constants[j].role == ConstantRole::DIVISOR;
    return report.name(j) +
           (c.estimate == Estimate::BELOW ? " < " + number(c.high) : " > " + number(c.low)) +
           (concentration ? unit : "") + " (95 %)";
}

// Whether the free fit's Jacobian found law constant j undetermined.
bool named_undetermined(const Analysis& report, int j) {
    // The not-determined sets hold model parameter indices, so law constant j is first mapped
    // through the first row of law_parameters before it is searched for.
    const int parameter = report.model.law_parameters[0][static_cast<std::size_t>(j)];
    for (const std::vector<int>& set : report.free_fit.covariance.not_determined)
        if (std::find(set.begin(), set.end(), parameter) != set.end()) return true;
    return false;
}

// A BELOW estimate means that only an upper bound is known, hence from_above. The limit is named
// only when the value sits at 0 or at infinity. Every other limit is called the search's limit.
void warn_about_constant(Analysis& report, int j) {
    const ConstantResult& c = report.free(j);
    const std::string name = report.name(j);
    switch (c.estimate) {
        case Estimate::BELOW:
        case Estimate::ABOVE: {
            const bool from_above = c.estimate == Estimate::BELOW;
            warn(report, "bound",
                 "the free fit bounds " + name + " on one side only: " + bound_text(report, j, c) +
                     ". Its sum of squares stays within the 95 % level " +
                     (from_above ? "all the way down to " : "all the way up to ") +
                     (c.value == 0.0 || std::isinf(c.value) ? number(c.value)
                                                            : "the search's limit") +
                     ", so it has a bound, not a value with a standard error" +
                     bound_meaning(report.law.constants[j].role, from_above));
            return;
        }
        // The early return is what keeps a constant already reported in a not-determined set from
        // being reported twice.
        case Estimate::NOT_DETERMINED:
            // One the Jacobian already named (warn_about_free_fit) is said once, there.
            if (named_undetermined(report, j)) return;
            warn(report, "not_determined",
                 "the free fit does not determine " + name +
                     ": its sum of squares stays within the 95 % level on both sides, so "
                     "neither a value nor a bound can be given");
            return;
        default:
            break;
    }
    // Only undefined ends and ends that were not found are reported here; FOUND and UNBOUNDED ends
    // add nothing.
    const auto end_not_found = [&](const IntervalEnd& end, const char* side) {
        if (end.kind != IntervalEnd::UNDEFINED && end.kind != IntervalEnd::NOT_FOUND) return;
        warn(report, "interval_undefined",
             std::string("the ") + side + " end of the free fit's 95 % interval of " + name +
                 (end.kind == IntervalEnd::UNDEFINED
                      ? " is undefined: the sum of squares is not a number at " + name + " = " +
                            number(end.value)
                      : " was not found: " + end.reason));
    };
    // The ends are checked only for an interval from the profile, not for a linear one, and only
    // when one was made.
    if (!c.linear_interval && c.interval.made) {
        end_not_found(c.interval.lower, "lower");
        end_not_found(c.interval.upper, "upper");
    }
}

// A decay rate below 0: the activity rises during the run.
void warn_about_rising_activity(Analysis& report, int j) {
    const ConstantResult& c = report.free(j);
    // The test !(value < 0) also skips a NaN value. clear needs a proper estimate whose whole 95 %
    // interval lies below 0.
    if (report.law.constants[j].role != ConstantRole::DECAY_RATE || !(c.value < 0.0)) return;
    const bool clear = c.estimate == Estimate::VALUE && c.high < 0.0;
    // With a value of -0.02 and a standard error of 0.005, the ratio quoted is 0.02 / 0.005 = 4
    // standard errors below 0.
    warn(report, "rising_activity",
         "the free fit's " + report.name(j) + " is " + number(c.value) +
             (std::isfinite(c.standard_error)
                  ? " ± " + significant(c.standard_error, 2) + " (" +
                        significant(std::fabs(c.value) / c.standard_error, 2) +
                        " standard errors below 0)"
                  : "") +
             ": below 0 the enzyme's activity rises during the run, a lag or an activation, "
             "not a loss. " +
             (clear ? "Its 95 % interval lies below 0: look for a lag (the enzyme or substrate "
                      "not mixed at time 0, a slow temperature equilibration, a coupled assay's "
                      "lag) before quoting any constant of this law"
                    : "Its 95 % interval reaches 0, so a rise is not shown"));
}

void warn_about_free_fit(Analysis& report) {
    const ModelFit& free = report.free_fit;
    // Nothing is said about a free fit that was not made.
    if (!free.made) return;
    // One warning is given for each not-determined set. A set of two or more constants is worded
    // as constants that cannot be told apart, and a single constant as one the curves do not
    // depend on.
    for (const std::vector<int>& set : free.covariance.not_determined)
        warn(report, "not_determined",
             "the free fit cannot tell " + names_of(report, set) +
                 (set.size() > 1 ? " apart: the curves change alike with each of them"
                                 : " from the others: the curves do not depend on it") +
                 ", so the data do not determine " + (set.size() > 1 ? "them" : "it") +
                 ". It is held at its value, with no standard error or interval, and the others' "
                 "are worked out with it held");
    // For each law constant the run-off warning for a divisor, the constant's own estimate and
    // interval, and a decay rate below 0 are checked in turn, so one constant can draw more than
    // one warning.
    for (int j = 0; j < report.constant_count(); ++j) {
        if (std::isinf(report.free(j).value) &&
            report.law.constants[j].role == ConstantRole::DIVISOR)
            warn(report, "not_determined",
                 "the free fit's " + report.name(j) +
                     " ran off to infinity: the curves show none of its term, so the law is the "
                     "one it tends to as " +
                     report.name(j) +
                     " grows; the other constants' standard errors and intervals are those of "
                     "that law");
        warn_about_constant(report, j);
        warn_about_rising_activity(report, j);
    }
}

// A NaN end is written as unbounded, so NaN and 3 give "unbounded .. 3".
std::string interval_text(double low, double high) {
    return (std::isnan(low) ? std::string("unbounded") : number(low)) + " .. " +
           (std::isnan(high) ? std::string("unbounded") : number(high));
}

// A held constant far from the data's value, or intervals of constant 0 that do not meet.
void warn_about_held_constants(Analysis& report) {
    auto name = [&report](int j) { return report.name(j); };
    const ModelFit& free = report.free_fit;
    // Distances are measured in the free fit's standard errors, so nothing is checked without a
    // made fit and a defined covariance.
    if (!free.made || !free.covariance.defined) return;
    std::string far;
    // The loop starts at 1 because constant 0 is the one the held fit estimates, while the others
    // are held.
    for (int j = 1; j < report.constant_count(); ++j) {
        const double se = report.free(j).standard_error;
        // A held value of 2, with a free value of 1.5 and a standard error of 0.2, gives 0.5 / 0.2
        // = 2.5, which exceeds HELD_STANDARD_ERRORS and is listed. A NaN distance fails the test
        // below and is skipped.
        const double distance = std::fabs(report.constants[j] - report.free(j).value) / se;
        if (!(distance > HELD_STANDARD_ERRORS)) continue;
        far += (far.empty() ? "" : "; ") + name(j) + " is held at " + number(report.constants[j]) +
               ", but the free fit gives " + number(report.free(j).value) + " ± " +
               significant(se, 2) + ", " + significant(distance, 2) + " standard errors away";
    }
    const double free_low = report.free(0).low, free_high = report.free(0).high;
    // ci95 holds the held fit's interval as low and high. The two intervals are apart only if one
    // lies wholly beyond the other, as with 1 .. 2 against 2.5 .. 4. A NaN (unbounded) end never
    // counts as apart.
    const bool apart =
        (!std::isnan(report.ci95[1]) && !std::isnan(free_low) && report.ci95[1] < free_low) ||
        (!std::isnan(report.ci95[0]) && !std::isnan(free_high) && report.ci95[0] > free_high);
    // One warning gathers both kinds of disagreement, and it is given only if at least one of them
    // is found.
    if (far.empty() && !apart) return;
    std::string held_list;
    for (int j = 1; j < report.constant_count(); ++j)
        held_list += (j == 1 ? "" : ", ") + name(j) + " " + number(report.constants[j]);
    std::string message = "the held fit's " + name(0) + " " + number(report.constants[0]) +
                          " (with " + held_list + " held) and the free fit's " + name(0) + " " +
                          number(report.free(0).value) + " ± " +
                          significant(report.free(0).standard_error, 2) + " disagree: ";
    if (!far.empty()) message += far;
    if (apart) {
        message += std::string(far.empty() ? "" : "; ") + "their 95 % intervals, " +
                   interval_text(report.ci95[0], report.ci95[1]) + " and " +
                   interval_text(free_low, free_high) + ", do not overlap";
    }
    message += ". The held " + name(0) +
               " rests on the value you held, not on the data: centre "
               "the range of each held constant on its free-fit value (its midpoint is the "
               "value held), or quote the free fit";
    warn(report, "held_constant", message);
}

void warn_about_runs(const ResidualRuns& runs, const std::string& fit, Analysis& report) {
    // With no runs test but at least two residuals, the comment below takes every curve's
    // residuals to have one sign. With fewer than two residuals nothing is said.
    if (!runs.made && runs.positive + runs.negative >= 2) {
        // No curve has residuals of both signs: no runs test, and the plainest misfit of all.
        warn(report, "residual_pattern",
             "every curve's residuals of the " + fit + " have one sign (" +
                 std::to_string(runs.positive) + " above the fit, " +
                 std::to_string(runs.negative) +
                 " below, no curve with both): the runs test cannot be computed, and the law "
                 "does not follow the curves' shape. Look for a wrong initial concentration or "
                 "time zero, a signal read as a concentration, or a mechanism the law lacks");
        return;
    }
    // A NaN p-value fails the test and gives no warning.
    if (!runs.made || !(runs.p_value < RUNS_LEVEL)) return;
    std::string stretches;
    // At most STRETCHES_NAMED stretches are named, and the listing stops at the first one shorter
    // than 2 points. Entries of 6, 4 and 1 points name only the first two.
    for (int s = 0; s < STRETCHES_NAMED && s < static_cast<int>(runs.longest.size()); ++s) {
        const SignStretch& st = runs.longest[s];
        if (st.length < 2) break;
        stretches += (stretches.empty() ? "" : "; ") + report.curves[st.curve].file + ": " +
                     std::to_string(st.length) + " points in a row " +
                     (st.sign > 0 ? "above" : "below") + " the fit, points " +
                     std::to_string(st.first) + " to " + std::to_string(st.last);
    }
    warn(report, "residual_pattern",
         "the residuals of the " + fit + " run in long stretches of one sign (" +
             std::to_string(runs.runs) + " runs where " + significant(runs.expected, 3) +
             " are expected, p = " + significant(runs.p_value, 2) + ")" +
             (stretches.empty() ? "" : ": " + stretches) +
             ". The law does not follow the curves' shape; the usual causes are inhibition by "
             "the product, a loss of enzyme activity during the run, or a wrong initial "
             "concentration or time zero");
}

}  // namespace

// from_above is true when only an upper bound is known. Each non-empty text begins with ": " so
// that it can be appended to the sentence that gives the bound. A role and direction with no
// advice gets "".
std::string bound_meaning(ConstantRole role, bool from_above) {
    switch (role) {
        case ConstantRole::AFFINITY:
            return from_above ? ": the curves fall at a steady rate (zero order) at these initial "
                                "concentrations, all well above it. To measure it, add curves "
                                "at lower initial concentrations, near and below the bound"
                              : ": the curves fall in proportion to the substrate (first "
                                "order) at these initial concentrations, all well below it. To "
                                "measure it, add curves at higher initial concentrations";
        case ConstantRole::MAXIMAL_RATE:
            return from_above ? ""
                              : ": the curves never approach saturation. To measure it, add "
                                "curves at higher initial concentrations";
        case ConstantRole::DIVISOR:
            return from_above ? ""
                              : ": the curves show none of its effect within these "
                                "concentrations, so they are described as well without it. To "
                                "measure it, add curves with higher concentrations of what it "
                                "divides";
        case ConstantRole::DECAY_RATE:
            return from_above ? ": no loss of activity is seen beyond that. To measure it, "
                                "record the curves for longer"
                              : "";
        case ConstantRole::RATE_CONSTANT:
            return from_above ? ""
                              : ": the curves show no limit of this step's rate within the "
                                "data; a faster step changes them no more";
    }
    // This is reached only by a role value that none of the cases lists.
    return "";
}

namespace {

// The held fit's constant 0 where it is no answer: the data do not determine it (the free fit
// gives a bound or nothing), or a constant it holds came from a degenerate range.
void warn_held_not_answer(Analysis& report) {
    // The first reason found wins. The free fit's bound on constant 0, or its failure to determine
    // it, is taken first; after that comes the first held constant whose range has no width.
    const std::string name = report.name(0);
    std::string why;
    if (report.free_fit.made) {
        const ConstantResult& km = report.free(0);
        if (km.estimate == Estimate::BELOW || km.estimate == Estimate::ABOVE)
            why = "the data bound " + name + " on one side only (" + bound_text(report, 0, km) +
                  ", the free fit)";
        else if (km.estimate == Estimate::NOT_DETERMINED)
            why = "the data do not determine " + name + " (the free fit)";
    }
    // A range counts as having no width when its maximum is not above its minimum, as with 1 .. 1;
    // a NaN end also counts. The loop stops as soon as a reason has been found.
    for (int j = 1; j < report.constant_count() && why.empty(); ++j)
        if (!(report.ranges.constant_max[j] > report.ranges.constant_min[j]))
            why = "the range of " + report.name(j) + " has no width (" +
                  number(report.ranges.constant_min[j]) + " .. " +
                  number(report.ranges.constant_max[j]) +
                  "): the value held is no estimate the data gave";
    if (why.empty()) return;
    std::string held;
    for (int j = 1; j < report.constant_count(); ++j)
        held += (j == 1 ? "" : ", ") + report.name(j) + " " + number(report.constants[j]);
    warn(report, "held_not_answer",
         "the held fit's " + name + " " + number(report.constants[0]) + " rests on " + held +
             " held, and is no answer: " + why +
             ". Its section stands for what the fit program prints; quote the answer at the top");
}

}  // namespace

namespace {

// A fit that stopped before its test of convergence was met: its constants are the best point
// found, not the optimum.
void warn_not_converged(Analysis& report, const ModelFit& fit, const std::string& name) {
    // A fit that was not made gets no warning about convergence.
    if (!fit.made || fit.converged) return;
    warn(report, "not_converged",
         "the " + name + " stopped before it converged (after " +
             std::to_string(fit.optimum.iterations) +
             " steps, or where no step lowered its sum of squares any more while the undamped "
             "step still promised more than its rounding): its constants are the best point "
             "found, not the optimum. Its sum of squares is flat there; where its intervals are "
             "wide or bounds, that is why. Fewer constants, or curves that determine them, "
             "make the optimum sharp");
}

}  // namespace

// The held fit, the held constants and the held fit's standing as an answer are always checked.
// The free fit's constants are checked only when the free fit is the answer. The residuals' runs
// are checked for every answer except the experiment's fit.
void warn_about_fit(Analysis& report) {
    warn_about_held_fit(report);
    // The constants and the residuals are judged on the answer: the fit the user asked for.
    if (report.answer.fit == AnswerFit::FREE) warn_about_free_fit(report);
    warn_about_held_constants(report);
    warn_held_not_answer(report);
    const ModelFit& answer = report.answer_fit();
    // The label names the answer fit in the convergence and runs messages.
    const char* fit = report.answer.fit == AnswerFit::EXPERIMENT ? "experiment's fit"
                      : report.answer.fit == AnswerFit::FREE     ? "free fit"
                                                                 : "held fit";
    warn_not_converged(report, answer, fit);
    if (report.answer.fit != AnswerFit::EXPERIMENT) warn_about_runs(answer.runs, fit, report);
    warn_about_experiment(report);
}

void warn_about_free_fit_only(Analysis& report) {
    warn_not_converged(report, report.free_fit, "free fit");
    warn_about_free_fit(report);
    warn_about_runs(report.free_fit.runs, "free fit", report);
}

bool warn_beyond_fit_program(int plot_lines, const std::vector<MeasuredCurve>& curves,
                             Analysis& report) {
    std::string longer;
    int longer_count = 0;
    // Only the curves the fit program would read, the first FIT_PROGRAM_PLOTS, are checked for
    // points. Curves beyond them are covered by the curve count.
    for (int p = 0; p < static_cast<int>(curves.size()) && p < FIT_PROGRAM_PLOTS; ++p) {
        const int points = static_cast<int>(curves[p].time.size());
        if (points <= FIT_PROGRAM_POINTS) continue;
        // Only the first three long curves are named, by their 1-based numbers. With five long
        // curves, three are named and the rest appear as "and 2 more".
        if (++longer_count <= 3)
            longer += (longer.empty() ? "" : ", ") + std::to_string(p + 1) + " (" +
                      std::to_string(points) + " points)";
    }
    // When the problem fits within both limits, no warning is made and false is returned.
    if (plot_lines <= FIT_PROGRAM_PLOTS && longer_count == 0) return false;
    std::string message = "this problem is larger than " + report.program + " reads, " +
                          std::to_string(FIT_PROGRAM_PLOTS) + " curves of " +
                          std::to_string(FIT_PROGRAM_POINTS) + " points: ";
    if (plot_lines > FIT_PROGRAM_PLOTS)
        message += "it would fit curves 1 to " + std::to_string(FIT_PROGRAM_PLOTS) + " of the " +
                   std::to_string(plot_lines) + " (from " + report.curves.front().file + " to " +
                   report.curves[FIT_PROGRAM_PLOTS - 1].file + ")";
    if (longer_count > 0)
        message += std::string(plot_lines > FIT_PROGRAM_PLOTS ? ", and " : "") +
                   "it would read only the first " + std::to_string(FIT_PROGRAM_POINTS) +
                   " points of curve" + (longer_count > 1 ? "s " : " ") + longer +
                   (longer_count > 3 ? " and " + std::to_string(longer_count - 3) + " more" : "");
    message += ". This report fits all of it, so " + report.program + "'s " + report.name(0) +
               " would differ from the held fit's here. Split the problem, or quote "
               "this report's fits";
    warn(report, "beyond_fit_program", message);
    return true;
}
