// The experiment's description the import writes beside the parameter file
// (experiment/experiment_description.h): per curve file, the measurement or column it came
// from, the source's units and the time shift, what was measured and how it was read, the
// nominal S0, the first sample, the enzyme, the group labels and the points left out; and the
// source's checksum, so that the fit is written back into that document and no other.
#pragma once

#include <string>

#include "experiment/experiment_description.h"
#include "formats/dataset.h"
#include "import/free_fit.h"
#include "import/problem.h"

namespace velkor_import {

// `bytes`: the source's, for its checksum.
ExperimentDescription experiment_record(const formats::Dataset& set, const Problem& problem,
                                        const FreeFit& fit, const std::string& bytes);

}  // namespace velkor_import
