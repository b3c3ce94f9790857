// The fit program's fit of a problem, made again by its own engine, as plain values: what the
// companions report of it, the same for every program (no fixed arrays of CONSTANTS here).
#pragma once

#include <array>
#include <vector>

#include "statistics/profile_interval.h"
#include "statistics/residual_runs.h"

// The fit program's curve of one curve at its fit, on the file's time axis.
struct ProgramCurve {
    std::vector<double> time, value;
};

struct ProgramFitRecord {
    std::vector<double> constants;  // [0] the fitted constant, the others held at their midpoints
    int points_compared = 0;
    double sum_of_squares = 0.0;
    double residual_sd = 0.0;     // sqrt(RSS / (n - 1)); NaN when n < 2
    double quality = 0.0;         // the fit program's own figure at its fit
    double standard_error = 0.0;  // of constant 0; NaN where undefined
    ProfileInterval interval;     // of constant 0, by the fit program's engine
    ResidualRuns runs;
    bool never_moves = false;    // the curves never leave their initial concentrations
    bool no_dependence = false;  // the simulated values do not depend on constant 0
    // Constant 0 refitted with held constant j at the lower and upper end of its range, the
    // others at their midpoints; [0] unused (NaN).
    std::vector<std::array<double, 2>> at_range_ends;
    // Per curve: the points the simulation reached (point 0 included), each point's simulated
    // value (NaN where not reached), and the curve itself from its start to its last point
    // reached, at every step or a regular subset of them.
    std::vector<int> points_sampled;
    std::vector<std::vector<double>> simulated;
    std::vector<ProgramCurve> drawn;
};
