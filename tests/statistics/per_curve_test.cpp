// Each curve's own constants (S0, baseline, [E], the product's stoichiometry) and the shared ones
// (dead time, signal factor), on curves where every one of them differs from curve to curve: the
// model at the truth reproduces each curve (Michaelis-Menten's closed form through Lambert's W,
// tests/support), and a fit from elsewhere finds each curve's own value again. A constant read
// from a neighbouring curve, or one curve's value applied to all, fails one of the two.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mechanism/mechanism_reader.h"
#include "model/curve_residuals.h"
#include "model/mechanism_law.h"
#include "model/model.h"
#include "statistics/levenberg_marquardt.h"
#include "statistics/linearisation.h"
#include "tests/support/michaelis_menten.h"

namespace {

const Law& michaelis_menten() {
    return *law_with_id("michaelis_menten_law");
}

// A curve as made: its true constants (those not fitted are given to the model as they are).
struct TrueCurve {
    double s0, baseline, enzyme, stoichiometry;
};

struct Case {
    const char* name;
    ObservationOptions options;
    Observed observed;
    double km, rate;  // the rate: Vmax, or kcat where [E] is given
    double t0, factor;
    // S0 the model is told, as a ratio to the true one: 1 unless S0 is fitted.
    std::vector<double> nominal_ratio;
};

const std::vector<TrueCurve> CURVES = {{0.5, 0.031, 0.8, 1.0},
                                       {1.3, -0.017, 1.7, 2.0},
                                       {2.2, 0.058, 0.45, 1.0},
                                       {3.9, -0.044, 1.1, 3.0}};

ObservationOptions with(bool s0, bool baseline, bool dead_time, bool factor, bool kcat) {
    ObservationOptions o;
    o.fit_s0 = s0, o.baseline = baseline, o.dead_time = dead_time, o.fit_factor = factor,
    o.kcat = kcat;
    return o;
}

const std::vector<Case> CASES = {
    {"baselines",
     with(false, true, false, false, false),
     Observed::SUBSTRATE,
     0.9,
     0.07,
     0,
     1,
     {1, 1, 1, 1}},
    {"S0s of a product",
     with(true, false, false, false, false),
     Observed::PRODUCT,
     0.9,
     0.07,
     0,
     1,
     {1.04, 0.97, 1.06, 0.95}},
    {"S0s and baselines",
     with(true, true, false, false, false),
     Observed::SUBSTRATE,
     1.4,
     0.09,
     0,
     1,
     {0.96, 1.05, 0.97, 1.03}},
    {"kcat and each [E]",
     with(false, true, false, false, true),
     Observed::PRODUCT,
     0.9,
     0.06,
     0,
     1,
     {1, 1, 1, 1}},
    {"dead time and factor",
     with(false, true, true, true, false),
     Observed::PRODUCT,
     0.7,
     0.08,
     0.9,
     1.3,
     {1, 1, 1, 1}},
};

// The measured value of curve c at time t, worked out here from the closed form.
double measured(const Case& k, const TrueCurve& c, double t) {
    const double vmax = k.options.kcat ? k.rate * c.enzyme : k.rate;
    const double s = testing_support::substrate_at(c.s0, k.km, vmax, t + k.t0);
    const double amount = k.observed == Observed::SUBSTRATE ? s : c.stoichiometry * (c.s0 - s);
    return k.factor * amount + (k.options.baseline ? c.baseline : 0.0);
}

Model model_of(const Case& k) {
    std::vector<ModelCurve> curves;
    for (std::size_t i = 0; i < CURVES.size(); ++i) {
        ModelCurve m;
        m.name = "c" + std::to_string(i);
        m.s0 = CURVES[i].s0 / k.nominal_ratio[i];
        m.observed = k.observed;
        m.stoichiometry = CURVES[i].stoichiometry;
        m.enzyme = CURVES[i].enzyme;
        for (int p = 0; p < 24; ++p) {
            const double t = 2.0 * p;
            m.t.push_back(t);
            m.y.push_back(measured(k, CURVES[i], t));
            m.point.push_back(p + 1);
        }
        curves.push_back(m);
    }
    return make_model(michaelis_menten(), curves, {""}, k.options);
}

// Every constant of the model at the truth the curves were made with.
std::vector<double> truth_of(const Model& m, const Case& k) {
    std::vector<double> x = start_values(m, {k.km, k.rate});
    for (std::size_t c = 0; c < CURVES.size(); ++c) {
        if (m.s0_parameter[c] >= 0) x[m.s0_parameter[c]] = CURVES[c].s0;
        if (m.baseline_parameter[c] >= 0) x[m.baseline_parameter[c]] = CURVES[c].baseline;
    }
    if (m.dead_time_parameter >= 0) x[m.dead_time_parameter] = k.t0;
    if (m.factor_parameter >= 0) x[m.factor_parameter] = k.factor;
    return x;
}

TEST(PerCurveConstants, TheModelAtTheTruthIsEachCurve) {
    for (const Case& k : CASES) {
        const Model m = model_of(k);
        const std::vector<double> x = truth_of(m, k);
        for (int c = 0; c < static_cast<int>(CURVES.size()); ++c) {
            const CurveResiduals r = curve_residuals(m, c, x);
            ASSERT_TRUE(r.defined) << k.name << ", curve " << c;
            EXPECT_LT(r.r.cwiseAbs().maxCoeff(), 1e-10 * CURVES[c].s0 * CURVES[c].stoichiometry)
                << k.name << ", curve " << c;
            // The pictures' values are the same model's.
            const std::vector<double> v = curve_values(m, c, x, m.curves[c].t);
            for (std::size_t i = 0; i < v.size(); ++i)
                EXPECT_NEAR(v[i], m.curves[c].y[i], 1e-10 * CURVES[c].s0 * CURVES[c].stoichiometry)
                    << k.name << ", curve " << c << ", point " << i;
        }
    }
}

TEST(PerCurveConstants, AFitFindsEachCurvesOwnValueAgain) {
    for (const Case& k : CASES) {
        const Model m = model_of(k);
        const std::vector<double> truth = truth_of(m, k);
        // From Km and the rate off by half, baselines at 0, S0s nominal, t0 0 and factor 1.
        std::vector<double> start = start_values(m, {1.5 * k.km, 0.6 * k.rate});
        if (m.dead_time_parameter >= 0) start[m.dead_time_parameter] = 0.3;
        const LeastSquaresFit fit = levenberg_marquardt(m, start, every_constant(m));
        ASSERT_TRUE(fit.converged) << k.name;
        for (int p = 0; p < m.size(); ++p)
            EXPECT_NEAR(fit.x[p], truth[p], 1e-5 * (1.0 + std::fabs(truth[p])))
                << k.name << ": " << parameter_label(m, p);
    }
}

// A mechanism's curves, each from its own S0, [E] and P0 and each observing its own mix of
// the species over a baseline of its own: S + E -> P + E gives S = S0 exp(-k [E] t) and
// P = P0 + S0 - S.
TEST(PerCurveConstants, AMechanismsCurvesEachStartAndObserveTheirOwn) {
    const Mechanism scheme = read_mechanism(
        "S + E -> P + E : k\nconstant k = 0.05\ninitial S = S0\ninitial E = enzyme\n"
        "initial P = column \"P0\"\n",
        "m.txt");
    const int S = scheme.species_index("S"), E = scheme.species_index("E"),
              P = scheme.species_index("P");
    const Law law = mechanism_law(std::make_shared<const Mechanism>(scheme));
    const double k = 0.05;
    struct Own {
        double s0, enzyme, p0, baseline, of_s, of_p, offset;
    };
    const std::vector<Own> own = {{1.0, 0.8, 0.0, 0.02, 1, 0, 0},
                                  {2.5, 0.3, 0.4, -0.03, 0, 1, 0},
                                  {0.7, 1.6, 0.1, 0.05, -0.5, 2, 0.1},
                                  {4.0, 0.5, 1.2, 0.0, 0, 3, -0.2}};
    std::vector<ModelCurve> curves;
    for (const Own& o : own) {
        ModelCurve m;
        m.name = "c" + std::to_string(curves.size());
        m.s0 = o.s0;
        m.enzyme = o.enzyme;
        m.initial.assign(scheme.species.size(), 0.0);
        m.initial[S] = o.s0, m.initial[E] = o.enzyme, m.initial[P] = o.p0;
        m.observation.assign(scheme.species.size(), 0.0);
        m.observation[S] = o.of_s, m.observation[P] = o.of_p;
        m.observation_offset = o.offset;
        for (int i = 0; i < 15; ++i) {
            const double t = 3.0 * i, s = o.s0 * std::exp(-k * o.enzyme * t);
            m.t.push_back(t);
            m.y.push_back(o.offset + o.of_s * s + o.of_p * (o.p0 + o.s0 - s) + o.baseline);
            m.point.push_back(i);
        }
        curves.push_back(m);
    }
    ObservationOptions options;
    options.baseline = true;
    const Model m = make_model(law, curves, {}, options);
    std::vector<double> x = start_values(m, {k});
    for (std::size_t c = 0; c < own.size(); ++c)
        x[m.baseline_parameter[c]] = own[c].baseline;
    for (int c = 0; c < static_cast<int>(own.size()); ++c) {
        const CurveResiduals r = curve_residuals(m, c, x);
        ASSERT_TRUE(r.defined) << c;
        EXPECT_LT(r.r.cwiseAbs().maxCoeff(), 1e-7 * own[c].s0) << "curve " << c;
    }
    // From k off by half and the baselines at 0, the fit finds each again.
    std::vector<double> start = start_values(m, {0.5 * k});
    const LeastSquaresFit fit = levenberg_marquardt(m, start, every_constant(m));
    ASSERT_TRUE(fit.converged);
    EXPECT_NEAR(fit.x[m.law_parameters[0][0]], k, 1e-6 * k);
    for (std::size_t c = 0; c < own.size(); ++c)
        EXPECT_NEAR(fit.x[m.baseline_parameter[c]], own[c].baseline, 1e-6) << c;
}

}  // namespace
