// The curves of the fit program's fit as the report shows them: every point with its
// simulated value, and the spread of each curve's residuals.
#pragma once

#include "report/fit_report.h"
#include "program_fit/evaluation.h"

// One CurveResult per curve of the problem loaded in the workspace, from the evaluation at
// the fit: points, compared flags, points_compared, rms_residual and r_squared; sets the
// report's points_sampled, points_compared and r_squared.
void fill_curves(const Evaluation& at_fit, FitReport& report);

