/*
 * Evaluates one curve of a mechanism model at the parameter vector x. prepare gathers the curve's
 * constants, S0, dead time, factor, baseline, the species' initial values, the observation weights
 * and the sensitivity parameters into a CurveRun. Each public function then solves the mechanism
 * at the curve's times shifted by t0. mechanism_residuals gives y - (phi (offset + sum f_s X_s) +
 * b) and, on request, a Jacobian of the model value. mechanism_values gives the model values, and
 * mechanism_species the raw species.
 */
#include "model/mechanism_curve.h"

#include <cmath>
#include <limits>

#include "mechanism/derived_constants.h"
#include "mechanism/mechanism_solution.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Everything one curve's evaluation needs at x.
struct CurveRun {
    // A reference into the model's mechanism: a CurveRun must not outlive the Model.
    const Mechanism& m;
    ConstantValues k;
    double s0, t0, phi, baseline;
    bool in_domain = true;
    MechanismRun run;
    // One weight f_s per species; offset is added to the weighted sum before phi scales it.
    std::vector<double> factor;  // the observation
    double offset = 0.0;
};

const Observation* default_observation(const Mechanism& m, const ModelCurve& curve) {
    // A null result makes prepare mark the run out of domain.
    return m.observation(curve.observed == Observed::PRODUCT ? "product" : "substrate");
}

CurveRun prepare(const Model& model, int c, const std::vector<double>& x) {
    const Mechanism& m = *model.law.mechanism;
    const ModelCurve& curve = model.curves[c];
    // Aggregate order: m, k, s0, t0, phi = 1, baseline = 0, in_domain, run, factor, offset.
    CurveRun r{m, {}, 0.0, 0.0, 1.0, 0.0, true, {}, {}, 0.0};
    std::vector<double> theta;
    // theta holds the group's law parameters in order, and each must be finite and >= 0.
    for (int p : model.law_parameters[curve.group]) {
        theta.push_back(x[p]);
        r.in_domain = r.in_domain && std::isfinite(x[p]) && x[p] >= 0.0;
    }
    // A parameter index >= 0 means the value is fitted; otherwise the curve's fixed value, or the
    // neutral default, is used.
    r.s0 = model.s0_parameter[c] >= 0 ? x[model.s0_parameter[c]] : curve.s0;
    r.t0 = model.dead_time_parameter >= 0 ? x[model.dead_time_parameter] : 0.0;
    r.phi = model.factor_parameter >= 0 ? x[model.factor_parameter] : 1.0;
    r.baseline = model.baseline_parameter[c] >= 0 ? x[model.baseline_parameter[c]] : 0.0;
    r.in_domain = r.in_domain && std::isfinite(r.s0) && r.s0 > 0.0;
    // The early return skips constants_at, so k keeps its default and run.initial stays empty.
    if (!r.in_domain) return r;
    r.k = constants_at(m, theta);
    r.in_domain = r.k.defined;
    r.run.constants = r.k.k;
    const int n = static_cast<int>(m.species.size());
    // Only when the curve gives one value per species do NUMBER, ENZYME and COLUMN species take
    // it; S0 and CONSTANT species never do.
    const bool own = static_cast<int>(curve.initial.size()) == n;
    for (int s = 0; s < n; ++s) {
        const InitialValue& v = m.species[s].initial;
        double value = NaN;
        switch (v.kind) {
            case InitialKind::S0:
                value = r.s0;
                break;
            case InitialKind::CONSTANT:
                value = r.k.k[v.constant];
                break;
            case InitialKind::NUMBER:
                value = own ? curve.initial[s] : v.number;
                break;
            case InitialKind::ENZYME:
                value = own ? curve.initial[s] : curve.enzyme;
                break;
            case InitialKind::COLUMN:
                // A COLUMN species has no fallback: without the curve's own values it starts at
                // NaN.
                value = own ? curve.initial[s] : NaN;
                break;
        }
        r.run.initial.push_back(value);
    }
    // The curve's own observation is used only when it has one weight per species; otherwise the
    // file's default applies.
    if (static_cast<int>(curve.observation.size()) == n) {
        r.factor = curve.observation;
        r.offset = curve.observation_offset;
    } else if (const Observation* o = default_observation(m, curve)) {
        r.factor = o->factor;
        r.offset = o->offset;
    } else {
        r.in_domain = false;  // nothing to observe
    }
    // The sensitivities: by each fitted constant (the solved one among them), then by S0.
    for (int k : m.fitted) {
        SensitivityParameter p;
        p.constant = k;
        for (int s = 0; s < n; ++s)
            if (m.species[s].initial.kind == InitialKind::CONSTANT &&
                m.species[s].initial.constant == k)
                p.species.push_back(s);
        r.run.parameters.push_back(p);
    }
    if (model.s0_parameter[c] >= 0) {
        SensitivityParameter p;
        for (int s = 0; s < n; ++s)
            if (m.species[s].initial.kind == InitialKind::S0) p.species.push_back(s);
        r.run.parameters.push_back(p);
    }
    return r;
}

// Model time is t_i + t0.
std::vector<double> shifted(const std::vector<double>& times, double t0) {
    std::vector<double> out(times);
    for (double& t : out)
        t += t0;
    return out;
}

// sum_s f_s v(s): what the curve observes of a quantity per species.
template <class Of>
double observed(const CurveRun& r, Of of) {
    double sum = 0.0;
    // Zero weights are skipped so that an unobserved species' NaN or infinity never enters, since
    // 0 * NaN is NaN.
    for (std::size_t s = 0; s < r.factor.size(); ++s)
        if (r.factor[s] != 0.0) sum += r.factor[s] * of(static_cast<int>(s));
    return sum;
}

}  // namespace

CurveResiduals mechanism_residuals(const Model& model, int c, const std::vector<double>& x,
                                   bool jacobian) {
    const ModelCurve& curve = model.curves[c];
    const int n = static_cast<int>(curve.t.size());
    CurveResiduals out;
    // NaN until the solve, so an out-of-domain return leaves every residual undefined.
    out.r = Eigen::VectorXd::Constant(n, NaN);
    const CurveRun r = prepare(model, c, x);
    const int own_s0 = model.s0_parameter[c], own_baseline = model.baseline_parameter[c];
    const std::vector<int>& law = model.law_parameters[curve.group];
    // This column order must match the col++ order of the fill loop below.
    if (jacobian) {
        if (own_s0 >= 0) out.columns.push_back(own_s0);
        if (own_baseline >= 0) out.columns.push_back(own_baseline);
        out.columns.insert(out.columns.end(), law.begin(), law.end());
        if (model.dead_time_parameter >= 0) out.columns.push_back(model.dead_time_parameter);
        if (model.factor_parameter >= 0) out.columns.push_back(model.factor_parameter);
        out.jacobian = Eigen::MatrixXd::Constant(n, static_cast<int>(out.columns.size()), NaN);
    }
    if (!r.in_domain) return out;
    const MechanismSolution y =
        solve_mechanism(r.m, r.run, shifted(curve.t, r.t0), jacobian, jacobian);
    out.defined = true;
    for (int i = 0; i < n; ++i) {
        const double value = r.offset + observed(r, [&](int s) { return y.at(i, s); });
        // The residual is y - m, with m = phi (offset + sum f_s X_s) + b.
        out.r[i] = curve.y[i] - (r.phi * value + r.baseline);
        out.defined = out.defined && std::isfinite(out.r[i]);
    }
    if (!jacobian) return out;
    const int fitted = static_cast<int>(r.m.fitted.size());
    // The position of the solved constant within the fitted list, or -1 when none is solved.
    const int solved = r.k.solved >= 0 ? fitted_position(r.m, r.k.solved) : -1;
    for (int i = 0; i < n; ++i) {
        int col = 0;
        auto by = [&](int p) { return observed(r, [&](int s) { return y.by(p, i, s); }); };
        // S0's sensitivity sits after the fitted constants; with 3 fitted constants it is index 3.
        // The entries are derivatives of m, not of the residual.
        if (own_s0 >= 0) out.jacobian(i, col++) = r.phi * by(fitted);
        if (own_baseline >= 0) out.jacobian(i, col++) = 1.0;
        const double through_solved = solved >= 0 ? by(solved) : 0.0;
        for (int j = 0; j < fitted; ++j) {
            // theta_j moves k_j itself, and the constant solved for through d k_r / d theta_j;
            // at the solved constant's own place theta is the derived constant.
            double d = j == solved ? 0.0 : by(j);
            // Chain rule: theta_j also moves the solved constant k_r, by d k_r / d theta_j.
            if (solved >= 0) d += through_solved * r.k.d_solved[j];
            out.jacobian(i, col++) = r.phi * d;
        }
        if (model.dead_time_parameter >= 0)
            out.jacobian(i, col++) = r.phi * observed(r, [&](int s) { return y.rate_at(i, s); });
        if (model.factor_parameter >= 0)
            out.jacobian(i, col++) = r.offset + observed(r, [&](int s) { return y.at(i, s); });
    }
    // The curve is defined only when every residual and every Jacobian entry is finite.
    out.defined = out.defined && out.jacobian.allFinite();
    return out;
}

std::vector<double> mechanism_values(const Model& model, int c, const std::vector<double>& x,
                                     const std::vector<double>& times) {
    std::vector<double> values(times.size(), NaN);
    const CurveRun r = prepare(model, c, x);
    if (!r.in_domain) return values;
    const MechanismSolution y = solve_mechanism(r.m, r.run, shifted(times, r.t0), false, false);
    for (std::size_t i = 0; i < times.size(); ++i) {
        const int at = static_cast<int>(i);
        // The same m as in mechanism_residuals, at arbitrary times and without data.
        values[i] =
            r.phi * (r.offset + observed(r, [&](int s) { return y.at(at, s); })) + r.baseline;
    }
    return values;
}

std::vector<std::vector<double>> mechanism_species(const Model& model, int c,
                                                   const std::vector<double>& x,
                                                   const std::vector<double>& times) {
    const CurveRun r = prepare(model, c, x);
    const int n = static_cast<int>(r.m.species.size());
    // A species-by-time grid, NaN until it is filled.
    std::vector<std::vector<double>> species(n, std::vector<double>(times.size(), NaN));
    if (!r.in_domain && r.run.initial.size() != static_cast<std::size_t>(n)) return species;
    const MechanismSolution y = solve_mechanism(r.m, r.run, shifted(times, r.t0), false, false);
    for (int s = 0; s < n; ++s)
        for (std::size_t i = 0; i < times.size(); ++i)
            species[s][i] = y.at(static_cast<int>(i), s);
    return species;
}
