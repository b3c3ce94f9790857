// The triage of every curve written (initial_rates/curve_triage.h) and the design's verdict,
// taken as velkor-rates takes them of the folder by default, so that the import says at once
// what the data can give: each curve's reads but an added point 0, the runs of CEILING_RUN
// equal reads at the problem's highest signal left out as a detector's ceiling (with the
// reads --max-signal left out, they make the curve "detector saturated"), the plate's noise
// the residual sd of the lines on automatic windows (initial_rates/line_rate.h) pooled over
// the curves. The design's verdict has no constants here (no rates are fitted): it counts the
// verdicts and says what to look at and measure next.
#pragma once

#include <vector>

#include "import/problem.h"
#include "initial_rates/curve_triage.h"

namespace velkor_import {

struct Verdicts {
    std::vector<CurveTriage> curves;  // as problem.curves
    DesignVerdict design;
    double noise = std::nan("");  // pooled residual sd, in the output concentration unit
};

// `threads`: the budget the curves share.
Verdicts curve_verdicts(const Problem& problem, int threads);

}  // namespace velkor_import
