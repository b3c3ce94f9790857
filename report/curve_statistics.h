// The spread of the held fit's residuals, curve by curve and over all compared points:
//
//   rms residual  sqrt(mean (measured - simulated)^2) of a curve's compared points
//   R squared     1 - RSS / TSS, TSS around the mean of the points it is taken over
#pragma once

#include "report/fit_report.h"

// From the rows' simulated values: each curve's points_compared, rms_residual and r_squared,
// and the report's points_compared and r_squared.
void summarise_curves(FitReport& report);
