#include "import/velkor_free_fit.h"

#include <cmath>

#include "analysis/fit_search.h"
#include "experiment/curves_model.h"
#include "problem/compared_points.h"
#include "statistics/model_fit.h"

namespace velkor_import {

namespace {

constexpr const char* LAW = "michaelis_menten_law";

// The curves as the companions will read them from the files written, every read with its
// compared points by the companions' own rule (problem/compared_points.h).
std::vector<MeasuredCurve> problem_curves(const Problem& problem) {
    std::vector<MeasuredCurve> curves;
    for (const ProblemCurve& curve : problem.curves) {
        MeasuredCurve c;
        c.file = curve.file;
        c.s0 = curve.s0;
        for (std::size_t i = 0; i < curve.points.size(); ++i) {
            c.time.push_back(curve.points[i].time);
            c.value.push_back(curve.points[i].value);
            c.compared.push_back(compared_point(static_cast<int>(i), curve.points[i].value,
                                                curve.points[i].time - curve.points[0].time));
        }
        curves.push_back(std::move(c));
    }
    return curves;
}

}  // namespace

FreeFit velkor_free_fit(const Problem& problem, const FreeFit& provisional, int threads) {
    const Model model = curves_model(*law_with_id(LAW), problem_curves(problem));
    // From the provisional estimate where it gave one, and from every start the reports' own
    // search tries: the same optimum the report's free fit finds.
    std::vector<std::vector<double>> given;
    if (provisional.km > 0.0 && provisional.vmax > 0.0)
        given.push_back(start_values(model, {provisional.km, provisional.vmax}));
    else
        given.push_back(start_values(model, {1.0, 1.0}));
    const ModelFit fit = searched_fit(model, given, {}, true, threads);
    if (!fit.made || !fit.covariance.defined) return provisional;
    const int km = model.law_parameters[0][0], vmax = model.law_parameters[0][1];
    FreeFit refined;
    refined.km = fit.x[km];
    refined.km_se = fit.constants[km].standard_error;
    refined.vmax = fit.x[vmax];
    refined.vmax_se = fit.constants[vmax].standard_error;
    // A Km the data bound on one side only is written as that bound's range.
    const ConstantResult& k = fit.constants[km];
    if (k.estimate == Estimate::BELOW) refined.km_below = k.high;
    if (k.estimate == Estimate::ABOVE) refined.km_above = k.low;
    refined.method = "free fit of Km and Vmax by the reports' own method (exact curves)";
    return refined;
}

}  // namespace velkor_import
