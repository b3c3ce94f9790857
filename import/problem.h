// A fit problem as velkor-import writes it: curves in the output units, point 0 at time 0,
// times as measured (with how far velkor's 0.01 grid reaches them), and a record of every
// decision a later step must undo.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/dataset.h"
#include "formats/units.h"

namespace velkor_import {

// velkor reads 16 curves of 256 points; the companions read any number of curves (a screen's
// plates in one folder) of up to MAX_POINTS points.
constexpr std::size_t CURVES_VELKOR_READS = 16;
constexpr std::size_t POINTS_VELKOR_READS = 256;
constexpr std::size_t MAX_POINTS = 1024;
constexpr double STEP = 0.01;                // velkor's integration step, in time units
constexpr double MAX_CONCENTRATION = 1e100;  // in the output unit

struct Point {
    double time;   // from point 0: in the source unit until put on the grid, then output units
    double value;  // output concentration unit
    int place;     // as formats::SourcePoint::place; -1 for a point 0 added
    // What the detector read: the signal where one was converted, else the concentration
    // measured (a product's own) in the output unit; NaN for a point 0 added.
    double signal = std::nan("");
};

// A read the command line's selection (--window, --first, --exclude, --max-signal) left out:
// its number among the curve's points as they were before, and the read itself.
struct SelectedOut {
    int point = 0;
    Point read;
    std::string reason;
};

struct ProblemCurve {
    std::string label;  // name in the source
    std::string measurement_id, species_id, column;
    std::string file;    // the curve file's name
    std::string places;  // what Point::place counts: "line", "sample"
    formats::Unit source_conc, source_time;
    double s0 = 0.0;
    std::string s0_from;         // "prepared", "header", "--s0", "first point", ...
    double time_shift = 0.0;     // source times minus this are the times written (source unit)
    bool added_point_0 = false;  // point 0 is (0, S0), not a sample
    std::string origin;          // how the time origin was set, for the summary
    std::string s0_warning;      // the first sample far from the nominal S0, for the summary
    std::vector<Point> points;   // point 0 first
    std::vector<formats::LeftOut> left_out;
    // velkor samples points[0 .. velkor_reached - 1] and none after (time_grid.h says why).
    std::size_t velkor_reached = 0;
    std::string unreached_why;

    // What was measured, as the experiment's description records it. A product's values are
    // written as the substrate's, S0 - P / n, so that velkor can fit them.
    formats::Measured measured = formats::Measured::SUBSTRATE;
    double stoichiometry = 1.0;
    std::string product_species;
    std::optional<double> signal_factor;  // per unit of the source's concentration
    double blank = 0.0;
    std::optional<double> first_sample;  // output units, as written (S0 - P / n for a product)
    std::optional<double> enzyme;        // in the problem's concentration unit
    std::string well;
    std::vector<std::pair<std::string, std::string>> labels;
    std::vector<formats::NamedAmount> amounts;
    std::vector<std::string> warnings;  // the reader's, said under the curve
    bool s0_from_first = false;         // S0 is point 0's value, not a nominal one

    // Of several sources: which one (an index into the import's sources) and its plate.
    int source = 0;
    std::string plate;
    // The signal's conversion: signal = blank + factor c + quadratic c^2 (c the concentration
    // measured, in source_conc); the calibration and the measured blank it came from.
    double quadratic = 0.0;
    std::optional<int> calibration;
    std::optional<int> measured_blank;
    std::vector<SelectedOut> selection_out;  // in the order of the points
};

struct Problem {
    formats::Unit conc, time;
    std::vector<std::string> time_choice;  // how the time unit was chosen, one line each
    double steps = 0.0;                    // per evaluation: sum over curves of span / STEP
    double largest_shift = 0.0;            // onto the grid, in output time units
    std::string largest_shift_at;
    std::vector<ProblemCurve> curves;
    std::vector<std::string> curves_left_out;  // "name: reason"
};

}  // namespace velkor_import
