// The reads the command line leaves out of what is written, as velkor-rates' options do
// (initial_rates/point_selection.h), applied before the files are written:
//
//   --window T0,T1        reads outside T0 <= t <= T1, t the time since point 0; each time may
//                         carry its unit (30s,5min), else the other's, else --time-unit's
//   --first N             the reads after the first N that nothing else left out
//   --exclude CURVE:LIST  reads by number (from 0, as the fit programs count a curve file's
//                         points, the selection not yet applied) of a curve named by its file
//                         (with or without .txt), its name in the source, or its well where
//                         only one curve has it; several curves separated by ';'
//   --max-signal X        reads at or above X: in the signal's units where a signal was
//                         converted, else in the measured concentration's (the output unit)
//
// Point 0 is the moment S0 holds, where every curve starts: where it is a read that the
// selection leaves out, a point "0 S0" takes its place when S0 is nominal; where S0 is its
// value (S0 from the first point) it stays, and that is said under the curve.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/problem.h"
#include "initial_rates/point_selection.h"

namespace velkor_import {

struct ReadSelection {
    std::optional<TimeWindow> window;  // in seconds
    std::string window_text;           // as given
    std::optional<int> first;
    std::optional<double> max_signal;
    std::vector<CurveExclusion> exclusions;
    std::string exclude_text;  // as given, the items joined by ';'
    bool any() const { return window || first || max_signal || !exclusions.empty(); }
};

// "T0,T1" with optional units; `unit` (--time-unit) for times without one. Throws UsageError.
TimeWindow parse_import_window(const std::string& text, const std::optional<formats::Unit>& unit);

// Leaves the reads out of the curves (their files already named) and records each in the
// curve's left_out and selection_out. Throws formats::InputError for an exclusion naming no
// curve, or several, or a point beyond a curve's last.
void select_reads(std::vector<ProblemCurve>& curves, const ReadSelection& selection);

}  // namespace velkor_import
