#include "program_fit/reproduced_fit.h"

#include <limits>

#include "program_fit/held_fit.h"
#include "program_fit/range_end_refits.h"
#include "simulation/curve_simulation.h"
#include "simulation/objective.h"
#include "simulation/workspace.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Points of the fit program's curve drawn per curve, at the most.
constexpr long long DRAWN_STEPS = 1000;
constexpr int DRAWN_CAPACITY = 2 * DRAWN_STEPS + 2;

// The fit program's own curve of every curve at the held fit's constants, from its start to
// its last sampled point, at every step or a regular subset of the steps (file time axis).
std::vector<ProgramCurve> program_curves(const double* constants,
                                         const std::vector<int>& points_sampled) {
    for (int j = 0; j < CONSTANTS; ++j)
        fit_workspace.rate_constants[j] = constants[j];
    const PlotSet& plots = *fit_workspace.plot_set;
    std::vector<ProgramCurve> curves(plots.plotCount);
    std::vector<double> t(DRAWN_CAPACITY), y(DRAWN_CAPACITY);
    for (int p = 0; p < plots.plotCount; ++p) {
        const Plot& plot = plots.plot[p];
        if (plot.pointCount <= 0) continue;
        long long steps = 0;
        for (int i = 1; i < points_sampled[p]; ++i)
            steps += interval_steps(plot.point[i - 1].time, plot.point[i].time, OBJECTIVE_STEP);
        const long long stride = steps / DRAWN_STEPS + 1;
        const int count = simulate_curve(p, steps, stride, t.data(), y.data(), DRAWN_CAPACITY);
        for (int k = 0; k < count; ++k) {
            curves[p].time.push_back(plot.point[0].time + t[k]);
            curves[p].value.push_back(y[k]);
        }
    }
    return curves;
}

}  // namespace

ProgramFitRecord reproduce_fit(const ConstantSet& constants, PlotSet& plots) {
    load_workspace(&constants, &plots);
    // The refits in child processes, beside the held fit made here.
    const PendingRefits pending = start_range_end_refits(constants);
    const HeldFit held = held_fit(fit_workspace.constant_mid);
    ProgramFitRecord r;
    r.constants.assign(held.at_fit.constants, held.at_fit.constants + CONSTANTS);
    r.points_compared = held.points_compared;
    r.sum_of_squares = held.at_fit.sum_of_squares;
    r.residual_sd = held.residual_sd;
    r.quality = held.at_fit.quality;
    r.standard_error = held.standard_error;
    r.interval = held.interval;
    r.runs = held.runs;
    r.never_moves = held.never_moves;
    r.no_dependence = held.no_dependence;
    r.points_sampled = held.at_fit.points_sampled;
    r.simulated = held.at_fit.simulated;
    const RangeEndRefits refits = finish_range_end_refits(pending, constants);
    r.at_range_ends.assign(CONSTANTS, {NaN, NaN});
    for (int j = 1; j < CONSTANTS; ++j)
        for (int end = 0; end < 2; ++end)
            r.at_range_ends[j][end] = held.points_compared >= 1 ? refits.at[j][end] : NaN;
    r.drawn = program_curves(held.at_fit.constants, r.points_sampled);
    return r;
}
