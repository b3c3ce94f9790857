#include "problem/problem_curves.h"

#include "problem/compared_points.h"
#include "problem/verbose.h"

void read_problem(const std::string& parameter_file, ReadProblem& problem) {
    verbose = false;  // standard output is the companion's own
    problem.settings = RunSettings{};
    problem.constants = ConstantSet{};
    problem.plots.reset(new PlotSet(PlotSet::Silent{}));
    read_parameter_file(parameter_file, problem.settings, problem.constants, *problem.plots,
                        &problem.reading);
}

std::vector<MeasuredCurve> measured_curves(const PlotSet& plots,
                                           const std::vector<std::string>& files) {
    std::vector<MeasuredCurve> curves(plots.plotCount);
    for (int p = 0; p < plots.plotCount; ++p) {
        const Plot& plot = plots.plot[p];
        MeasuredCurve& c = curves[p];
        if (p < static_cast<int>(files.size())) c.file = files[p];
        c.s0 = plot.initialConcentration;
        for (int i = 0; i < plot.pointCount; ++i) {
            c.time.push_back(plot.point[i].time);
            c.value.push_back(plot.point[i].concentration[0]);
            c.compared.push_back(compared_point(i, plot.point[i].concentration[0],
                                                plot.point[i].time - plot.point[0].time));
        }
    }
    return curves;
}

ConstantRanges constant_ranges(const ConstantSet& constants) {
    ConstantRanges r;
    for (int j = 0; j < CONSTANTS; ++j) {
        r.constant_min.push_back(constants.constant_min[j]);
        r.constant_max.push_back(constants.constant_max[j]);
    }
    return r;
}
