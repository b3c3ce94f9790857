#include "import/velkor_free_fit.h"

#include <cmath>
#include <memory>

#include "experiment/curves_model.h"
#include "program_fit/problem_curves.h"
#include "statistics/model_fit.h"

namespace velkor_import {

namespace {

// The ranges' midpoints are where the fit starts: the provisional estimate.
constexpr double RANGE_FACTOR = 2.0;
constexpr const char* LAW = "michaelis_menten_law";

// The curves as velkor will read them from the files written, with the points it compares.
std::vector<MeasuredCurve> problem_curves(const Problem& problem, const FreeFit& provisional) {
    auto plots = std::make_unique<PlotSet>(PlotSet::Silent{});
    std::vector<std::string> files;
    for (const ProblemCurve& curve : problem.curves) {
        Plot& plot = plots->plot[plots->plotCount++];
        plot.initialConcentration = curve.s0;
        plot.pointCount = static_cast<int>(curve.points.size());
        for (std::size_t i = 0; i < curve.points.size(); ++i) {
            plot.point[i].time = curve.points[i].time;
            plot.point[i].concentration[0] = curve.points[i].value;
        }
        files.push_back(curve.file);
    }
    ConstantSet ranges{};
    ranges.constant_max[0] = RANGE_FACTOR * provisional.km;
    ranges.constant_max[1] = RANGE_FACTOR * provisional.vmax;
    return measured_curves(ranges, *plots, files);
}

}  // namespace

FreeFit velkor_free_fit(const Problem& problem, const FreeFit& provisional) {
    if (problem.curves.size() > static_cast<std::size_t>(PLOTS) || !(provisional.km > 0.0) ||
        !(provisional.vmax > 0.0))
        return provisional;
    for (const ProblemCurve& curve : problem.curves)
        if (curve.points.size() > static_cast<std::size_t>(POINTS)) return provisional;
    const Model model = curves_model(*law_with_id(LAW), problem_curves(problem, provisional));
    const ModelFit fit =
        fit_model(model, {{start_values(model, {provisional.km, provisional.vmax})}, {}, false});
    if (!fit.made || !fit.covariance.defined) return provisional;
    const int km = model.law_parameters[0][0], vmax = model.law_parameters[0][1];
    FreeFit refined;
    refined.km = fit.x[km];
    refined.km_se = fit.constants[km].standard_error;
    refined.vmax = fit.x[vmax];
    refined.vmax_se = fit.constants[vmax].standard_error;
    refined.method = "free fit of Km and Vmax by the reports' own method (exact curves)";
    return refined;
}

}  // namespace velkor_import
