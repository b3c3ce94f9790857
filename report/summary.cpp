/*
 * Prints the report's summary on standard output, from a finished Analysis, in a fixed order.
 * First comes the answer the user asked for and the points that were left out. Then comes the fit
 * program's own fit, with constant 0 fitted and the others held at their midpoints, and how
 * constant 0 moves when each held constant sits at its range ends. Next, the held and free fits
 * are shown side by side in padded columns, followed by the experiment's summary, the design lines
 * and the warnings. The small helpers in the anonymous namespaces only format numbers and rows,
 * and they write nothing but standard output.
 */
#include "report/summary.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "analysis/answer.h"
#include "analysis/triage_outputs.h"
#include "report/experiment_output.h"
#include "text/number_text.h"

namespace {

// %.Ng, or "undefined" for NaN.
std::string g(double v, int digits = 6) {
    return significant(v, digits, NonFinite::UNDEFINED);
}

// The fit program's own format, so the two can be compared digit for digit.
std::string e5(double v) {
    return number_text(v, "%10.5e");
}

std::string with_unit(const std::string& value, const std::string& unit) {
    // A unit is added only to a real number, so a bare "undefined" never reads as a quantity with
    // a unit.
    return unit.empty() || value == "undefined" ? value : value + " " + unit;
}

void line(const std::string& label, const std::string& value) {
    // The label is left-aligned in 22 columns so every value starts at the same column, and
    // snprintf cuts a label longer than 31 bytes. For example, "sum of squares" (14 characters)
    // gets 8 blanks.
    char head[32];
    std::snprintf(head, sizeof head, "%-22s", label.c_str());
    std::cout << head << value << std::endl;
}

// Counts every point of every curve, compared or not, as the "of M" in the "points compared" line.
int point_count(const Analysis& report) {
    int points = 0;
    for (const CurveResult& curve : report.curves)
        points += static_cast<int>(curve.points.size());
    return points;
}

std::string interval(const Analysis& report) {
    const double low = report.ci95[0], high = report.ci95[1];
    // The whole interval is "undefined" only when both ends and the standard error are all NaN. A
    // single NaN end means the profile found no bound on that side, so 0.2 and NaN print as "0.2
    // .. unbounded (profile)".
    if (std::isnan(low) && std::isnan(high) && std::isnan(report.standard_error))
        return "undefined";
    return (std::isnan(low) ? std::string("unbounded") : g(low)) + " .. " +
           (std::isnan(high) ? std::string("unbounded") : g(high)) + " (profile)";
}

void print_held(const Analysis& report) {
    // Index 0 is the fitted constant, so the loop starts at 1 and lists only the held ones.
    for (int j = 1; j < report.constant_count(); ++j) {
        line(report.name(j) + " held at", g(report.constants[j]) + " (midpoint of " +
                                              g(report.ranges.constant_min[j]) + " .. " +
                                              g(report.ranges.constant_max[j]) + ")");
    }
}

// A refit that ran into the clamp at 0 gives a bound, not an estimate.
std::string refit(double value) {
    return value == 0.0 ? "0 (held at 0)" : g(value, 4);
}

void print_sensitivity(const Analysis& report) {
    for (int j = 1; j < report.constant_count(); ++j) {
        // Element [0] is constant 0 refitted with constant j at its range minimum, and element [1]
        // is the refit with j at its maximum.
        const std::string ends =
            refit(report.at_range_ends[j][0]) + " .. " + refit(report.at_range_ends[j][1]);
        line(report.name(0) + " with " + report.name(j) + " at ends",
             ends + " (" + report.name(j) + " = " + g(report.ranges.constant_min[j]) + " .. " +
                 g(report.ranges.constant_max[j]) + ")");
    }
}

// "value ± se", or the value and "held".
std::string estimate(double value, double se, bool held) {
    return held ? g(value, 5) + " held" : g(value, 5) + " ± " + g(se, 2);
}

// The free fit's interval of a constant: both ends, or the one bound the data give.
std::string interval_of(const ConstantResult& c) {
    switch (c.estimate) {
        case Estimate::BELOW:
            return "below " + g(c.high, 5);
        case Estimate::ABOVE:
            return "above " + g(c.low, 5);
        case Estimate::NOT_DETERMINED:
        case Estimate::HELD:
            return "undefined";
        case Estimate::VALUE:
            break;
    }
    // Even a VALUE estimate has no interval unless a linear interval exists, or a profile interval
    // was made without an exact match.
    if (!c.linear_interval && (!c.interval.made || c.interval.exact_match)) return "undefined";
    const auto side = [](double v) { return std::isnan(v) ? std::string("undefined") : g(v, 5); };
    return side(c.low) + " .. " + side(c.high);
}

// The free fit's value of a constant: value ± se, or its bound.
std::string free_estimate(const Analysis& report, int j) {
    const ConstantResult& c = report.free(j);
    switch (c.estimate) {
        case Estimate::BELOW:
            return "< " + g(c.high, 5) + " (95 %)";
        case Estimate::ABOVE:
            return "> " + g(c.low, 5) + " (95 %)";
        case Estimate::NOT_DETERMINED:
            return g(c.value, 5) + " not determined";
        default:
            return estimate(c.value, c.standard_error, false);
    }
}

std::string runs_text(const ResidualRuns& r) {
    if (!r.made) return "undefined";
    return "p = " + g(r.p_value, 2) + " (" + std::to_string(r.runs) + " runs, " + g(r.expected, 3) +
           " expected)";
}

// Characters of UTF-8 text ("±" is two bytes, one character).
std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string padded(const std::string& text, std::size_t width) {
    const std::size_t n = characters(text);
    // Pads by characters, not bytes, so "±" does not shift a column. At least one blank is always
    // added, so a 30-character text in width 37 gets 7 blanks and a 40-character text gets 1.
    return text + std::string(n < width ? width - n : 1, ' ');
}

// Label, held fit, free fit: the two fits side by side.
constexpr std::size_t LABEL_WIDTH = 24, HELD_WIDTH = 37;

void row(const std::string& label, const std::string& held, const std::string& free) {
    std::cout << padded(label, LABEL_WIDTH) << padded(held, HELD_WIDTH) << free << std::endl;
}

void print_both_fits(const Analysis& report) {
    const ModelFit& free = report.free_fit;
    std::cout << std::endl;
    std::string holds;
    for (int j = 1; j < report.constant_count(); ++j)
        holds += (j == 1 ? "" : ", ") + report.name(j) + " " + g(report.constants[j]);
    row("the two fits", report.beyond_fit_program ? "held fit" : "held fit (the fit program's)",
        "free fit");
    row("", "holds " + holds, free.made ? "every constant fitted" : "not made");
    // Without a free fit there is nothing to set beside the held fit, so the table stops after the
    // note.
    if (!free.made) {
        row("", "", "(it needs more points than constants)");
        return;
    }
    const Covariance& c = free.covariance;
    const std::vector<int>& law = report.model.law_parameters[0];
    for (int j = 0; j < report.constant_count(); ++j) {
        row(report.name(j), estimate(report.constants[j], report.standard_error, j > 0),
            free_estimate(report, j));
        const std::string held_interval =
            j == 0 ? interval(report).substr(0, interval(report).find(" (profile)")) : "";
        row("  95 % interval", held_interval, interval_of(report.free(j)));
    }
    // The free fit's residual sd is sqrt(SS / (n - k)). For example, SS 0.08 with n 12 and k 4
    // gives sqrt(0.01) = 0.1.
    const int n = free.n;
    row("sum of squares", g(report.sum_of_squares), g(free.sum_of_squares));
    row("residual sd", with_unit(g(report.residual_sd, 3), report.conc_unit),
        with_unit(g(std::sqrt(free.sum_of_squares / (n - free.k)), 3), report.conc_unit));
    row("residual signs' runs", runs_text(report.runs), runs_text(free.runs));
    std::string correlations;
    // Each pair of constants appears once, j before l. law_parameters[0] maps a constant's index
    // to its row and column in the free fit's covariance.
    for (int j = 0; j < report.constant_count(); ++j)
        for (int l = j + 1; l < report.constant_count(); ++l)
            correlations += (correlations.empty() ? "" : ", ") + report.name(j) + "-" +
                            report.name(l) + " " + g(c.correlation(law[j], law[l]), 3);
    row("correlations", "", correlations);
}

// What the answer's fit is, in words.
std::string answer_described(const Analysis& r) {
    const Answer& a = r.answer;
    std::string what;
    switch (a.fit) {
        case AnswerFit::EXPERIMENT:
            what = "the experiment's fit (" + experiment_described(r) + ")";
            break;
        case AnswerFit::FREE:
            what = "the free fit (every constant of " + r.law.name + " fitted, exact curves)";
            break;
        case AnswerFit::HELD:
            what = "the held fit on exact curves (" + r.name(0) +
                   " alone: too few points to fit the other constants)";
            break;
    }
    // The starts are mentioned only when more than one start was run.
    if (a.starts_run > 1)
        what += ", from " + std::to_string(a.starts_run) + " starts, " +
                std::to_string(a.starts_at_best) + " ending at its optimum";
    return what;
}

// The answer first: the fit the user asked for, each constant a value with its interval, a
// bound or not determined, with its unit.
void print_answer(const Analysis& r) {
    const Answer& a = r.answer;
    std::cout << r.program << "-report of " << r.parameter_file << ": the answer is "
              << answer_described(r) << std::endl;
    if (!a.made) {
        std::cout << "  no fit could be made: it needs more points than constants" << std::endl;
        return;
    }
    // A single group prints one constant per line. With several groups, each group gets one line,
    // and beyond GROUPS_WITH_INTERVALS groups the intervals are dropped.
    const bool grouped = a.groups.size() > 1;
    const bool intervals = a.groups.size() <= GROUPS_WITH_INTERVALS;
    for (const AnswerGroup& group : a.groups) {
        if (!grouped) {
            for (const AnswerConstant& c : group.constants)
                std::cout << "  " << answer_text(c) << std::endl;
            continue;
        }
        std::string text = "  " + group.name + ":";
        for (const AnswerConstant& c : group.constants) {
            AnswerConstant shown = c;
            // The interval's ends are set to NaN on a copy, so the answer itself keeps its
            // intervals.
            if (!intervals) shown.result.low = shown.result.high = std::nan("");
            // The first constant after "name:" gets one blank and later constants get two, which
            // keeps the constants apart on the line.
            text += (text.back() == ':' ? " " : "  ") + answer_text(shown);
        }
        std::cout << text << std::endl;
    }
    if (grouped && !intervals)
        std::cout << "  (the 95 % intervals of every group: PREFIX.json and PREFIX.constants.tsv)"
                  << std::endl;
    if (!a.conversion.empty()) std::cout << "  " << a.conversion << std::endl;
}

}  // namespace

namespace {

// The points the choices left out (--window, --first, --exclude, --max-signal), a line per
// curve and reason, the first few.
constexpr std::size_t LEFT_OUT_LINES = 8;

void print_left_out(const Analysis& r) {
    if (r.left_out.empty()) return;
    std::cout << "  left out by the choice of points:" << std::endl;
    // At most LEFT_OUT_LINES entries are shown. For example, 11 entries print 8 lines and then
    // "... and 3 more".
    for (std::size_t k = 0; k < r.left_out.size() && k < LEFT_OUT_LINES; ++k)
        std::cout << "    " << r.left_out[k] << std::endl;
    if (r.left_out.size() > LEFT_OUT_LINES)
        std::cout << "    ... and " << r.left_out.size() - LEFT_OUT_LINES
                  << " more (PREFIX.json, left_out)" << std::endl;
}

}  // namespace

// The answer comes first, then the fit program's held fit, then the comparison with the free fit,
// the experiment, the design and the warnings, with a blank line between the main sections.
void print_summary(const Analysis& report) {
    print_answer(report);
    print_left_out(report);
    std::cout << std::endl;
    std::cout << report.program << " fit of " << report.parameter_file << ": " << report.name(0)
              << " fitted, the other constants held" << std::endl;
    print_held(report);
    line("points compared", std::to_string(report.points_compared) + " of " +
                                std::to_string(point_count(report)) + " in " +
                                std::to_string(report.curves.size()) + " curves");
    line("sum of squares", g(report.sum_of_squares));
    line("residual sd", with_unit(g(report.residual_sd, 3), report.conc_unit));
    line("R squared",
         g(report.r_squared) + " (the fit program's quality figure: " + e5(report.quality) + ")");
    line(report.name(0),
         e5(report.constants[0]) + " ± " + g(report.standard_error, 2) + " (standard error)");
    line("95 % interval of " + report.name(0), interval(report));
    print_sensitivity(report);
    print_both_fits(report);
    print_experiment_summary(report);
    // What the design can determine at all, curve by curve and as a whole.
    std::cout << std::endl;
    for (const std::string& text : design_lines(report.triage.design))
        std::cout << text << std::endl;
    print_warnings(report);
}

void print_warnings(const Analysis& report) {
    if (report.warnings.empty()) {
        std::cout << "no warnings" << std::endl;
        return;
    }
    std::cout << "warnings (" << report.warnings.size() << "):" << std::endl;
    for (const Warning& w : report.warnings) {
        std::cout << "  ";
        if (!w.file.empty()) std::cout << w.file << (w.line > 0 ? ":" : "");
        if (w.line > 0) std::cout << w.line;
        if (!w.file.empty()) std::cout << ": ";
        std::cout << w.message << std::endl;
    }
}
