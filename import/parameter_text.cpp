/*
 * Writes the text of velkor's parameter file: a comment header, three fixed settings, one const
 * line each for Km (index 0) and Vmax (index 1), then one plot line per curve. The ranges on the
 * const lines come from centred_range, which uses the free fit's estimate and standard error.
 * km_range and vmax_range replace any result of zero or negative width with a range taken from a
 * Km bound or from the data.
 */
#include "import/parameter_text.h"

#include <algorithm>
#include <cmath>

#include "formats/units.h"

namespace velkor_import {

namespace {

using formats::number_text;

// Bytes up to 0x20 and DEL become '_' and the result is quoted, so a source name like "plate
// 1.xml" stays one word: 'plate_1.xml'.
std::string one_word(const std::string& text) {
    std::string word = "'";
    for (char c : text)
        word += static_cast<unsigned char>(c) <= 0x20 || c == 0x7F ? '_' : c;
    return word + "'";
}

std::string estimate(const char* what, double value, double se, const std::string& unit) {
    // A non-finite standard error is written out as unknown rather than as a number.
    return std::string(what) + " " + number_text(value) + " " + unit +
           (std::isfinite(se) ? " (standard error " + number_text(se) + ")"
                              : " (standard error unknown)");
}

std::string range_line(int index, const Range& r) {
    return "const " + std::to_string(index) + " " + number_text(r.low) + " " +
           number_text(r.value) + " " + number_text(r.high) + "\n";
}

}  // namespace

Range centred_range(double value, double standard_error) {
    // w is twice the standard error, capped at half the value. Value 10 with se 1 gives 8 .. 12;
    // se 4 gives min(8, 5), so 5 .. 15; a NaN or non-positive se gives 5 .. 15. A value of 0 or
    // below yields no width, or low above high, which km_range and vmax_range then replace.
    const double half = value / 2;
    const double w = std::isfinite(standard_error) && standard_error > 0
                         ? std::min(2 * standard_error, half)
                         : half;
    return {value - w, value, value + w};
}

namespace {

double largest_s0(const Problem& problem) {
    // Starting from 0 means that with no curves, or no positive S0, the caller falls back to 1.
    double s0 = 0.0;
    for (const ProblemCurve& c : problem.curves)
        s0 = std::max(s0, c.s0);
    return s0;
}

// The fastest fall of a curve between its first two points: a rate the data show.
double largest_first_rate(const Problem& problem) {
    double rate = 0.0;
    // Curves with fewer than two points, or whose second time is not later than the first, are
    // skipped. S0 10 falling to 8 by time 2 from time 0 gives a rate of 1.
    for (const ProblemCurve& c : problem.curves)
        if (c.points.size() >= 2 && c.points[1].time > c.points[0].time)
            rate =
                std::max(rate, (c.s0 - c.points[1].value) / (c.points[1].time - c.points[0].time));
    return rate;
}

}  // namespace

Range km_range(const FreeFit& fit, const Problem& problem) {
    // A bound gives no value to centre on: the range runs from 0 up to it (Km < bound), or from
    // it to three times it (Km > bound), so that the fit starts inside what the data allow.
    if (fit.km_below > 0.0) return {0.0, fit.km_below / 2, fit.km_below};
    if (fit.km_above > 0.0) return {fit.km_above, 2 * fit.km_above, 3 * fit.km_above};
    const Range r = centred_range(fit.km, fit.km_se);
    // Only a range of positive width is used as is.
    if (r.high > r.low) return r;
    // Km at 0 and not even bounded: the curves' own scale, never a range of no width.
    const double s0 = largest_s0(problem) > 0.0 ? largest_s0(problem) : 1.0;
    return {0.0, s0 / 2, s0};
}

Range vmax_range(const FreeFit& fit, const Problem& problem) {
    const Range r = centred_range(fit.vmax, fit.vmax_se);
    if (r.high > r.low) return r;
    // Uses the fastest observed first fall, or 1 when no curve shows one, and spans from 0 to that
    // value with the middle as its value.
    const double rate = largest_first_rate(problem) > 0.0 ? largest_first_rate(problem) : 1.0;
    return {0.0, rate / 2, rate};
}

std::string parameter_file_text(const Problem& problem, const FreeFit& fit,
                                const std::string& source, int more_sources) {
    const std::string rate = problem.conc.name + "/" + problem.time.name;
    std::string text;
    text += "# Written by velkor-import from " + one_word(source) +
            (more_sources > 0 ? " and " + std::to_string(more_sources) +
                                    (more_sources == 1 ? " more source" : " more sources")
                              : std::string()) +
            ": " + std::to_string(problem.curves.size()) + " curves.\n";
    text += "# Concentrations and Km in " + problem.conc.name + ", times in " + problem.time.name +
            ", Vmax in " + rate + ".\n";
    text += "# Km and Vmax estimated together by " + fit.method + ":\n";
    text += "#   " + estimate("Km", fit.km, fit.km_se, problem.conc.name) + ",\n";
    text += "#   " + estimate("Vmax", fit.vmax, fit.vmax_se, rate) + ".\n";
    text +=
        "# Index 0 is Km: the fit starts at the middle of its range. Index 1 is Vmax: held at\n";
    text +=
        "# the middle of its range. Each range is the estimate plus or minus twice its standard\n";
    text +=
        "# error, at most half the estimate. The three settings below are read and echoed only.\n";
    // These settings are fixed and do not depend on the fit or the data.
    text += "integration_steps 1000\nmax_iterations 200\nmax_error 1e-6\n";
    text += range_line(0, km_range(fit, problem));
    text += range_line(1, vmax_range(fit, problem));
    // Every curve gets a plot line, including those beyond the number velkor reads.
    for (const ProblemCurve& curve : problem.curves)
        text += "plot " + curve.file + "\n";
    return text;
}

}  // namespace velkor_import
