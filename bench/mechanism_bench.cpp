// The cost of mechanisms on the model engine (mechanism/, model/mechanism_curve.h):
//
//   BM_CurveValues/M, BM_CurveJacobian/M   one curve of 30 points, its residuals alone and
//                                          with the Jacobian, for the mechanisms M below;
//   BM_Compile/M                           compiling M's rate expressions (muParser), what each
//                                          evaluation of a curve pays once;
//   BM_PlateFit/intervals                  a 96-curve inhibitor plate (8 [I] x 12 S0) of the
//                                          3-reaction competitive scheme by mass action
//                                          (k-1 and koff held: k1, kcat, kon fitted), fitted from
//                                          the file's start, with profile intervals or not;
//   BM_PlateFitExpression/intervals        its data fitted by competitive.txt (one rate
//                                          expression: Vmax, Km, Ki).
//
// Times are CPU time of the whole process (the fits run on every core): with the machine
// shared, compare them with the load it reports.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mechanism/expressions.h"
#include "mechanism/mechanism_reader.h"
#include "mechanism/mechanism_solution.h"
#include "model/curve_residuals.h"
#include "model/mechanism_law.h"
#include "statistics/model_fit.h"

namespace {

const char* const MICHAELIS_MENTEN = R"(
dS/dt = -Vmax*S/(Km + S)
constant Km = 40
constant Vmax = 1.2
initial S = S0
)";

const char* const FULL_SCHEME_AS_EXPRESSIONS = R"(
rate v1 = k1*E*S - km1*ES
rate v2 = kcat*ES
dE/dt = -v1 + v2
dS/dt = -v1
dES/dt = v1 - v2
dP/dt = v2
constant k1 = 0.5
constant km1 = 5
constant kcat = 5
initial S = S0
initial E = 20
observe product = P
)";

std::string shipped(const char* name) {
    return std::string(VELKOR_SOURCE_DIR) + "/mechanisms/" + name + ".txt";
}

struct Case {
    const char* name;
    std::shared_ptr<const Mechanism> mechanism;
    double enzyme, inhibitor, span;
};

std::vector<Case> cases() {
    auto text = [](const char* t) {
        return std::make_shared<const Mechanism>(read_mechanism(t, "bench"));
    };
    auto file = [](const char* name) {
        return std::make_shared<const Mechanism>(read_mechanism_file(shipped(name)));
    };
    return {{"michaelis_menten_expression", text(MICHAELIS_MENTEN), 0.0, 0.0, 60.0},
            {"competitive_expression", file("competitive"), 0.0, 10.0, 60.0},
            {"full_scheme_mass_action", file("full_scheme"), 0.05, 0.0, 60.0},
            {"full_scheme_expressions", text(FULL_SCHEME_AS_EXPRESSIONS), 20.0, 0.0, 2.0},
            {"competitive_3_reactions", file("competitive_mass_action"), 0.05, 10.0, 60.0}};
}

// One curve of 30 points of the case's mechanism, S0 40, the substrate observed.
Model curve_model(const Case& c) {
    const Mechanism& m = *c.mechanism;
    ModelCurve curve;
    curve.name = c.name;
    curve.s0 = 40.0;
    curve.initial.assign(m.species.size(), 0.0);
    for (std::size_t s = 0; s < m.species.size(); ++s) {
        if (m.species[s].name == "E") curve.initial[s] = c.enzyme;
        if (m.species[s].name == "I") curve.initial[s] = c.inhibitor;
    }
    curve.observation = m.observation("substrate")->factor;
    for (int i = 1; i <= 30; ++i) {
        curve.t.push_back(c.span * i / 30.0);
        curve.y.push_back(20.0);
        curve.point.push_back(i);
    }
    return make_model(mechanism_law(c.mechanism), {curve}, {}, {});
}

void curve_cost(benchmark::State& state, bool jacobian) {
    const Case c = cases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(c.name);
    const Model m = curve_model(c);
    const std::vector<double> x = start_values(m, mechanism_start(m.law));
    for (auto _ : state)
        benchmark::DoNotOptimize(curve_residuals(m, 0, x, jacobian));
}

void BM_CurveValues(benchmark::State& state) {
    curve_cost(state, false);
}

void BM_CurveJacobian(benchmark::State& state) {
    curve_cost(state, true);
}

BENCHMARK(BM_CurveValues)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveJacobian)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_Compile(benchmark::State& state) {
    const Case c = cases()[static_cast<std::size_t>(state.range(0))];
    const Mechanism& m = *c.mechanism;
    state.SetLabel(c.name);
    std::vector<std::string> variables, expressions;
    for (const MechanismSpecies& s : m.species)
        variables.push_back(s.name);
    for (const MechanismConstant& k : m.constants)
        variables.push_back(k.symbol);
    variables.push_back("t");
    std::vector<int> targets;
    for (const RateExpression& r : m.rates) {
        expressions.push_back(r.expression);
        if (r.species < 0) variables.push_back(r.name);
        targets.push_back(r.species < 0 ? static_cast<int>(variables.size()) - 1 : -1);
    }
    for (auto _ : state) {
        CompiledExpressions e(variables, expressions, targets);
        benchmark::DoNotOptimize(e.evaluate());
    }
}
BENCHMARK(BM_Compile)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The plate: 8 [I] x 12 S0 of competitive_mass_action.txt at k1 1, k-1 10, kcat 10, kon 2,
// koff 10 ([E] 0.05: Km 20, Ki 5), 30 reads over 30 min, noise 1 % of the largest S0.
Model plate(const Law& law) {
    const Mechanism& m = *law.mechanism;
    std::vector<ModelCurve> curves;
    std::mt19937_64 engine(96);
    std::normal_distribution<double> normal(0.0, 1.6);
    const std::vector<double> truth = {1.0, 10.0, 10.0, 2.0, 10.0};
    for (double inhibitor : {0.0, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
        for (double s0 : {2.0, 4.0, 6.0, 8.0, 10.0, 15.0, 20.0, 30.0, 40.0, 60.0, 80.0, 160.0}) {
            ModelCurve c;
            c.name = std::to_string(inhibitor) + "/" + std::to_string(s0);
            c.s0 = s0;
            c.initial.assign(m.species.size(), 0.0);
            c.initial[m.species_index("E")] = 0.05;
            c.initial[m.species_index("I")] = inhibitor;
            c.initial[m.species_index("S")] = s0;
            c.observation = m.observation("product")->factor;
            c.observed = Observed::PRODUCT;
            for (int i = 1; i <= 30; ++i) {
                c.t.push_back(1.0 * i);
                c.point.push_back(i);
            }
            MechanismRun run{truth, c.initial, {}};
            const MechanismSolution y = solve_mechanism(m, run, c.t, false, false);
            for (int i = 0; i < 30; ++i)
                c.y.push_back(y.at(i, m.species_index("P")) + normal(engine));
            curves.push_back(c);
        }
    return make_model(law, curves, {}, {});
}

void BM_PlateFit(benchmark::State& state) {
    std::string text;
    {
        Mechanism m = read_mechanism_file(shipped("competitive_mass_action"));
        m.constants[m.constant_index("k-1")].scope = ConstantScope::HELD;
        m.constants[m.constant_index("koff")].scope = ConstantScope::HELD;
        m.constants[m.constant_index("kon")].value = 1.0;
        m.fitted = {m.constant_index("k1"), m.constant_index("kcat"), m.constant_index("kon")};
        const Law law = mechanism_law(std::make_shared<const Mechanism>(m));
        const Model model = plate(law);
        const bool intervals = state.range(0) != 0;
        state.SetLabel(intervals ? "96 curves, profile intervals" : "96 curves, standard errors");
        for (auto _ : state) {
            const ModelFit fit =
                fit_model(model, {{start_values(model, mechanism_start(law))}, {}, intervals});
            state.counters["k1"] = fit.x[model.law_parameters[0][0]];
            state.counters["kcat"] = fit.x[model.law_parameters[0][1]];
            state.counters["kon"] = fit.x[model.law_parameters[0][2]];
            state.counters["converged"] = fit.converged;
        }
    }
}
BENCHMARK(BM_PlateFit)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same plate's data fitted by competitive.txt, the steady state of the same scheme as one
// rate expression (Vmax, Km, Ki).
void BM_PlateFitExpression(benchmark::State& state) {
    Mechanism scheme = read_mechanism_file(shipped("competitive_mass_action"));
    const Model data = plate(mechanism_law(std::make_shared<const Mechanism>(scheme)));
    const Mechanism m = read_mechanism_file(shipped("competitive"));
    const Law law = mechanism_law(std::make_shared<const Mechanism>(m));
    std::vector<ModelCurve> curves = data.curves;
    for (ModelCurve& c : curves) {
        c.initial.assign(m.species.size(), 0.0);
        c.initial[m.species_index("I")] =
            data.curves[&c - curves.data()].initial[scheme.species_index("I")];
        c.observation = m.observation("product")->factor;
    }
    const Model model = make_model(law, curves, {}, {});
    const bool intervals = state.range(0) != 0;
    state.SetLabel(intervals ? "96 curves, profile intervals" : "96 curves, standard errors");
    for (auto _ : state) {
        const ModelFit fit =
            fit_model(model, {{start_values(model, {0.5, 20.0, 5.0})}, {}, intervals});
        state.counters["Vmax"] = fit.x[model.law_parameters[0][0]];
        state.counters["Km"] = fit.x[model.law_parameters[0][1]];
        state.counters["Ki"] = fit.x[model.law_parameters[0][2]];
        state.counters["converged"] = fit.converged;
    }
}
BENCHMARK(BM_PlateFitExpression)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
