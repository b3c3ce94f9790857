// What velkor-import prints when it has written the folder: the sources (each a plate, of
// several) and how each was read; the calibrations, blanks and factors that turned signals
// into concentrations, and that the files hold them as exact; the curves and their S0 with
// where it came from, each with the share of S0 used and its triage; the units, the time unit
// and the steps per evaluation, the largest shift onto the 0.01 grid, every point and curve
// left out with its reason (the selection's reads among them), velkor's limits where the
// problem exceeds them, the constants of the parameter file and the design's verdict.
#pragma once

#include <string>

#include "import/import_run.h"

namespace velkor_import {

std::string import_summary(const ImportResult& result, const ImportOptions& options);

}  // namespace velkor_import
