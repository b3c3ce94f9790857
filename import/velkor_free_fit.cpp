#include "import/velkor_free_fit.h"

#include <cmath>

#include "experiment/curves_model.h"
#include "statistics/model_fit.h"

namespace velkor_import {

namespace {

constexpr const char* LAW = "michaelis_menten_law";

// The curves as velkor will read them from the files written. The import leaves out every
// point velkor's integration could not reach (a time on the grid at the time before, or within
// its start-up), so velkor compares every point after point 0 measured above 0.
std::vector<MeasuredCurve> problem_curves(const Problem& problem) {
    std::vector<MeasuredCurve> curves;
    for (const ProblemCurve& curve : problem.curves) {
        MeasuredCurve c;
        c.file = curve.file;
        c.s0 = curve.s0;
        for (std::size_t i = 0; i < curve.points.size(); ++i) {
            c.time.push_back(curve.points[i].time);
            c.value.push_back(curve.points[i].value);
            c.compared.push_back(i > 0 && curve.points[i].value > 0.0);
        }
        curves.push_back(std::move(c));
    }
    return curves;
}

}  // namespace

FreeFit velkor_free_fit(const Problem& problem, const FreeFit& provisional) {
    if (!(provisional.km > 0.0) || !(provisional.vmax > 0.0)) return provisional;
    const Model model = curves_model(*law_with_id(LAW), problem_curves(problem));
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
