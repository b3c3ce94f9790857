// velkor-rates' answer with the conversion's uncertainty (a calibration from standards, a
// measured blank): the delta method of analysis/conversion_uncertainty.h on the secondary fit.
// For each direction the curves are converted again, each fitted curve's rate is taken again by
// the same method on the same points (its window held: a window found again could jump by a
// point, which is no effect of the conversion), with the same weights, and the answer's law is
// fitted again. The answer's constants (Km, Vmax or kcat, the specificity) of every group are
// widened by the shares; the other laws keep the fit's intervals (they rank by AICc).
#pragma once

#include <string>
#include <vector>

#include "analysis/rates_analysis.h"
#include "experiment/experiment_description.h"

// `curves`: the analysis's curves. `exact`: --calibration-exact. Sets a.conversion (the
// summary's line) and widens the answers.
void carry_rates_conversion(RatesAnalysis& a, const std::vector<RateCurve>& curves,
                            const ExperimentDescription& d, bool exact);
