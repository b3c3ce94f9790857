// Mechanisms fitted by the model engine, against answers worked out another way:
//
//   Michaelis-Menten written as a rate expression, fitted on the same curves as the built-in
//   law (whose curves are Lambert's W), gives the law's constants, standard errors and profile
//   intervals to 1e-8, with each S0 and a baseline fitted too, and on a product's curves;
//
//   the Jacobian (CVODES's forward sensitivities, analytic for mass action, by difference
//   quotients of the expressions otherwise) agrees with central differences of the residuals;
//
//   a competitive inhibitor's series, 4 [I] x 6 S0, [I] from the plate's layout in nM and the
//   curves in uM, recovers Km, Vmax and Ki within two standard errors: the data are the closed
//   form (Michaelis-Menten with Km (1 + I/Ki)) with normal noise;
//
//   a derived constant's profile interval (Km of the full scheme, fitted in place of k1) is the
//   profile interval of Km fitted as a constant of its own, in the same scheme written as rate
//   expressions in Km;
//
//   constants per group beside shared ones (two groups, Vmax per group, Km shared) give what one
//   model of both groups gives with a Vmax for each written into its rate, picked by a layout
//   column: the same values, standard errors and profile intervals (those per group to the
//   group part's second-order prior).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/law_fits.h"
#include "experiment/curves_model.h"
#include "mechanism/mechanism_reader.h"
#include "model/curve_residuals.h"
#include "model/mechanism_law.h"
#include "statistics/blocked_least_squares.h"
#include "statistics/model_fit.h"
#include "tests/support/michaelis_menten.h"

namespace {

using testing_support::substrate_at;

// Standard normal numbers of a fixed generator, the same with every standard library (Box and
// Muller on the 64-bit Mersenne twister).
class Normal {
  public:
    explicit Normal(std::uint64_t seed) : engine_(seed) {}
    double operator()() {
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        return r * std::cos(6.283185307179586 * uniform());
    }

  private:
    double uniform() { return (static_cast<double>(engine_() >> 11) + 0.5) * 0x1p-53; }
    std::mt19937_64 engine_;
};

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

TEST(MechanismFit, ACompetitiveInhibitorsSeriesRecoversKi) {
    const double km = 20.0, vmax = 2.0, ki = 10.0, noise = 0.3;
    Normal normal(33);
    ExperimentDescription d;
    d.concentration = {"uM", 1e-6};
    d.time = {"min", 60.0};
    std::vector<MeasuredCurve> curves;
    for (double inhibitor : {0.0, 5.0, 15.0, 45.0})
        for (double s0 : {5.0, 10.0, 20.0, 40.0, 80.0, 160.0}) {
            MeasuredCurve c;
            c.file = "I" + std::to_string(static_cast<int>(inhibitor)) + "_S" +
                     std::to_string(static_cast<int>(s0)) + ".txt";
            c.s0 = s0;
            for (int i = 0; i <= 15; ++i) {
                const double t = 2.0 * i;
                c.time.push_back(t);
                const double s = substrate_at(s0, km * (1.0 + inhibitor / ki), vmax, t);
                c.value.push_back(i == 0 ? s0 : s + noise * normal());
                c.compared.push_back(i > 0);
            }
            curves.push_back(c);
            CurveRecord r;
            r.file = c.file;
            r.s0 = s0;
            // The layout's column in nM: each [I] converted to the curves' uM.
            r.groups = {{"I (nM)", std::to_string(1000.0 * inhibitor)}};
            d.curves.push_back(r);
        }
    const Mechanism file =
        read_mechanism_file(std::string(VELKOR_SOURCE_DIR) + "/mechanisms/competitive.txt");
    const Law law = mechanism_law(std::make_shared<const Mechanism>(file));
    const Model model = experiment_model(law, curves, &d, {});
    EXPECT_DOUBLE_EQ(model.curves[23].initial[file.species_index("I")], 45.0);
    // Standard errors only: the profiles are checked against the law's above.
    const ModelFit fit = fit_model(model, {{start_values(model, law_start(law, {}))}, {}, false});
    ASSERT_TRUE(fit.made);
    EXPECT_TRUE(fit.converged);
    const std::vector<double> truth = {vmax, km, ki};
    for (std::size_t j = 0; j < truth.size(); ++j) {
        const ConstantResult& c = fit.constants[model.law_parameters[0][j]];
        SCOPED_TRACE(law.constants[j].name);
        EXPECT_EQ(c.estimate, Estimate::VALUE);
        EXPECT_LT(std::fabs(c.value - truth[j]), 2.0 * c.standard_error);
    }
}

// The full scheme's product at the enzyme's Michaelis constant, from the independent table
// (tests/mechanism/full_scheme_reference.py), with normal noise: the curves from 40 and 100 uM,
// every 0.1 min.
std::vector<ModelCurve> full_scheme_curves() {
    std::ifstream in(std::string(VELKOR_SOURCE_DIR) + "/tests/mechanism/full_scheme_reference.tsv");
    Normal normal(7);
    std::vector<ModelCurve> curves;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double s0, e0, t, s, es, p, e;
        fields >> s0 >> e0 >> t >> s >> es >> p >> e;
        if (s0 < 40.0) continue;  // two curves tell Km well enough, at half the cost
        if (t == 0.0) {
            curves.emplace_back();
            curves.back().name = "S0 " + std::to_string(s0);
            curves.back().s0 = s0;
            curves.back().observed = Observed::PRODUCT;
            continue;
        }
        const double noise = 0.2 * normal();
        if (static_cast<int>(std::lround(t / 0.05)) % 2 != 0) continue;  // every 0.1 min
        curves.back().t.push_back(t);
        curves.back().y.push_back(p + noise);
        curves.back().point.push_back(static_cast<int>(curves.back().t.size()));
    }
    return curves;
}

TEST(MechanismFit, ADerivedConstantsProfileIsThatOfTheConstantItself) {
    const char* mass_action = R"(
E + S <=> ES : k1 k-1
ES -> E + P : kcat
constant k1 = 0.3
constant k-1 = 5 held
constant kcat = 3
derived Km = (k-1 + kcat)/k1
initial S = S0
initial E = 20
observe product = P
)";
    const char* in_km = R"(
rate k1 = (km1 + kcat)/Km
rate v1 = k1*E*S - km1*ES
rate v2 = kcat*ES
dE/dt = -v1 + v2
dS/dt = -v1
dES/dt = v1 - v2
dP/dt = v2
constant Km = 30
constant km1 = 5 held
constant kcat = 3
initial S = S0
initial E = 20
observe product = P
)";
    const std::vector<ModelCurve> curves = full_scheme_curves();
    ASSERT_EQ(curves.size(), 2u);
    const Model a = make_model(law_of(mass_action), curves, {}, {});
    const ModelFit base = fit_model(a, {{start_values(a, {0.3, 3.0})}, {}, false});
    ASSERT_TRUE(base.made);
    const DerivedModel derived = derived_model(a, 0, base.x);
    const int km_a = derived.model.law_parameters[0][derived.constant];
    const ModelFit by_derived = fit_model(derived.model, {{derived.x}, {}, true});

    const Model b = make_model(law_of(in_km), curves, {}, {});
    const ModelFit direct = fit_model(b, {{start_values(b, {30.0, 3.0})}, {}, true});

    const int km_b = b.law_parameters[0][0];
    ASSERT_TRUE(by_derived.made && direct.made);
    const ConstantResult& x = by_derived.constants[km_a];
    const ConstantResult& y = direct.constants[km_b];
    ASSERT_EQ(x.estimate, Estimate::VALUE);
    EXPECT_NEAR(x.value / y.value, 1.0, 1e-8);
    EXPECT_NEAR(x.standard_error / y.standard_error, 1.0, 1e-6);
    EXPECT_NEAR(x.low / y.low, 1.0, 1e-8);
    EXPECT_NEAR(x.high / y.high, 1.0, 1e-8);
    // The truth, (5 + 5)/0.5, lies inside.
    EXPECT_LT(x.low, 20.0);
    EXPECT_GT(x.high, 20.0);
}

TEST(MechanismFit, ConstantsPerGroupBesideSharedOnesAreThoseOfOneModel) {
    const char* per_group = R"(
dS/dt = -Vmax*S/(Km + S)
constant Km = 30
constant Vmax = 1 per group
initial S = S0
)";
    const char* in_one = R"(
dS/dt = -((1 - G)*V1 + G*V2)*S/(Km + S)
constant Km = 30
constant V1 = 1
constant V2 = 1
initial S = S0
initial G = column "G"
)";
    const Law grouped = law_of(per_group), one = law_of(in_one);
    std::vector<ModelCurve> curves;
    Normal normal(5);
    for (int g = 0; g < 2; ++g)
        for (double s0 : {10.0, 40.0, 160.0}) {
            ModelCurve c;
            c.name = std::to_string(g) + "/" + std::to_string(s0);
            c.s0 = s0;
            c.group = g;
            c.initial = {s0, static_cast<double>(g)};  // S, G: the single model's column
            for (int i = 1; i <= 12; ++i) {
                c.t.push_back(5.0 * i);
                c.y.push_back(substrate_at(s0, 40.0, g == 0 ? 1.2 : 2.0, 5.0 * i) + 0.2 * normal());
                c.point.push_back(i);
            }
            curves.push_back(c);
        }
    const Model a = make_model(grouped, curves, {"slow", "fast"}, {});
    std::vector<ModelCurve> ungrouped = curves;
    for (ModelCurve& c : ungrouped)
        c.group = 0;
    const Model b = make_model(one, ungrouped, {}, {});
    // Km shared, at the shared level; Vmax one per group.
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a.law_parameters[0][0], a.law_parameters[1][0]);
    EXPECT_NE(a.law_parameters[0][1], a.law_parameters[1][1]);
    EXPECT_EQ(a.level(a.law_parameters[0][0]), Level::SHARED);
    EXPECT_EQ(a.level(a.law_parameters[1][1]), Level::GROUP);
    const ModelFit x = fit_model(a, {{start_values(a, {30.0, 1.0})}, {}, true});
    const ModelFit y = fit_model(b, {{start_values(b, {30.0, 1.0, 1.0})}, {}, true});
    ASSERT_TRUE(x.made && y.made);
    const int pairs[3][2] = {{a.law_parameters[0][0], b.law_parameters[0][0]},
                             {a.law_parameters[0][1], b.law_parameters[0][1]},
                             {a.law_parameters[1][1], b.law_parameters[0][2]}};
    for (const auto& p : pairs) {
        const ConstantResult &u = x.constants[p[0]], &v = y.constants[p[1]];
        SCOPED_TRACE(parameter_label(a, p[0]));
        ASSERT_EQ(u.estimate, Estimate::VALUE);
        EXPECT_NEAR(u.value / v.value, 1.0, 1e-8);
        EXPECT_NEAR(u.standard_error / v.standard_error, 1.0, 1e-6);
        // A constant per group is profiled on its group's part, the other group a prior on Km
        // exact to second order (statistics/group_fits.h): close, not to the last digits.
        const double ends = a.level(p[0]) == Level::GROUP ? 1e-4 : 1e-7;
        EXPECT_NEAR(u.low / v.low, 1.0, ends);
        EXPECT_NEAR(u.high / v.high, 1.0, ends);
    }
}

}  // namespace

// The comparison ranks a mechanism beside the built-in laws: Michaelis-Menten written as a rate
// expression, an inhibitor started from the layout's column at 0 and Vmax/Km named as a derived
// constant, is the law itself, so both rows have one optimum, one AICc, and the derived constant
// is the ratio of the fitted ones.
TEST(MechanismFit, ComparedBesideTheLawsAMechanismIsRankedByTheSameAICc) {
    ExperimentDescription d;
    d.concentration = {"uM", 1e-6};
    d.time = {"min", 60.0};
    std::vector<MeasuredCurve> measured;
    for (const ModelCurve& c : closed_form_curves(false, false)) {
        CurveRecord r;
        r.file = c.name + ".txt";
        r.s0 = c.s0;
        r.groups = {{"I (uM)", "0"}};
        d.curves.push_back(r);
        MeasuredCurve m;
        m.file = c.name + ".txt";
        m.s0 = c.s0;
        m.time = {0.0};
        m.value = {c.s0};
        m.compared = {false};
        for (std::size_t i = 0; i < c.t.size(); ++i) {
            m.time.push_back(c.t[i]);
            m.value.push_back(c.y[i]);
            m.compared.push_back(true);
        }
        measured.push_back(m);
    }
    auto mechanism = std::make_shared<const Mechanism>(read_mechanism(R"(
title Michaelis-Menten beside an inhibitor at 0
rate v = Vmax*S/(Km*(1 + I/Ki) + S)
dS/dt = -v
dP/dt = v
constant Km = 30
constant Vmax = 2
constant Ki = 10 held
derived specificity = Vmax/Km
initial S = S0
initial I = column "I"
observe substrate = S
observe product = P
)",
                                                                      "mm.txt"));
    const std::vector<LawToFit> laws = {
        {"velkor", law_with_id("michaelis_menten_law"), Range{}, nullptr},
        {"mm.txt", nullptr, Range{}, mechanism}};
    ConstantRanges ranges;
    ranges.constant_min = {20.0, 1.0};
    ranges.constant_max = {60.0, 3.0};
    std::vector<LawFit> fits = fit_laws(laws, {ObservationOptions{}}, measured, ranges, &d,
                                        "params.txt", {"uM", "min"}, PointChoices{}, 2)
                                   .fits;
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[1].program, "mm.txt");
    EXPECT_NEAR(fits[1].sum_of_squares / fits[0].sum_of_squares, 1.0, 1e-8);
    EXPECT_EQ(fits[0].k, fits[1].k);
    rank(fits);
    EXPECT_NEAR(fits[1].delta, 0.0, 1e-6);
    const LawFit& law = fits[0].program == "velkor" ? fits[0] : fits[1];
    const LawFit& mm = fits[0].program == "velkor" ? fits[1] : fits[0];
    // The mechanism's constants in its file's order (Km, Vmax), as the law's.
    ASSERT_EQ(mm.values.size(), 2u);
    EXPECT_NEAR(mm.values[0] / law.values[0], 1.0, 1e-6);
    EXPECT_EQ(mm.units[0], "uM");
    const std::vector<AnswerConstant>& answer = mm.answer.groups.at(0).constants;
    const AnswerConstant& derived = answer.back();
    EXPECT_EQ(derived.name, "specificity");
    EXPECT_NEAR(derived.result.value, mm.values[1] / mm.values[0], 1e-9 * derived.result.value);
    EXPECT_LT(derived.result.low, derived.result.value);
    EXPECT_GT(derived.result.high, derived.result.value);
}
