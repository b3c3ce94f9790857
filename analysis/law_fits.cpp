/*
 * Fits each law with each observation to the same curves and turns each result into a LawFit for
 * ranking. fit_laws numbers the law and observation pairs with one index, builds an AnalysisInput
 * for each pair and runs them through parallel_for, each with a share of the threads. law_fit
 * copies the free fit's constants, units and statistics, and as_observed writes product curves
 * back in product terms. observation_name and observations_of name and list the subsets of the
 * options asked. Only the first pair makes the triage and the record of left-out points.
 */
#include "analysis/law_fits.h"

#include <cmath>

#include "analysis/analyse.h"
#include "analysis/exact_fits.h"
#include "analysis/mechanism_fit.h"
#include "model/mechanism_law.h"
#include "statistics/parallel.h"

namespace {

// A product's points and curve as the product, n (S0 - value), as its model values are.
void as_observed(const Model& m, std::vector<CurveResult>& rows) {
    // The loop is bounded by both sizes, so rows beyond the model's curves are untouched. A
    // product curve's rows hold substrate values; n (S0 - value) maps them back, so n 2, S0 10 and
    // value 7 give 6.
    for (std::size_t c = 0; c < rows.size() && c < m.curves.size(); ++c) {
        if (m.curves[c].observed != Observed::PRODUCT) continue;
        const double n = m.curves[c].stoichiometry, s0 = rows[c].initial_concentration;
        for (PointRow& row : rows[c].points) {
            row.measured = n * (s0 - row.measured);
            row.simulated = n * (s0 - row.simulated);
        }
        for (double& v : rows[c].sim_value)
            v = n * (s0 - v);
    }
}

LawFit law_fit(const Analysis& r, const std::string& observation) {
    LawFit f;
    f.program = r.program;
    f.law = r.law.name;
    f.formula = r.law.formula;
    f.observation = observation;
    // The constants are taken through group 0's parameters, so the LawFit holds the first group's
    // values.
    for (int j = 0; j < r.constant_count(); ++j) {
        const int p = r.model.law_parameters[0][j];
        const ConstantResult& c = r.free_fit.constants[p];
        f.names.push_back(r.model.parameters[p].name);
        f.roles.push_back(r.law.constants[j].role);
        // A mechanism's constants take their units from its reactions; other laws' constants take
        // them from their role and whether kcat is fitted.
        f.units.push_back(r.law.form == LawForm::MECHANISM
                              ? mechanism_constant_unit(r.law, j, r.conc_unit, r.time_unit)
                              : constant_unit(r.law.constants[j].role, r.model.options.kcat,
                                              {r.conc_unit, r.time_unit}));
        f.values.push_back(c.value);
        f.standard_errors.push_back(c.standard_error);
        f.low.push_back(c.low);
        f.high.push_back(c.high);
        f.estimates.push_back(estimate_name(c.estimate));
    }
    f.k = r.free_fit.k;
    f.n = r.model.points();
    // An unmade fit gets a NaN sum of squares rather than whatever the fit holds.
    f.sum_of_squares = r.free_fit.made ? r.free_fit.sum_of_squares : std::nan("");
    f.residual_test_p = r.free_fit.runs.made ? r.free_fit.runs.p_value : std::nan("");
    // A copy, so the Analysis keeps its curves in model values.
    std::vector<CurveResult> rows = r.curves;
    as_observed(r.model, rows);
    for (const CurveResult& curve : rows)
        f.curves.push_back(curve_json(curve));
    for (const Warning& w : r.warnings)
        f.warnings.push_back(w);
    f.answer = r.answer;
    return f;
}

}  // namespace

// One part stands alone, two are joined by " and ", three read "S0, baseline and dead time
// fitted".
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
    // Each loop runs to 1 only for an option asked, so two options asked give four subsets: all
    // false first, both true last, with the innermost option varying fastest.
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

LawFits fit_laws(const std::vector<LawToFit>& laws,
                 const std::vector<ObservationOptions>& observations,
                 const std::vector<MeasuredCurve>& curves, const ConstantRanges& ranges,
                 const ExperimentDescription* experiment, const std::string& parameter_file,
                 const ConstantUnits& units, const PointChoices& points, int threads) {
    // Index k maps to law k / size and observation k % size, so the observations vary within each
    // law.
    const int count = static_cast<int>(laws.size() * observations.size());
    // Where any model fits a constant of the observation, every model compares point 0 too.
    bool point_0 = false, every_point = false;
    for (const ObservationOptions& o : observations) {
        point_0 = point_0 || observes_nuisances(o);
        // Any observation that fits a baseline makes every model compare every point.
        every_point = every_point || o.baseline;
    }
    LawFits result;
    std::vector<LawFit>& fits = result.fits;
    fits.resize(count);
    // The models side by side, each with its share of the threads.
    parallel_for(threads, count, [&](int k) {
        const LawToFit& law = laws[k / observations.size()];
        AnalysisInput in;
        in.program = law.program;
        in.law = law.mechanism ? mechanism_law(law.mechanism) : *law.law;
        in.mechanism = law.mechanism;
        in.parameter_file = parameter_file;
        in.time_unit = units.time;
        in.conc_unit = units.concentration;
        in.ranges = ranges;
        // A law with more constants than the ranges give gets its third constant's range appended;
        // a mechanism keeps the ranges as given.
        if (!law.mechanism && in.law.constants.size() > ranges.constant_min.size()) {
            in.ranges.constant_min.push_back(law.third.low);
            in.ranges.constant_max.push_back(law.third.high);
        }
        in.curves = curves;
        if (experiment != nullptr) in.experiment = *experiment;
        in.choices.observation = observations[k % observations.size()];
        in.choices.point_0 = point_0;
        in.choices.every_point = every_point;
        in.triage = k == 0;
        in.points = points;
        // share_of splits the threads among the count fits running together.
        const Analysis r = analyse_free_only(in, true, {share_of(threads, count)});
        fits[k] = law_fit(r, observation_name(observations[k % observations.size()]));
        if (k == 0) {
            result.triage = r.triage;
            result.left_out = r.left_out;
        }
    });
    return result;
}
