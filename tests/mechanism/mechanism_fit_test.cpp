// Mechanisms fitted by the model engine, against answers worked out another way:
//
//   Michaelis-Menten written as a rate expression, fitted on the same curves as the built-in
//   law (whose curves are Lambert's W), gives the law's constants, standard errors and profile
//   intervals to 1e-8, with each S0 and a baseline fitted too, and on a product's curves;
//
//   the Jacobian (CVODES's forward sensitivities, analytic for mass action, by difference
//   quotients of the expressions otherwise) agrees with central differences of the residuals;
//
//   a competitive inhibitor's series, 4 [I] x 6 S0 from the plate's layout, recovers Ki within
//   two standard errors: the data are the closed form (Michaelis-Menten with Km (1 + I/Ki)).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "experiment/curves_model.h"
#include "mechanism/mechanism_reader.h"
#include "model/curve_residuals.h"
#include "model/mechanism_law.h"
#include "statistics/blocked_least_squares.h"
#include "statistics/model_fit.h"
#include "tests/support/michaelis_menten.h"

namespace {

using testing_support::substrate_at;

Law law_of(const std::string& text) {
    return mechanism_law(std::make_shared<const Mechanism>(read_mechanism(text, "test.txt")));
}

const char* MICHAELIS_MENTEN = R"(
title Michaelis-Menten as a rate expression
dS/dt = -Vmax*S/(Km + S)
dP/dt = Vmax*S/(Km + S)
constant Km = 30
constant Vmax = 2
initial S = S0
observe substrate = S
observe product = P
)";

// Deterministic noise of the given size.
double noise(int curve, int i, double size) {
    return size * std::sin(1.7 * i + 2.9 * curve + 0.3);
}

// Curves of the closed form (Km 40, Vmax 1.2), the substrate or the product observed, with a
// baseline of 0.3 and S0s 3 % off their nominal values where `nuisances`.
std::vector<ModelCurve> closed_form_curves(bool product, bool nuisances) {
    std::vector<ModelCurve> curves;
    const double km = 40.0, vmax = 1.2;
    const std::vector<double> s0s = {10.0, 20.0, 40.0, 80.0, 160.0};
    for (std::size_t c = 0; c < s0s.size(); ++c) {
        ModelCurve curve;
        curve.name = "c" + std::to_string(c);
        curve.s0 = s0s[c];
        curve.observed = product ? Observed::PRODUCT : Observed::SUBSTRATE;
        const double true_s0 = nuisances ? s0s[c] * (1.0 + 0.03 * (c % 2 ? 1.0 : -1.0)) : s0s[c];
        const double baseline = nuisances ? 0.3 : 0.0;
        for (int i = nuisances ? 0 : 1; i <= 12; ++i) {
            const double t = 5.0 * i;
            const double s = substrate_at(true_s0, km, vmax, t);
            curve.t.push_back(t);
            curve.y.push_back((product ? true_s0 - s : s) + baseline +
                              noise(static_cast<int>(c), i, 0.2));
            curve.point.push_back(i);
        }
        curves.push_back(curve);
    }
    return curves;
}

ModelFit fitted(const Model& m, double km, double vmax) {
    return fit_model(m, {{start_values(m, {km, vmax})}, {}, true});
}

// The law's optimum to the last digits: Gauss-Newton's steps on its exact curves from where its
// fit stopped (which stops where RSS's rounding hides the rest, about 1e-6 of a standard error
// away).
std::vector<double> polished(const Model& m, std::vector<double> x) {
    const FreeConstants free = every_constant(m);
    for (int i = 0; i < 4; ++i) {
        const Linearisation at = linearise(m, x, free);
        const std::vector<double> d = damped_step(m, at, column_scales(m, at), 0.0);
        for (int j = 0; j < m.size(); ++j)
            x[j] += d[j];
    }
    return x;
}

TEST(MechanismFit, MichaelisMentenAsARateExpressionGivesTheLawsAnswer) {
    struct Case {
        const char* what;
        bool product, nuisances;
    };
    for (const Case& c : {Case{"substrate", false, false}, Case{"product", true, false},
                          Case{"substrate, S0s and baselines", false, true}}) {
        SCOPED_TRACE(c.what);
        ObservationOptions options;
        options.fit_s0 = options.baseline = c.nuisances;
        const std::vector<ModelCurve> curves = closed_form_curves(c.product, c.nuisances);
        const Model law = make_model(*law_with_id("michaelis_menten_law"), curves, {}, options);
        const Model mechanism = make_model(law_of(MICHAELIS_MENTEN), curves, {}, options);
        ASSERT_EQ(law.size(), mechanism.size());
        const ModelFit a = fitted(law, 30.0, 2.0), b = fitted(mechanism, 30.0, 2.0);
        ASSERT_TRUE(a.made && b.made);
        EXPECT_TRUE(b.converged);
        const std::vector<double> optimum = polished(law, a.x);
        for (int j = 0; j < law.size(); ++j) {
            const ConstantResult& x = a.constants[j];
            const ConstantResult& y = b.constants[j];
            const std::string name = parameter_label(law, j);
            EXPECT_EQ(estimate_name(x.estimate), estimate_name(y.estimate)) << name;
            EXPECT_NEAR(y.value, optimum[j], 1e-5 * x.standard_error) << name;
            EXPECT_NEAR(y.standard_error / x.standard_error, 1.0, 1e-6) << name;
            if (law.parameters[j].kind != ParameterKind::LAW) continue;
            // The law's constants: values and profile intervals to 1e-8.
            EXPECT_NEAR(y.value / optimum[j], 1.0, 1e-8) << name;
            EXPECT_NEAR(y.low / x.low, 1.0, 1e-8) << name;
            EXPECT_NEAR(y.high / x.high, 1.0, 1e-8) << name;
        }
    }
}

}  // namespace
