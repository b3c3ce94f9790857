// The report's work on the model engine, the same for every law: the law fitted with exact
// curves, the held fit's exact curve drawn, and where the fit program's own curve departs from
// it (its fixed step then sets the answer, not the data).
#pragma once

#include <string>
#include <vector>

#include "report/fit_report.h"

// The fit program's curve of one curve at the held fit, on the file's time axis.
struct ProgramCurve {
    std::vector<double> time, value;
};

// report.exact_held: constant 0 fitted with the others held at their midpoints, as the fit
// program fits it but with exact curves; report.free_fit: every constant fitted, from the
// ranges' midpoints and from that held optimum (so that it never ends above it), with its
// intervals and bounds. Reads report.model, report.law and report.ranges only: it may run on a
// thread of its own while the fit program's fit runs.
void fit_exactly(FitReport& report);

// The exact curve of the held fit for every curve (at most DRAWN_POINTS times from point 0 to
// the last point); the stretches of the fit program's curve that depart from it by more than
// a tenth of the residual sd; and the warning that the held fit is the step's where any
// compared point departs so.
void draw_exact_curves(const std::vector<ProgramCurve>& drawn, FitReport& report);

// Times where a picture draws curve c's model: from point 0 to its last point, evenly.
std::vector<double> drawn_times(const CurveResult& curve);

// What the input checks of the curves' tails take from the fit: the exact held fit's value at
// every point of every curve (NaN beyond the compared ones' reach), its residual sd, and why it
// does not follow the curves where it does not (its residuals in stretches of one sign).
struct TailFacts {
    std::vector<std::vector<double>> simulated;
    double residual_sd = 0.0;
    std::string misfit;
};
TailFacts tail_facts(const FitReport& report);
