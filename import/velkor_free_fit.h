// The free fit of Km and Vmax that the parameter file is centred on: the reports' own, with
// exact curves, of the points velkor compares, from the provisional estimate. It is the very
// function the report's free fit is, so the two print the same numbers.
#pragma once

#include "import/free_fit.h"
#include "import/problem.h"

namespace velkor_import {

// `threads`: the budget its starts share.
FreeFit velkor_free_fit(const Problem& problem, const FreeFit& provisional, int threads);

}  // namespace velkor_import
