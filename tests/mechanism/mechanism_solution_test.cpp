// A mechanism's species over time, against calculations made another way:
//
//   the full scheme E + S <=> ES -> E + P (the shipped file) against Runge-Kutta runs with
//   Richardson's extrapolation in tests/mechanism/full_scheme_reference.py (the table beside
//   it), every species at every time, with the enzyme at Km;
//
//   the Jacobian of the residuals (forward sensitivities: analytic for mass action, by
//   four-point differences of the expressions otherwise; by S0, t0, a baseline and a factor;
//   through a base constant solved for from a derived one) against central differences of the
//   residuals themselves, extrapolated;
//
//   the shipped rate expressions against the textbook's formulas for each, at one point.
#include "mechanism/mechanism_solution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mechanism/derived_constants.h"
#include "mechanism/mechanism_library.h"
#include "mechanism/mechanism_reader.h"
#include "model/curve_residuals.h"
#include "model/mechanism_law.h"

namespace {

std::string shipped(const std::string& name) {
    return std::string(VELKOR_SOURCE_DIR) + "/mechanisms/" + name + ".txt";
}

struct Row {
    double s0, e0, t, s, es, p, e;
};

std::vector<Row> reference_table() {
    std::ifstream in(std::string(VELKOR_SOURCE_DIR) + "/tests/mechanism/full_scheme_reference.tsv");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row r;
        fields >> r.s0 >> r.e0 >> r.t >> r.s >> r.es >> r.p >> r.e;
        rows.push_back(r);
    }
    return rows;
}

TEST(MechanismSolution, TheFullSchemeFollowsAnIndependentIntegration) {
    const Mechanism m = read_mechanism_file(shipped("full_scheme"));
    const std::vector<Row> rows = reference_table();
    ASSERT_EQ(rows.size(), 123u);
    const int e = m.species_index("E"), s = m.species_index("S"), es = m.species_index("ES"),
              p = m.species_index("P");
    for (double s0 : {10.0, 40.0, 100.0}) {
        SCOPED_TRACE(s0);
        MechanismRun run;
        run.constants = {0.5, 5.0, 5.0};  // k1, k-1, kcat of the script
        run.initial.assign(m.species.size(), 0.0);
        run.initial[s] = s0;
        run.initial[e] = 20.0;
        std::vector<double> times;
        std::vector<Row> expected;
        for (const Row& r : rows)
            if (r.s0 == s0) {
                times.push_back(r.t);
                expected.push_back(r);
            }
        const MechanismSolution y = solve_mechanism(m, run, times, false, false);
        ASSERT_TRUE(y.defined);
        const double allowed = MECHANISM_VALUE_ERROR * s0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const int at = static_cast<int>(i);
            EXPECT_NEAR(y.at(at, s), expected[i].s, allowed) << "t " << times[i];
            EXPECT_NEAR(y.at(at, es), expected[i].es, allowed) << "t " << times[i];
            EXPECT_NEAR(y.at(at, p), expected[i].p, allowed) << "t " << times[i];
            EXPECT_NEAR(y.at(at, e), expected[i].e, allowed) << "t " << times[i];
        }
    }
}

// A curve of `law`'s mechanism with every kind of constant fitted: its S0, a baseline, t0 and
// the factor, besides the mechanism's own.
Model curve_model(const Law& law, const std::vector<double>& initial) {
    ModelCurve curve;
    curve.name = "A1";
    curve.s0 = 40.0;
    curve.initial = initial;
    for (int i = 1; i <= 10; ++i) {
        curve.t.push_back(0.2 * i);
        curve.y.push_back(0.0);
        curve.point.push_back(i);
    }
    curve.observation.assign(law.mechanism->species.size(), 0.0);
    curve.observation[law.mechanism->species_index("P")] = 1.0;
    ObservationOptions options;
    options.fit_s0 = options.baseline = options.dead_time = options.fit_factor = true;
    return make_model(law, {curve}, {}, options);
}

// dm/dx_j by central differences at steps h and h/2, extrapolated (error of order h^4).
double difference(const Model& m, std::vector<double> x, int j, int point) {
    auto value = [&](double at) {
        x[j] = at;
        return -curve_residuals(m, 0, x, false).r[point];
    };
    const double c = x[j];
    const double h = 1e-3 * std::fabs(c);
    const double d1 = (value(c + h) - value(c - h)) / (2.0 * h);
    const double d2 = (value(c + h / 2) - value(c - h / 2)) / h;
    return (4.0 * d2 - d1) / 3.0;
}

TEST(MechanismSolution, TheJacobianIsTheResidualsDerivative) {
    struct Case {
        const char* name;
        std::shared_ptr<const Mechanism> mechanism;
        std::vector<double> constants;
        int derived = -1;  // fitted in place of a base constant
    };
    std::vector<Case> cases = {
        {"full scheme, mass action", nullptr, {0.5, 5.0, 5.0}},
        {"competitive inhibition, rate expressions", nullptr, {1.5, 20.0, 4.0}},
        {"full scheme, Km fitted in place of k1", nullptr, {0.5, 5.0, 5.0}, 0},
    };
    cases[0].mechanism = cases[2].mechanism =
        std::make_shared<const Mechanism>(read_mechanism_file(shipped("full_scheme")));
    cases[1].mechanism =
        std::make_shared<const Mechanism>(read_mechanism_file(shipped("competitive")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mechanism& m = *c.mechanism;
        std::vector<double> initial(m.species.size(), 0.0);
        if (m.species_index("E") >= 0) initial[m.species_index("E")] = 20.0;
        if (m.species_index("I") >= 0) initial[m.species_index("I")] = 7.0;
        const Law law = mechanism_law(c.mechanism);
        Model model = curve_model(law, initial);
        std::vector<double> x = start_values(model, c.constants);
        x[model.baseline_parameter[0]] = 0.4;
        x[model.dead_time_parameter] = 0.05;
        x[model.factor_parameter] = 1.1;
        if (c.derived >= 0) {
            const DerivedModel d = derived_model(model, c.derived, x);
            model = d.model;
            x = d.x;
            ASSERT_EQ(model.law.constants[d.constant].name, "Km");
            EXPECT_NEAR(x[model.law_parameters[0][d.constant]], 20.0, 1e-12);
        }
        const CurveResiduals r = curve_residuals(model, 0, x);
        ASSERT_TRUE(r.defined);
        // Relative to the largest entry: a column through the solved constant is a difference
        // of two sensitivities that nearly cancel.
        const double scale = r.jacobian.cwiseAbs().maxCoeff();
        for (std::size_t k = 0; k < r.columns.size(); ++k) {
            const int j = r.columns[k];
            for (int i = 0; i < r.r.size(); ++i)
                EXPECT_NEAR(r.jacobian(i, static_cast<int>(k)), difference(model, x, j, i),
                            1e-7 * scale)
                    << parameter_label(model, j) << " at point " << i;
        }
    }
}

TEST(MechanismSolution, EveryShippedMechanismIsBesideTheProgramsAndReads) {
    const std::string program = std::string(VELKOR_BINARY_DIR) + "/bin/velkor-report";
    const std::vector<std::string> names = shipped_mechanisms(program);
    EXPECT_EQ(names.size(), 10u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = mechanism_path(name, program);
        ASSERT_FALSE(path.empty());
        EXPECT_NO_THROW(read_mechanism_file(path));
    }
    EXPECT_EQ(mechanism_path("no such mechanism", program), "");
    EXPECT_EQ(mechanism_path(shipped("mixed"), program), shipped("mixed"));
}

TEST(MechanismSolution, TheShippedRateExpressionsAreTheTextbooks) {
    // At S = 30, I = 5 (or B = 8), Vmax 2, Km 10 (KmA 10, KmB 6, KiA 3), Ki 4, alphaKi 9.
    const double s = 30.0, i = 5.0, b = 8.0, vmax = 2.0, km = 10.0, ki = 4.0, aki = 9.0;
    struct Case {
        const char* file;
        std::vector<double> constants;  // in the file's order
        double rate;                    // dS/dt, or dA/dt
    };
    const std::vector<Case> cases = {
        {"competitive", {vmax, km, ki}, -vmax * s / (km * (1.0 + i / ki) + s)},
        {"uncompetitive", {vmax, km, ki}, -(vmax / (1.0 + i / ki)) * s / (km / (1.0 + i / ki) + s)},
        {"noncompetitive", {vmax, km, ki}, -(vmax / (1.0 + i / ki)) * s / (km + s)},
        {"mixed", {vmax, km, ki, aki}, -vmax * s / (km * (1.0 + i / ki) + s * (1.0 + i / aki))},
        {"ping_pong", {vmax, 10.0, 6.0}, -vmax * s * b / (6.0 * s + 10.0 * b + s * b)},
        {"ordered",
         {vmax, 10.0, 6.0, 3.0},
         -vmax * s * b / (3.0 * 6.0 + 6.0 * s + 10.0 * b + s * b)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Mechanism m = read_mechanism_file(shipped(c.file));
        std::vector<double> y(m.species.size(), 0.0);
        const int substrate = m.species_index(m.species_index("S") >= 0 ? "S" : "A");
        y[substrate] = s;
        if (m.species_index("I") >= 0) y[m.species_index("I")] = i;
        if (m.species_index("B") >= 0) y[m.species_index("B")] = b;
        const std::vector<double> f = mechanism_rates(m, c.constants, y, 0.0);
        EXPECT_NEAR(f[substrate], c.rate, 1e-14 * std::fabs(c.rate));
    }
    // Reversible: the Haldane relation fixes the backward rate; at equilibrium nothing moves.
    const Mechanism m = read_mechanism_file(shipped("reversible"));
    const double kmp = 25.0, keq = 3.0;
    std::vector<double> y = {s, s * keq};  // S, P at [P]/[S] = Keq
    EXPECT_NEAR(mechanism_rates(m, {vmax, km, kmp, keq}, y, 0.0)[0], 0.0, 1e-15);
    y = {s, 0.0};
    EXPECT_NEAR(mechanism_rates(m, {vmax, km, kmp, keq}, y, 0.0)[0], -vmax * s / (km + s), 1e-15);
    const double vr = derived_values(m, {vmax, km, kmp, keq})[0];
    EXPECT_NEAR(vr, vmax * kmp / (keq * km), 1e-15);
    y = {0.0, 12.0};
    EXPECT_NEAR(mechanism_rates(m, {vmax, km, kmp, keq}, y, 0.0)[0], vr * 12.0 / (kmp + 12.0),
                1e-15);
}

}  // namespace
