// The experiment's description the import writes beside the parameter file
// (experiment/experiment_description.h): per curve file, the measurement or column it came
// from, the source's units and the time shift, what was measured and how it was read, the
// nominal S0, the first sample, the enzyme, the group labels, the points left out and its
// triage; the sources and their checksums, so that the fit is written back into that document
// and no other; the calibrations, the measured blanks, the selection of reads and the
// design's verdict.
#pragma once

#include "experiment/experiment_description.h"
#include "import/import_run.h"

namespace velkor_import {

ExperimentDescription experiment_record(const ImportResult& result, const ImportOptions& options);

}  // namespace velkor_import
