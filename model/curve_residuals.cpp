/*
 * Computes one curve's residuals (measured minus model) and, on request, their Jacobian; a model
 * whose law form is MECHANISM is handed to mechanism_residuals and mechanism_values instead.
 * constants_of reads the curve's law constants out of x through its group's parameter indices and
 * rescales the maximal rate. It takes S0, dead time, factor and baseline from x where they are
 * fitted, or from fixed defaults. substrate_at evaluates the law's substrate at the times shifted
 * by the dead time. The model value is phi times the observed quantity plus the baseline, and
 * sum_of_squares adds up every curve's squared residuals.
 */
#include "model/curve_residuals.h"

#include <cmath>
#include <limits>

#include "model/mechanism_curve.h"
#include "model/substrate_curve.h"

namespace {

// The constants in effect for one curve at x.
struct CurveConstants {
    double k[MAX_LAW_CONSTANTS] = {};
    double s0, t0, phi, baseline;
    int rate_constant = -1;  // the law's maximal rate
    // d k_rate / d (its parameter): [E] where kcat is fitted, times Km where the parameter is
    // the specificity; and d k_rate / d Km through the specificity (0 without).
    double rate_scale = 1.0, rate_by_km = 0.0;
};

// The index of the first constant whose role is the maximal rate, or -1 when the law has none, in
// which case no rescaling is done.
int maximal_rate(const Law& law) {
    for (std::size_t j = 0; j < law.constants.size(); ++j)
        if (law.constants[j].role == ConstantRole::MAXIMAL_RATE) return static_cast<int>(j);
    return -1;
}

CurveConstants constants_of(const Model& m, int c, const std::vector<double>& x) {
    const ModelCurve& curve = m.curves[c];
    CurveConstants k;
    const std::vector<int>& law = m.law_parameters[curve.group];
    for (std::size_t j = 0; j < law.size(); ++j)
        k.k[j] = x[law[j]];
    k.rate_constant = maximal_rate(m.law);
    if (k.rate_constant >= 0) {
        // k_rate = p [E] Km: p the parameter, [E] where kcat is fitted, Km where p is a ratio.
        const double parameter = k.k[k.rate_constant];
        if (m.options.kcat) k.rate_scale = curve.enzyme;
        if (m.options.specificity) {
            // This must come before Km is folded into rate_scale, so that it holds d k_rate / d Km
            // = p [E] rather than p [E] Km.
            k.rate_by_km = parameter * k.rate_scale;
            k.rate_scale *= k.k[0];
        }
        k.k[k.rate_constant] = parameter * k.rate_scale;
    }
    // A parameter index of -1 means the quantity is not fitted, so the curve's fixed S0 or a
    // neutral default is used.
    k.s0 = m.s0_parameter[c] >= 0 ? x[m.s0_parameter[c]] : curve.s0;
    k.t0 = m.dead_time_parameter >= 0 ? x[m.dead_time_parameter] : 0.0;
    k.phi = m.factor_parameter >= 0 ? x[m.factor_parameter] : 1.0;
    k.baseline = m.baseline_parameter[c] >= 0 ? x[m.baseline_parameter[c]] : 0.0;
    return k;
}

// What was observed of the substrate: S itself, or the product n (S0 - S).
double observed(const ModelCurve& curve, double s0, double s) {
    return curve.observed == Observed::SUBSTRATE ? s : curve.stoichiometry * (s0 - s);
}

std::vector<SubstratePoint> substrate_at(const Model& m, const CurveConstants& k,
                                         const std::vector<double>& times, bool derivatives) {
    std::vector<double> shifted(times.size());
    // The dead time moves each data time onto the law's clock, which starts t0 before the first
    // measurement.
    for (std::size_t i = 0; i < times.size(); ++i)
        shifted[i] = times[i] + k.t0;
    std::vector<SubstratePoint> s(times.size());
    substrate_curve(m.law, k.k, k.s0, shifted.data(), static_cast<int>(shifted.size()), s.data(),
                    derivatives);
    return s;
}

}  // namespace

CurveResiduals curve_residuals(const Model& m, int c, const std::vector<double>& x, bool jacobian) {
    if (m.law.form == LawForm::MECHANISM) return mechanism_residuals(m, c, x, jacobian);
    const ModelCurve& curve = m.curves[c];
    const CurveConstants k = constants_of(m, c, x);
    const std::vector<SubstratePoint> s = substrate_at(m, k, curve.t, jacobian);
    const int n = static_cast<int>(curve.t.size());
    CurveResiduals out;
    out.r.resize(n);
    out.defined = true;
    for (int i = 0; i < n; ++i) {
        // For example, phi = 2, a product with n = 1, S0 = 10, S = 4 and baseline 0.5 give a model
        // value of 2 * 6 + 0.5 = 12.5.
        out.r[i] = curve.y[i] - (k.phi * observed(curve, k.s0, s[i].s) + k.baseline);
        // One value that is NaN or infinite leaves the whole curve undefined.
        out.defined = out.defined && std::isfinite(out.r[i]);
    }
    if (!jacobian) return out;

    // d c(S) / d S: 1 for the substrate, -n for a product.
    const double sign = curve.observed == Observed::SUBSTRATE ? 1.0 : -curve.stoichiometry;
    // The columns are pushed in the same order that the loop below fills them: own S0, own
    // baseline, the group's law constants, dead time, factor.
    const int own_s0 = m.s0_parameter[c], own_baseline = m.baseline_parameter[c];
    const std::vector<int>& law = m.law_parameters[curve.group];
    if (own_s0 >= 0) out.columns.push_back(own_s0);
    if (own_baseline >= 0) out.columns.push_back(own_baseline);
    out.columns.insert(out.columns.end(), law.begin(), law.end());
    if (m.dead_time_parameter >= 0) out.columns.push_back(m.dead_time_parameter);
    if (m.factor_parameter >= 0) out.columns.push_back(m.factor_parameter);
    out.jacobian.resize(n, static_cast<int>(out.columns.size()));
    for (int i = 0; i < n; ++i) {
        int col = 0;
        if (own_s0 >= 0) {
            // S0 enters both S and, for a product, n (S0 - S).
            const double product = curve.observed == Observed::PRODUCT ? curve.stoichiometry : 0.0;
            // Since d(n(S0 - S))/dS0 = n - n dS/dS0, this covers both cases; for the substrate it
            // is just phi dS/dS0.
            out.jacobian(i, col++) = k.phi * (product + sign * s[i].ds_ds0);
        }
        if (own_baseline >= 0) out.jacobian(i, col++) = 1.0;
        for (std::size_t j = 0; j < law.size(); ++j) {
            double d = s[i].ds_dk[j];
            if (static_cast<int>(j) == k.rate_constant) d *= k.rate_scale;
            // Through the specificity Km moves the maximal rate too.
            if (j == 0 && k.rate_by_km != 0.0) d += k.rate_by_km * s[i].ds_dk[k.rate_constant];
            out.jacobian(i, col++) = k.phi * sign * d;
        }
        if (m.dead_time_parameter >= 0) out.jacobian(i, col++) = k.phi * sign * s[i].ds_dt;
        // The model is linear in phi, so its column is the unscaled observed value.
        if (m.factor_parameter >= 0) out.jacobian(i, col++) = observed(curve, k.s0, s[i].s);
    }
    return out;
}

std::vector<double> curve_values(const Model& m, int c, const std::vector<double>& x,
                                 const std::vector<double>& times) {
    if (m.law.form == LawForm::MECHANISM) return mechanism_values(m, c, x, times);
    const CurveConstants k = constants_of(m, c, x);
    const std::vector<SubstratePoint> s = substrate_at(m, k, times, false);
    std::vector<double> values(times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        values[i] = k.phi * observed(m.curves[c], k.s0, s[i].s) + k.baseline;
    return values;
}

double sum_of_squares(const Model& m, const std::vector<double>& x) {
    double sum = 0.0;
    for (int c = 0; c < static_cast<int>(m.curves.size()); ++c) {
        const CurveResiduals r = curve_residuals(m, c, x, false);
        // Once a curve is undefined, the later curves are not evaluated.
        if (!r.defined) return std::numeric_limits<double>::quiet_NaN();
        sum += r.r.squaredNorm();
    }
    return sum;
}
