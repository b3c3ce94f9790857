#include "compare/law_fits.h"

#include <cmath>

#include "experiment/curves_model.h"
#include "report/free_only.h"
#include "statistics/parallel.h"

namespace {

// The summary's word for what the data say of a constant.
std::string estimate_word(Estimate e) {
    switch (e) {
        case Estimate::VALUE:
            return "value";
        case Estimate::BELOW:
            return "below";
        case Estimate::ABOVE:
            return "above";
        case Estimate::NOT_DETERMINED:
            return "not_determined";
        case Estimate::HELD:
            return "held";
    }
    return "";
}

LawFit law_fit(const FitReport& r) {
    LawFit f;
    f.program = r.program;
    f.law = r.law.name;
    f.formula = r.law.formula;
    for (int j = 0; j < r.constant_count(); ++j) {
        const ConstantResult& c = r.free(j);
        f.names.push_back(r.name(j));
        f.values.push_back(c.value);
        f.standard_errors.push_back(c.standard_error);
        f.low.push_back(c.low);
        f.high.push_back(c.high);
        f.estimates.push_back(estimate_word(c.estimate));
    }
    f.k = r.free_fit.k;
    f.n = r.model.points();
    f.sum_of_squares = r.free_fit.made ? r.free_fit.sum_of_squares : std::nan("");
    f.residual_test_p = r.free_fit.runs.made ? r.free_fit.runs.p_value : std::nan("");
    for (const CurveResult& curve : r.curves)
        f.curves.push_back(curve_json(curve));
    for (const Warning& w : r.warnings)
        f.warnings.push_back(w);
    return f;
}

}  // namespace

std::vector<LawFit> fit_laws(const std::vector<LawToFit>& laws,
                             const std::vector<MeasuredCurve>& curves, const ConstantRanges& ranges,
                             const std::string& parameter_file) {
    std::vector<FitReport> reports(laws.size());
    parallel_for(static_cast<int>(laws.size()), [&](int l) {
        FitReport& r = reports[l];
        r.program = laws[l].program;
        r.law = *laws[l].law;
        r.parameter_file = parameter_file;
        r.ranges = ranges;
        if (r.law.constants.size() > ranges.constant_min.size()) {
            r.ranges.constant_min.push_back(laws[l].third.low);
            r.ranges.constant_max.push_back(laws[l].third.high);
        }
        r.model = curves_model(r.law, curves);
        r.curves = curve_rows(curves);
        fit_free_only(r, {start_values(r.model, law_start(r.law, r.ranges))});
    });
    std::vector<LawFit> fits;
    for (const FitReport& r : reports)
        fits.push_back(law_fit(r));
    return fits;
}
