/*
 * Turns each curve a reader found into a curve of the problem. build_problem copies each source
 * curve's fields, then set_origin sorts its points, settles S0 and point 0, converts values to the
 * output concentration unit and records each read's detector signal, or else says why the curve is
 * left out. check_first_sample and refuse_rising_substrate judge the points along the way and may
 * stop the import with an InputError. After all curves are built, file names, the read selection,
 * the time unit and the grid follow in that order, and curves left with fewer than two points are
 * dropped.
 */
#include "import/problem_builder.h"

#include <algorithm>
#include <cmath>

#include "formats/curve_selection.h"
#include "import/curve_files.h"
#include "import/time_grid.h"

namespace velkor_import {

namespace {

using formats::number_text;

// The first sample and the nominal S0 of a substrate's curve: beyond a factor of this, the
// values are most likely a signal read as a concentration, and the import stops; beyond the
// smaller share it is said.
constexpr double SIGNAL_FACTOR = 2.0;
constexpr double S0_WARNING_SHARE = 0.05;

std::string with_unit(double value, const formats::Unit& unit) {
    return number_text(value) + " " + unit.name;
}

// Refuses a first sample more than SIGNAL_FACTOR from the nominal S0 (a product's is warned of:
// a blank or a reaction far along moves it); a warning beyond
// S0_WARNING_SHARE, else "".
std::string check_first_sample(const formats::SourceCurve& source, const std::string& set_source,
                               const formats::SourcePoint& first) {
    // set_origin calls this only with a nominal S0 above 0, so the division has a nonzero divisor.
    const double s0 = *source.nominal_s0;
    const double ratio = first.value / s0;
    const bool product = source.measured == formats::Measured::PRODUCT;
    const std::string sample = "the first sample, " + formats::brief_number(first.value) + " " +
                               source.conc.name + " at " + with_unit(first.time, source.time) + ",";
    const std::string nominal =
        "S0 " + with_unit(s0, source.conc) + " (" + source.nominal_from + ")";
    // Values already divided by a factor are no raw signal: the factor or the blank is then
    // what to check.
    const std::string advice =
        source.signal_factor
            ? "check the signal's factor and its blank"
            : "if the values are a signal, not a concentration, give --signal-per-conc";
    // The ratio is worded from its larger side, so 0.25 reads as "4 times below" and 3 as "3
    // times"; a ratio not above 0, or NaN, gets wording of its own.
    const std::string how =
        !(ratio > 0) ? " is not above 0, and " + nominal + " is"
        : ratio > 1  ? " is " + formats::brief_number(ratio) + " times " + nominal
                     : " is " + formats::brief_number(1 / ratio) + " times below " + nominal;
    // The test is negated so that a NaN ratio also falls in here, together with every ratio under
    // 0.5 or over 2.
    if (!(ratio <= SIGNAL_FACTOR && ratio >= 1 / SIGNAL_FACTOR)) {
        // A product read far along, or over a blank of its own, is still a product curve: the
        // fit's baseline takes the blank.
        if (product)
            return sample + how +
                   " as S0 - P / n: a reaction far along by the first read, or a "
                   "blank left in the signal (--baseline fits one per curve); " +
                   advice;
        // A value a thousand times its neighbour explains the gap better than any factor.
        if (!source.warnings.empty())
            throw formats::InputError(set_source + ": '" + source.name + "': " + sample + how +
                                      ": " + source.warnings.front());
        throw formats::InputError(set_source + ": '" + source.name + "': " + sample + how + ": " +
                                  (source.signal_factor
                                       ? advice
                                       : "the values look like a signal "
                                         "(absorbance, fluorescence), not a "
                                         "concentration: give --signal-per-conc F") +
                                  " (or --s0-from first, if they are concentrations)");
    }
    // Within 5 % nothing is said: 103 against 100 returns an empty string.
    if (std::fabs(ratio - 1) <= S0_WARNING_SHARE) return "";
    return "first sample " + formats::brief_number(first.value) + " " + source.conc.name + " (at " +
           with_unit(first.time, source.time) + ") is " +
           formats::brief_number(std::fabs(ratio - 1) * 100) + " % " +
           (ratio > 1 ? "above" : "below") + " " + nominal + ": " + advice;
}

// A substrate's course falls: one that rises all along (its straight line climbs beyond the
// noise, and its last quarter lies above its first) is a product's, or a signal that grows as
// the substrate goes. Refused, naming the option that says so.
void refuse_rising_substrate(const formats::SourceCurve& source, const std::string& set_source,
                             const std::vector<formats::SourcePoint>& points) {
    // Only substrate curves with at least FLAT_MIN_POINTS points are judged; shorter curves and
    // product curves pass unchecked.
    if (source.measured != formats::Measured::SUBSTRATE || points.size() < formats::FLAT_MIN_POINTS)
        return;
    const formats::SlopeFit fit = formats::line_slope(points);
    // The slope must exceed FLAT_SLOPE_SIGMAS standard errors; a flat line, a falling line or a
    // NaN slope returns here.
    if (!(fit.slope > formats::FLAT_SLOPE_SIGMAS * fit.standard_error)) return;
    // Both tests must hold to refuse. With 10 points the quarter is 2, and the mean of the last
    // two must exceed the mean of the first two; under 8 points each side is a single point.
    const std::size_t quarter = std::max<std::size_t>(1, points.size() / 4);
    double first = 0, last = 0;
    for (std::size_t i = 0; i < quarter; ++i)
        first += points[i].value / quarter, last += points[points.size() - 1 - i].value / quarter;
    if (!(last > first)) return;
    const std::string unit = source.conc.name + "/" + source.time.name;
    // Rounding left by a blank's subtraction (-4e-16) reads as the 0 it is.
    const double scale = std::max(std::fabs(points.front().value), std::fabs(points.back().value));
    const auto shown = [&](double v) {
        return formats::brief_number(std::fabs(v) < 1e-12 * scale ? 0.0 : v);
    };
    throw formats::InputError(
        set_source + ": '" + source.name + "': its values rise all along, from " +
        shown(points.front().value) + " to " + shown(points.back().value) + " " + source.conc.name +
        " (slope " + formats::brief_number(fit.slope) + " +- " +
        formats::brief_number(fit.standard_error) + " " + unit + "), where a substrate's fall: " +
        (source.species_id.empty()
             ? "if the wells hold a product's course, give --measured product (S0 from the "
               "header, the layout or --s0)"
             : "the document's reactions consume species '" + source.species_id +
                   "': name the substrate with --species"));
}

// Sorted by time; of equal times the first in the file stays.
std::vector<formats::SourcePoint> sorted_points(const formats::SourceCurve& source,
                                                std::vector<formats::LeftOut>& left_out) {
    // The sort works on a copy, so source.points keeps its file order.
    std::vector<formats::SourcePoint> points = source.points;
    const auto earlier = [](const auto& a, const auto& b) { return a.time < b.time; };
    // stable_sort keeps equal times in file order, so the loop below keeps the one read first; the
    // is_sorted test skips the sort when the file is already in order.
    if (!std::is_sorted(points.begin(), points.end(), earlier))
        std::stable_sort(points.begin(), points.end(), earlier);
    std::vector<formats::SourcePoint> kept;
    for (const formats::SourcePoint& p : points) {
        // After the sort, equal times sit next to each other, so comparing with the last kept
        // point finds every duplicate. Example: reads at 0, 30, 30, 60 keep three, and the second
        // 30 is left out with a reason naming the first.
        if (!kept.empty() && p.time == kept.back().time) {
            left_out.push_back(
                {formats::place_text(source.places, p.place),
                 "same time as " + formats::place_text(source.places, kept.back().place)});
            continue;
        }
        kept.push_back(p);
    }
    return kept;
}

// S0 and point 0 as the header comment of problem_builder.h says; false when the curve is
// left out (reason in `why`).
bool set_origin(const formats::SourceCurve& source, const std::string& set_source,
                const formats::Unit& conc, S0From from, ProblemCurve& curve, std::string& why) {
    // Sorting comes first, so duplicates are recorded in curve.left_out even when the curve itself
    // is left out afterwards.
    std::vector<formats::SourcePoint> points = sorted_points(source, curve.left_out);
    const formats::Unit& tu = source.time;
    if (source.nominal_s0 && *source.nominal_s0 == 0.0) {
        why = "a blank (S0 = 0, " + source.nominal_from + ")";
        return false;
    }
    if (points.empty()) {
        why = "no point read";
        return false;
    }
    // This runs on the values as read, before a product's course is rewritten as substrate.
    refuse_rising_substrate(source, set_source, points);
    std::vector<double> measured;  // as read, before a product's course becomes S0 - P / n
    measured.reserve(points.size());
    for (const formats::SourcePoint& p : points)
        measured.push_back(p.value);
    if (source.measured == formats::Measured::PRODUCT) {
        // velkor fits the substrate: a product's course is written as S0 - P / n, which only
        // the nominal S0 makes from it.
        if (!source.nominal_s0 || from == S0From::first) {
            why =
                "a product's course, whose S0 must be given (EnzymeML: the substrate's "
                "initial concentration; tables: the header, --s0 or the layout)";
            return false;
        }
        // Example: S0 100 and stoichiometry 2 turn a product read of 30 into 100 - 30 / 2 = 85.
        for (formats::SourcePoint& p : points)
            p.value = *source.nominal_s0 - p.value / source.stoichiometry;
    }
    // A nominal S0 is used unless --s0-from first is given; without a nominal S0 the first point
    // gives S0 whatever the option says.
    const bool nominal = source.nominal_s0 && from == S0From::nominal;
    const formats::Conversion to_output(source.conc, conc);
    // What the detector read: the signal as converted, else the concentration measured.
    const auto signal_of = [&](double measured) {
        // With a signal factor, the reading is rebuilt as blank + F m + q m^2 from the value as
        // read. For a product curve that value is the product's, because `measured` was filled
        // before the rewrite.
        return source.signal_factor ? source.blank + *source.signal_factor * measured +
                                          source.quadratic * measured * measured
                                    : to_output(measured);
    };
    std::vector<double> signals;
    signals.reserve(points.size());
    for (double m : measured)
        signals.push_back(signal_of(m));
    // Beyond 1e100 no concentration is measured, and the estimate's sums would overflow.
    const auto value = [&](double v, int place) {
        const double c = to_output(v);
        // The negated test also throws on NaN; a place of -1 names S0 in the message instead of a
        // read.
        if (!(std::fabs(c) <= MAX_CONCENTRATION))
            throw formats::InputError(set_source + ": '" + source.name + "', " +
                                      (place < 0 ? "S0 (" + source.nominal_from + ")"
                                                 : formats::place_text(source.places, place)) +
                                      ": " + number_text(v) + " " + source.conc.name +
                                      " is beyond 1e100 " + conc.name);
        return c;
    };
    if (nominal) {
        curve.s0 = value(*source.nominal_s0, -1);
        curve.s0_from = source.nominal_from;
        std::size_t first = 0;
        // Points are sorted, so the negative times form a prefix; the signals are cut by the same
        // count so they stay aligned with points index for index.
        while (first < points.size() && points[first].time < 0) {
            curve.left_out.push_back({formats::place_text(source.places, points[first].place),
                                      "before time 0, when S0 was mixed"});
            ++first;
        }
        points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(first));
        signals.erase(signals.begin(), signals.begin() + static_cast<std::ptrdiff_t>(first));
        // The first-sample check runs only for a positive nominal S0; zero was left out above, and
        // a negative S0 is left out at the end.
        if (!points.empty() && *source.nominal_s0 > 0)
            curve.s0_warning = check_first_sample(source, set_source, points[0]);
        // An added point 0 has place -1, which read_selection takes to mean no read. It is added
        // even when no point is left, and such a curve then fails the two-point test in
        // build_problem.
        if (points.empty() || points[0].time != 0.0) {
            curve.added_point_0 = true;
            curve.points.push_back({0.0, curve.s0, -1});
            if (!points.empty())
                curve.origin = "first sample at " + with_unit(points[0].time, tu) + ": point '0 " +
                               number_text(curve.s0) + "' added, later times as they are";
        }
    } else {
        // S0 is the first sorted point, and that point stays in the curve as point 0 with its
        // place, so the selection treats it as a read.
        curve.s0 = value(points[0].value, points[0].place);
        curve.s0_from =
            std::string("first point") + (source.nominal_s0 ? " (--s0-from first)" : "");
        curve.s0_from_first = true;
        // Example: a first sample at 30 s gives a shift of 30, and reads at 30, 60 and 90 are
        // written at 0, 30 and 60.
        curve.time_shift = points[0].time;
        if (curve.time_shift != 0.0)
            curve.origin = "first sample at " + with_unit(curve.time_shift, tu) +
                           ": times counted from it (shifted by " +
                           with_unit(-curve.time_shift, tu) + ")";
    }
    // Every remaining point follows any added point 0. Each is converted to the output unit, its
    // time has curve.time_shift subtracted, and it is paired with the signal at the same index.
    for (std::size_t i = 0; i < points.size(); ++i)
        curve.points.push_back({points[i].time - curve.time_shift,
                                value(points[i].value, points[i].place), points[i].place,
                                signals[i]});
    if (!points.empty()) curve.first_sample = value(points[0].value, points[0].place);
    // This test comes last, after the points are built. It catches a negative nominal S0, a first
    // point at or below 0, and NaN.
    if (!(curve.s0 > 0.0)) {
        why = "S0 " + number_text(curve.s0) + " (" + curve.s0_from + ") is not above 0";
        return false;
    }
    return true;
}

formats::Unit output_concentration(const formats::Dataset& set, const BuildOptions& options) {
    // --conc-unit takes precedence; with no curves the default is M; otherwise the named unit for
    // the first curve's factor is used.
    if (options.conc_unit) return *options.conc_unit;
    if (set.curves.empty()) return *formats::concentration_unit("M");
    return formats::named_concentration_unit(set.curves[0].conc.factor);
}

}  // namespace

Problem build_problem(const formats::Dataset& set, const BuildOptions& options) {
    Problem problem;
    problem.conc = output_concentration(set, options);
    problem.curves_left_out = set.curves_left_out;
    // Maps a curve's source index to its file for messages; a negative or out-of-range index falls
    // back to the dataset's own source.
    const auto file_of = [&](int source) {
        return source >= 0 && static_cast<std::size_t>(source) < options.source_files.size()
                   ? options.source_files[source]
                   : set.source;
    };
    for (const formats::SourceCurve& source : set.curves) {
        ProblemCurve curve;
        curve.label = source.name;
        curve.measurement_id = source.measurement_id;
        curve.species_id = source.species_id;
        curve.column = source.column;
        curve.places = source.places;
        curve.source_conc = source.conc;
        curve.source_time = source.time;
        curve.left_out = source.left_out;
        curve.measured = source.measured;
        curve.stoichiometry = source.stoichiometry;
        curve.product_species = source.product_species;
        curve.signal_factor = source.signal_factor;
        curve.blank = source.blank;
        curve.quadratic = source.quadratic;
        curve.calibration = source.calibration;
        curve.well = source.well;
        curve.labels = source.labels;
        curve.amounts = source.amounts;
        curve.warnings = source.warnings;
        curve.source = source.source;
        curve.plate = source.plate;
        // The enzyme amount is converted to the output concentration unit only when its unit is
        // known; otherwise curve.enzyme is not set here.
        if (source.enzyme && source.enzyme_unit.known())
            curve.enzyme = formats::convert(*source.enzyme, source.enzyme_unit, problem.conc);
        std::string why;
        // set_origin fills curve even when it returns false; such a curve is dropped, and only its
        // reason line is kept.
        if (set_origin(source, file_of(source.source), problem.conc, options.s0_from, curve, why)) {
            problem.curves.push_back(std::move(curve));
        } else {
            problem.curves_left_out.push_back(
                "'" + source.name + "'" +
                (source.plate.empty() ? "" : " (plate " + source.plate + ")") + ": " + why);
        }
    }
    // The selection names curves by their files, so files are named before it runs; the checks
    // below work on the points that put_on_grid leaves.
    assign_file_names(problem);
    select_reads(problem.curves, options.selection);
    choose_time_unit(problem, options.time_unit, options.time_unit_reason);
    put_on_grid(problem);
    std::vector<ProblemCurve> kept;
    kept.reserve(problem.curves.size());
    for (ProblemCurve& curve : problem.curves) {
        // Fewer than two points means point 0 alone or nothing at all; the reason says whether the
        // selection removed the rest.
        if (curve.points.size() < 2) {
            problem.curves_left_out.push_back(
                "'" + curve.label + "'" +
                (curve.plate.empty() ? "" : " (plate " + curve.plate + ")") +
                (curve.selection_out.empty() ? ": no point after time 0"
                                             : ": no read after time 0 that the selection keeps"));
        } else if (curve.points.size() > MAX_POINTS) {
            // A curve that is too long stops the whole import instead of being left out.
            throw formats::InputError(file_of(curve.source) + ": curve '" + curve.label + "' has " +
                                      std::to_string(curve.points.size()) +
                                      " points: a curve file holds at most " +
                                      std::to_string(MAX_POINTS));
        } else {
            kept.push_back(std::move(curve));
        }
    }
    problem.curves = std::move(kept);
    // The message gives the number of sources when there are several, or else the set's source,
    // and adds the first left-out reason as a hint.
    if (problem.curves.empty())
        throw formats::InputError(
            (options.source_files.size() > 1
                 ? std::to_string(options.source_files.size()) + " sources"
                 : set.source) +
            ": no curve to fit" +
            (problem.curves_left_out.empty() ? "" : " (" + problem.curves_left_out[0] + ")"));
    return problem;
}

}  // namespace velkor_import
