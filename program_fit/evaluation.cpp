/*
 * Builds Evaluation values from what the objective leaves in the shared fit_workspace, where row
 * set * plotCount + p holds the points sampled and the simulated values of plot p for constant set
 * `set`. evaluate runs one point and reads set 0; evaluate_constants runs constant sets in batches
 * of constant_sets_at_once() and reads set m for each. Each batch must be collected before the
 * next objective call overwrites those rows.
 */
#include "program_fit/evaluation.h"

#include <algorithm>
#include <limits>

#include "simulation/objective.h"
#include "simulation/workspace.h"

namespace {

// The evaluation whose results the objective left in the workspace's rows of set `set`.
Evaluation collected(int set, double sum_of_squares, double quality, const double* constants) {
    const FitWorkspace& ws = fit_workspace;
    Evaluation e;
    e.sum_of_squares = sum_of_squares;
    e.quality = quality;
    for (int j = 0; j < CONSTANTS; ++j)
        e.constants[j] = constants[j];
    const PlotSet& plots = *ws.plot_set;
    for (int p = 0; p < plots.plotCount; ++p) {
        const Plot& plot = plots.plot[p];
        // With 3 plots, set 2 and plot 1 read row 7.
        const int row = set * plots.plotCount + p;
        const int sampled = ws.points_sampled[row];
        std::vector<double> values(plot.pointCount, std::numeric_limits<double>::quiet_NaN());
        // Points past the sampled count stay NaN, and only points that point_compared accepts
        // enter compared.
        for (int i = 0; i < plot.pointCount && i < sampled; ++i) {
            values[i] = ws.sim_value[row][i];
            if (!point_compared(plot, sampled, i)) continue;
            e.compared.push_back(values[i]);
        }
        e.points_sampled.push_back(sampled);
        e.simulated.push_back(std::move(values));
    }
    return e;
}

}  // namespace

Evaluation evaluate(const FitSpace& space, const double* x) {
    const double sum = sum_of_squares_in(space, x);
    // The constants come from the workspace as set_constants wrote them, so they include the clamp
    // on constant 0.
    return collected(0, sum, fit_workspace.fit_quality, fit_workspace.rate_constants);
}

std::vector<Evaluation> evaluate_each(const FitSpace& space,
                                      const std::vector<std::vector<double>>& points) {
    std::vector<ConstantValues> constants(points.size());
    for (size_t m = 0; m < points.size(); ++m)
        constants_at(space, points[m].data(), constants[m].data());
    return evaluate_constants(constants);
}

std::vector<Evaluation> evaluate_constants(const std::vector<ConstantValues>& constants) {
    std::vector<Evaluation> each;
    const size_t at_once = static_cast<size_t>(constant_sets_at_once());
    // With at_once 4 and 10 sets the batches hold 4, 4 and 2; count never exceeds at_once, and the
    // fixed arrays assume at_once is at most MAX_CONSTANT_SETS.
    for (size_t first = 0; first < constants.size(); first += at_once) {
        const int count = static_cast<int>(std::min(at_once, constants.size() - first));
        double sets[MAX_CONSTANT_SETS][CONSTANTS], sums[MAX_CONSTANT_SETS],
            qualities[MAX_CONSTANT_SETS];
        for (int m = 0; m < count; ++m)
            std::copy(constants[first + m].begin(), constants[first + m].end(), sets[m]);
        sum_of_squares_of_sets(sets, count, sums, qualities);
        for (int m = 0; m < count; ++m)
            each.push_back(collected(m, sums[m], qualities[m], sets[m]));
    }
    return each;
}

std::vector<CurveSigns> residual_signs(const Evaluation& e) {
    const PlotSet& plots = *fit_workspace.plot_set;
    std::vector<CurveSigns> curves(plots.plotCount);
    for (int p = 0; p < plots.plotCount; ++p) {
        const Plot& plot = plots.plot[p];
        for (int i = 0; i < plot.pointCount; ++i) {
            // Uses the sampled count stored in the evaluation, so the residuals cover the same
            // points as compared, in the same order.
            if (!point_compared(plot, e.points_sampled[p], i)) continue;
            curves[p].residuals.push_back(plot.point[i].concentration[0] - e.simulated[p][i]);
            curves[p].points.push_back(i);
        }
    }
    return curves;
}
