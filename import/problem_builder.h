// From the curves a reader found to the problem velkor-import writes.
//
// Per curve, after sorting its points by time (a repeated time leaves the later point out):
//   S0        the nominal concentration (EnzymeML `prepared`, a table header, --s0) when given,
//             else the first point; --s0-from first takes the first point always.
//   time 0    with a nominal S0, time 0 is the moment it was mixed: a first sample at time 0
//             is point 0, a later one gets a point "0 S0" before it (samples before time 0
//             are left out). With S0 from the first point, point 0 is the first sample and
//             times are counted from it (the shift is printed and recorded).
//   left out  a curve whose nominal S0 is 0 (a blank), or whose S0 is not above 0; a curve
//             with no point after point 0.
// Concentrations go to --conc-unit, or to the unit of the first curve (the nearest of M, mM,
// uM, nM when it is none of them); times as time_grid.h says.
#pragma once

#include <optional>
#include <string>

#include "formats/dataset.h"
#include "import/problem.h"
#include "import/read_selection.h"

namespace velkor_import {

enum class S0From { nominal, first };

struct BuildOptions {
    std::optional<formats::Unit> conc_unit, time_unit;
    // Why time_unit was set, where the import set it itself; empty: --time-unit.
    std::string time_unit_reason;
    S0From s0_from = S0From::nominal;
    ReadSelection selection;  // the reads the command line leaves out (read_selection.h)
    // The sources' files by index (SourceCurve::source), for messages; empty: the set's.
    std::vector<std::string> source_files;
};

// Curve files are named (curve_files.h) before the selection, which names curves by them.
// Throws InputError when nothing is left to fit or a curve is longer than a file holds.
Problem build_problem(const formats::Dataset& set, const BuildOptions& options);

}  // namespace velkor_import
