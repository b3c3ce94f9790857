// The experiment's doubts: constants not determined (a dead time beside every S0, a factor
// beside them), constants bounded on one side only, S0s far from their nominal values,
// residuals in stretches.
#pragma once

#include "analysis/analysis.h"

// A fitted S0 further than this share from its nominal value is flagged.
constexpr double S0_OFF = 0.05;

// How far curve c's fitted S0 lies from its nominal value, as a share of it; NaN where S0 is
// not fitted.
double off_nominal(const Analysis& analysis, int curve);

void warn_about_experiment(Analysis& analysis);
