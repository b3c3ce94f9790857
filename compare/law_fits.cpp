/*
 * Fits every law under every requested observation option, side by side on the worker pool, and
 * flattens each report into a LawFit row. observations_of expands the asked options into every
 * on/off combination. fit_laws builds one FitReport per pair of law and option, builds its model
 * from the shared curves and fits every constant free. law_fit then copies the constants, sums and
 * residual test out of each report. Rows come back law by law, with each law's options adjacent in
 * the order observations_of gives them.
 */
#include "compare/law_fits.h"

#include <cmath>

#include "report/exact_analysis.h"
#include "report/free_only.h"
#include "statistics/parallel.h"

namespace {

// Constants are read in the order of the law's first parameter list, and each index p picks the
// parameter's name and its free-fit result. A fit or runs test that was not made leaves NaN in
// place of its number. rank() turns a NaN sum into a NaN AICc, which sorts last.
LawFit law_fit(const FitReport& r, const std::string& observation) {
    LawFit f;
    f.program = r.program;
    f.law = r.law.name;
    f.formula = r.law.formula;
    f.observation = observation;
    for (int j = 0; j < r.constant_count(); ++j) {
        const int p = r.model.law_parameters[0][j];
        const ConstantResult& c = r.free_fit.constants[p];
        f.names.push_back(r.model.parameters[p].name);
        f.values.push_back(c.value);
        f.standard_errors.push_back(c.standard_error);
        f.low.push_back(c.low);
        f.high.push_back(c.high);
        f.estimates.push_back(estimate_name(c.estimate));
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

// A product's points as the product, n (S0 - value), as its model values are.
void as_observed(const Model& m, std::vector<CurveResult>& rows) {
    // Only curves that have a model curve are converted, and only product ones. With n = 2, S0 =
    // 10 and a file value of 7, the row becomes 2 × (10 − 7) = 6, on the same scale as the model's
    // product values.
    for (std::size_t c = 0; c < rows.size() && c < m.curves.size(); ++c) {
        if (m.curves[c].observed != Observed::PRODUCT) continue;
        for (PointRow& row : rows[c].points)
            row.measured =
                m.curves[c].stoichiometry * (rows[c].initial_concentration - row.measured);
    }
}

}  // namespace

std::string observation_name(const ObservationOptions& o) {
    std::vector<std::string> parts;
    if (o.fit_s0) parts.push_back("S0");
    if (o.baseline) parts.push_back("baseline");
    if (o.dead_time) parts.push_back("dead time");
    if (parts.empty()) return "as measured";
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k)
        text += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
    return text + " fitted";
}

std::vector<ObservationOptions> observations_of(const ObservationOptions& asked) {
    std::vector<ObservationOptions> all;
    // Each asked option doubles the list, and each option not asked stays off. Asking for S0 and
    // baseline gives four entries, in the order as measured, baseline, S0, then S0 and baseline.
    for (int s0 = 0; s0 <= (asked.fit_s0 ? 1 : 0); ++s0)
        for (int b = 0; b <= (asked.baseline ? 1 : 0); ++b)
            for (int t = 0; t <= (asked.dead_time ? 1 : 0); ++t) {
                ObservationOptions o;
                o.fit_s0 = s0 == 1;
                o.baseline = b == 1;
                o.dead_time = t == 1;
                all.push_back(o);
            }
    return all;
}

std::vector<LawFit> fit_laws(const std::vector<LawToFit>& laws,
                             const std::vector<ObservationOptions>& observations,
                             const std::vector<MeasuredCurve>& curves, const ConstantRanges& ranges,
                             const ExperimentDescription* experiment,
                             const std::string& parameter_file) {
    const int count = static_cast<int>(laws.size() * observations.size());
    // Where any model fits a constant of the observation, every model compares point 0 too.
    bool point_0 = false, every_point = false;
    for (const ObservationOptions& o : observations) {
        point_0 = point_0 || observes_nuisances(o);
        every_point = every_point || o.baseline;
    }
    // One report per pair, sized before the workers start, so each worker writes only its own
    // slot. k / observations.size() picks the law and k % observations.size() picks its option.
    std::vector<FitReport> reports(count);
    parallel_for(worker_count(), count, [&](int k) {
        const LawToFit& law = laws[k / observations.size()];
        FitReport& r = reports[k];
        r.program = law.program;
        r.law = *law.law;
        r.parameter_file = parameter_file;
        r.ranges = ranges;
        // A law with a constant beyond the parameter file's ranges gets its LawToFit's third range
        // appended, in this report's copy only.
        if (r.law.constants.size() > ranges.constant_min.size()) {
            r.ranges.constant_min.push_back(law.third.low);
            r.ranges.constant_max.push_back(law.third.high);
        }
        r.choices.observation = observations[k % observations.size()];
        r.choices.point_0 = point_0;
        r.choices.every_point = every_point;
        r.model = experiment_model(r.law, curves, experiment, r.choices);
        r.curves = curve_rows(curves);
        as_observed(r.model, r.curves);
        fit_free_only(r, {free_start(r.model, law_start(r.law, r.ranges))});
    });
    std::vector<LawFit> fits;
    for (int k = 0; k < count; ++k)
        fits.push_back(
            law_fit(reports[k], observation_name(observations[k % observations.size()])));
    return fits;
}
