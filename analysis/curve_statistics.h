// The spread of the fit program's residuals at its fit, curve by curve and over all the points
// it compares:
//
//   rms residual  sqrt(mean (measured - simulated)^2) of a curve's compared points
//   R squared     1 - RSS / TSS, TSS around the mean of the points it is taken over
#pragma once

#include "analysis/analysis.h"

// From the rows' held values: each curve's points_compared, rms_residual and r_squared, and the
// analysis's points_compared and r_squared.
void summarise_curves(Analysis& analysis);
