/*
 * Builds the text velkor-import prints once the folder is written, as one string that
 * import_summary puts together section by section from an ImportResult and the options. Each local
 * helper turns one part of the result into finished lines: the sources, the signal conversions,
 * the velkor limits, the reads left out or unreached, and the design verdicts. Headings sit at
 * column 0, items under them are indented by two spaces, and notes under an item by four. The
 * helpers only read the result and share no state. The order of the sections is simply the order
 * in which import_summary appends them.
 */
#include "import/import_summary.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "formats/place_ranges.h"
#include "import/parameter_text.h"
#include "text/number_text.h"

namespace velkor_import {

namespace {

using formats::number_text;

// Pads to at least `width` and then always adds one space, so even the widest name keeps a
// separator; longer text is not cut. For example, "a.txt" at width 7 becomes "a.txt" plus three
// spaces.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text + " ";
}

// "NAME: 3 points (empty cell): lines 12–13, line 40", one line per reason.
std::string left_out_lines(const std::string& name, const std::vector<formats::LeftOut>& points) {
    // Reasons are deduplicated by a linear search rather than a set, so they keep the order in
    // which the points first show them.
    std::vector<std::string> reasons;
    for (const formats::LeftOut& p : points)
        if (std::find(reasons.begin(), reasons.end(), p.reason) == reasons.end())
            reasons.push_back(p.reason);
    std::string text;
    for (const std::string& reason : reasons) {
        std::vector<std::string> where;
        for (const formats::LeftOut& p : points)
            if (p.reason == reason) where.push_back(p.where);
        // Each reason gets one line, covering every point that gave it; "point" is singular only
        // when exactly one place is listed.
        text += "  " + name + ": " + std::to_string(where.size()) +
                (where.size() == 1 ? " point (" : " points (") + reason +
                "): " + formats::places_text(where) + "\n";
    }
    return text;
}

// The reads velkor's grid will not reach, curve by curve: from the first it cannot meet on.
std::string unreached_lines(const Problem& problem) {
    std::string text;
    for (const ProblemCurve& c : problem.curves) {
        // A velkor_reached at or past the point count means velkor samples every point of this
        // curve, so nothing is listed for it.
        if (c.velkor_reached >= c.points.size()) continue;
        std::vector<std::string> where;
        // Lists every point from the first unreached one to the end. The continue above guarantees
        // this list is not empty, so where.front() is valid below.
        for (std::size_t i = c.velkor_reached; i < c.points.size(); ++i)
            where.push_back(formats::place_text(c.places, c.points[i].place));
        text += "  " + c.file + ": " + formats::places_text(where) + " (" + where.front() + ": " +
                c.unreached_why + ")\n";
    }
    // The heading is written only when at least one curve has unreached reads; otherwise this
    // section adds nothing.
    return text.empty() ? ""
                        : "reads velkor will not reach (the companions' exact curves compare "
                          "them):\n" +
                              text;
}

std::string source_units(const Problem& problem) {
    // The sets drop duplicates and sort the names, so sources with different units show each unit
    // once, for example "mM, uM".
    std::set<std::string> conc, time;
    for (const ProblemCurve& c : problem.curves)
        conc.insert(c.source_conc.name), time.insert(c.source_time.name);
    const auto list = [](const std::set<std::string>& names) {
        std::string text;
        for (const std::string& n : names)
            text += (text.empty() ? "" : ", ") + n;
        return text;
    };
    return "units: concentrations in " + problem.conc.name + " (source: " + list(conc) +
           "), times in " + problem.time.name + " (source: " + list(time) + ")\n";
}

std::string limits(const Problem& problem) {
    // Only the longest curve matters: the message names how far the cut reaches at most.
    std::size_t longest = 0;
    for (const ProblemCurve& c : problem.curves)
        longest = std::max(longest, c.points.size());
    std::string text;
    if (problem.curves.size() > CURVES_VELKOR_READS)
        text += "velkor reads the first " + std::to_string(CURVES_VELKOR_READS) +
                " plot lines: it fits " + std::to_string(CURVES_VELKOR_READS) + " of these " +
                std::to_string(problem.curves.size()) + " curves (the folder holds all of them)\n";
    if (longest > POINTS_VELKOR_READS)
        text += "velkor reads " + std::to_string(POINTS_VELKOR_READS) +
                " points per curve: curves of up to " + std::to_string(longest) +
                " points are cut there (the files hold all of them)\n";
    return text;
}

// "± 0.00031" where a standard error is known.
std::string plus_minus(double value, double se) {
    // A non-finite standard error, such as the NaN from a missing covariance entry, leaves just
    // the value; otherwise "+-" and two significant figures of the error follow.
    return formats::brief_number(value) +
           (std::isfinite(se) ? " +- " + significant(se, 2) : std::string());
}

std::string of_plate(const std::string& plate) {
    // An empty plate adds nothing, so an import from one source reads without "of plate".
    return plate.empty() ? "" : " of plate " + plate;
}

std::string calibration_lines(const Calibration& c) {
    const std::string unit = c.unit.name;
    std::string text =
        "calibration" + of_plate(c.plate) + ": " + (c.quadratic ? "quadratic, " : "linear, ") +
        c.formula() + " (c in " + unit + "), from " + std::to_string(c.n) + " standards (" +
        formats::brief_number(c.low) + " .. " + formats::brief_number(c.high) + " " + unit +
        "), residual sd " + significant(c.residual_sd, 3) + " (AICc: linear " +
        significant(c.aicc_linear, 4, NonFinite::UNDEFINED) + ", quadratic " +
        significant(c.aicc_quadratic, 4, NonFinite::UNDEFINED) + ")\n";
    // The standard error of coefficient j (a = 0, b = 1, q = 2) is the square root of the
    // covariance diagonal. It is NaN when the matrix has no row j, and plus_minus then drops it.
    const auto se = [&](std::size_t j) {
        return j < c.covariance.size() ? std::sqrt(c.covariance[j][j]) : std::nan("");
    };
    text += "  a " + plus_minus(c.a, se(0)) + ", b " + plus_minus(c.b, se(1)) +
            (c.quadratic ? ", q " + plus_minus(c.q, se(2)) : std::string()) +
            " (standard errors); signals " + formats::brief_number(c.signal_low) + " .. " +
            formats::brief_number(c.signal_high) +
            " convert (the standards' range, widened by 3 times the noise)\n";
    if (!c.why_linear.empty()) text += "  " + c.why_linear + "\n";
    // These two counts report reads outside the convertible signal range, either left out or
    // converted anyway.
    if (c.left_out > 0)
        text += "  " + std::to_string(c.left_out) +
                " reads beyond that range left out (--extrapolate converts them)\n";
    if (c.converted_beyond > 0)
        text += "  " + std::to_string(c.converted_beyond) +
                " reads beyond that range converted (--extrapolate)\n";
    text +=
        "  taken as exact in the curve files (velkor fits them so); experiment.json keeps the "
        "coefficients' covariance and the standards' reads for the companions\n";
    return text;
}

std::string blank_line(const MeasuredBlank& b) {
    // The unit is named only when it is not "signal".
    return "blank '" + b.reads.column + "'" + of_plate(b.plate) + ": mean " +
           plus_minus(b.reads.mean, b.standard_error) + " (standard error; sd " +
           significant(b.sd, 2, NonFinite::UNDEFINED) + ", " +
           std::to_string(b.reads.values.size()) + " reads" +
           (b.unit == "signal" ? "" : ", in " + b.unit) +
           "): taken as exact in the curve files; experiment.json keeps its reads\n";
}

// The signal's conversions, and which the files take as exact.
std::string signal_lines(const ImportResult& r, const ImportOptions& o) {
    std::string text;
    for (const MeasuredBlank& b : r.blanks)
        text += blank_line(b);
    for (const Calibration& c : r.calibrations)
        text += calibration_lines(c);
    // The given --signal-per-conc is reported only if some curve used a signal factor without a
    // calibration, and only if the option was set.
    bool factor = false;
    for (const ProblemCurve& c : r.problem.curves)
        factor = factor || (c.signal_factor && !c.calibration);
    if (factor && o.table.signal_per_conc)
        text += "signal per concentration " + formats::brief_number(*o.table.signal_per_conc) +
                " (--signal-per-conc): given, taken as exact\n";
    return text;
}

std::string names_of(const std::vector<std::string>& files) {
    // At most ten names are written, then the total: with 12 files, ten names are followed by ",
    // ... (12)".
    constexpr std::size_t NAMED = 10;
    std::string text;
    for (std::size_t k = 0; k < files.size() && k < NAMED; ++k)
        text += (k ? ", " : "") + files[k];
    return files.size() > NAMED ? text + ", ... (" + std::to_string(files.size()) + ")" : text;
}

// The curves' verdicts counted, those with no activity or saturated named (they stay in the
// folder), then what to measure next.
std::string design_lines(const Problem& problem, const Verdicts& v) {
    std::string text = "the design (each curve's triage, as velkor-rates takes it):\n  curves:";
    bool first = true;
    // counts is indexed by the Verdict's integer value. Verdicts with zero curves are skipped, and
    // `first` puts a space before the first count and ", " before the others.
    for (int k = 0; k < VERDICTS; ++k) {
        if (v.design.counts[k] == 0) continue;
        text += std::string(first ? " " : ", ") + std::to_string(v.design.counts[k]) + " " +
                verdict_text(static_cast<Verdict>(k));
        first = false;
    }
    text += "\n";
    for (Verdict said : {Verdict::NO_ACTIVITY, Verdict::SATURATED}) {
        std::vector<std::string> files;
        // Verdicts and curves are matched by index, and the loop stops at the shorter of the two
        // lists.
        for (std::size_t k = 0; k < v.curves.size() && k < problem.curves.size(); ++k)
            if (v.curves[k].verdict == said) files.push_back(problem.curves[k].file);
        if (!files.empty())
            text += "  " + std::string(verdict_text(said)) + ": " + names_of(files) +
                    " (written, not left out)\n";
    }
    // Each suggestion for the next measurements gets its own dash line.
    for (const std::string& next : v.design.next)
        text += "  - " + next + "\n";
    return text;
}

std::string triage_text(const CurveTriage& t) {
    // conversion is a fraction, scaled here to percent. A non-finite value is reported as unknown
    // rather than printed.
    return ": " +
           (std::isfinite(t.conversion) ? significant(100.0 * t.conversion, 2) + " % of S0 used"
                                        : std::string("share of S0 used unknown")) +
           ", " + verdict_text(t.verdict);
}

std::string source_lines(const ImportResult& r) {
    // With one source no plate is named. With several, each line names its plate and its layout,
    // when one was given.
    if (r.sources.size() == 1) {
        const SourceSummary& s = r.sources.front();
        std::string text =
            "source: " + s.file + (s.species_id.empty() ? "" : ", species " + s.species_id) + "\n";
        for (const std::string& note : s.notes)
            text += "  " + note + "\n";
        return text;
    }
    std::string text = "sources (" + std::to_string(r.sources.size()) + "), each a plate:\n";
    for (const SourceSummary& s : r.sources) {
        text += "  " + s.file + " (plate " + s.plate +
                (s.layout.empty() ? "" : ", layout " + s.layout) + ")" +
                (s.species_id.empty() ? "" : ", species " + s.species_id) + "\n";
        for (const std::string& note : s.notes)
            text += "    " + note + "\n";
    }
    return text;
}

}  // namespace

std::string import_summary(const ImportResult& r, const ImportOptions& options) {
    const Problem& problem = r.problem;
    const FreeFit& fit = r.fit;
    // The sources and signal conversions come first, ahead of the curve table.
    std::string text = source_lines(r) + signal_lines(r, options);
    text += "curves (" + std::to_string(problem.curves.size()) +
            "), S0 and where it came from, the share of S0 used and the triage:\n";
    // The widest file name sets the column, so the "S0" of every curve starts at the same place.
    std::size_t width = 0;
    for (const ProblemCurve& c : problem.curves)
        width = std::max(width, c.file.size());
    for (std::size_t k = 0; k < problem.curves.size(); ++k) {
        const ProblemCurve& c = problem.curves[k];
        text += "  " + padded(c.file, width) + "S0 " + number_text(c.s0) + " " + problem.conc.name +
                " (" + c.s0_from + "), " + std::to_string(c.points.size()) + " points";
        if (!c.measurement_id.empty()) text += ", measurement " + c.measurement_id;
        // The label is shown only if it differs from the file name minus its last four characters.
        // For example, file "A1.txt" with label "A1" prints no label.
        if (c.label != c.file.substr(0, c.file.size() - 4)) text += ", '" + c.label + "'";
        // A triage is appended only when the verdicts cover this curve's index.
        if (k < r.verdicts.curves.size()) text += triage_text(r.verdicts.curves[k]);
        text += "\n";
        if (!c.origin.empty()) text += "    " + c.origin + "\n";
        if (!c.s0_warning.empty()) text += "    " + c.s0_warning + "\n";
        for (const std::string& w : c.warnings)
            text += "    " + w + "\n";
    }
    text += source_units(problem);
    for (const std::string& line : problem.time_choice)
        text += line + "\n";
    text += "largest shift of a time onto the 0.01 grid: " +
            formats::brief_number(problem.largest_shift) + " " + problem.time.name +
            (problem.largest_shift_at.empty() ? "" : " (" + problem.largest_shift_at + ")") + "\n";
    // Gathers three kinds of omissions: regions of a source (prefixed by the file when there are
    // several), single points per curve grouped by reason, and whole curves.
    std::string left;
    const bool several = r.sources.size() > 1;
    for (const SourceSummary& s : r.sources)
        for (const formats::LeftOut& region : s.regions_left_out)
            left += "  " + (several ? s.file + ": " : std::string()) + region.where + ": " +
                    region.reason + "\n";
    for (const ProblemCurve& c : problem.curves)
        left += left_out_lines(c.file, c.left_out);
    for (const std::string& c : problem.curves_left_out)
        left += "  curve " + c + "\n";
    text += left.empty() ? "left out: nothing\n" : "left out:\n" + left;
    text += unreached_lines(problem);
    // Point 0 is skipped. Any later value that is not above 0, NaN included, is counted.
    int not_compared = 0;
    for (const ProblemCurve& c : problem.curves)
        for (std::size_t i = 1; i < c.points.size(); ++i)
            not_compared += !(c.points[i].value > 0);
    if (not_compared)
        text += std::to_string(not_compared) +
                " points with a concentration of 0 or below are written "
                "but not compared by velkor\n";
    text += limits(problem);
    // Each line gives the estimate, its standard error when finite, and the centred_range around
    // it.
    const auto line = [](const char* name, double value, double se, const std::string& unit,
                         const char* use) {
        const Range range = centred_range(value, se);
        return std::string("  ") + name + formats::brief_number(value) + " " + unit +
               (std::isfinite(se) ? " (standard error " + formats::brief_number(se) + ")" : "") +
               ", range " + formats::brief_number(range.low) + " .. " +
               formats::brief_number(range.high) + " (" + use + ")\n";
    };
    // The names are padded with spaces ("Km   ", "Vmax ") so that the two values line up.
    text += "parameter file, from " + fit.method + ":\n" +
            line("Km   ", fit.km, fit.km_se, problem.conc.name, "the fit starts at its middle") +
            line("Vmax ", fit.vmax, fit.vmax_se, problem.conc.name + "/" + problem.time.name,
                 "held at its middle");
    // The design verdicts close the summary.
    text += design_lines(problem, r.verdicts);
    return text;
}

}  // namespace velkor_import
