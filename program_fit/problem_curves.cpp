/*
 * Turns a loaded problem's plots into per-curve records of times, first concentrations and
 * compared flags. The second overload loads the workspace and evaluates once to obtain those
 * flags. constant_ranges copies each constant's bounds.
 */
#include "program_fit/problem_curves.h"

#include "simulation/objective.h"
#include "simulation/workspace.h"

std::vector<MeasuredCurve> measured_curves(const PlotSet& plots,
                                           const std::vector<std::string>& files,
                                           const Evaluation& any) {
    std::vector<MeasuredCurve> curves(plots.plotCount);
    for (int p = 0; p < plots.plotCount; ++p) {
        const Plot& plot = plots.plot[p];
        MeasuredCurve& c = curves[p];
        // Curves beyond the end of files keep an empty name.
        if (p < static_cast<int>(files.size())) c.file = files[p];
        c.s0 = plot.initialConcentration;
        for (int i = 0; i < plot.pointCount; ++i) {
            c.time.push_back(plot.point[i].time);
            // Only the first concentration of each point is taken.
            c.value.push_back(plot.point[i].concentration[0]);
            c.compared.push_back(point_compared(plot, any.points_sampled[p], i));
        }
    }
    return curves;
}

std::vector<MeasuredCurve> measured_curves(const ConstantSet& constants, PlotSet& plots,
                                           const std::vector<std::string>& files) {
    // The workspace has to be loaded before evaluate, which reads it.
    load_workspace(&constants, &plots);
    // In midpoint units 1.0 is constant 0's midpoint.
    const double start = 1.0;
    return measured_curves(plots, files, evaluate(space_with_free({0}), &start));
}

ConstantRanges constant_ranges(const ConstantSet& constants) {
    ConstantRanges r;
    for (int j = 0; j < CONSTANTS; ++j) {
        r.constant_min.push_back(constants.constant_min[j]);
        r.constant_max.push_back(constants.constant_max[j]);
    }
    return r;
}
