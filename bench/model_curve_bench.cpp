// Speed of the companions' exact curves (model/substrate_curve.h): the cost of a point of
// each law's curve, and, for Michaelis-Menten and product inhibition, the cost of a curve of
// 60 points against its span, from 1 to 1e5 time units (1e2 to 1e7 of the fit programs' steps
// of 0.01): it must not grow with the span.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/law.h"
#include "model/ode_curve.h"
#include "model/substrate_curve.h"

namespace {

constexpr int POINTS = 60;  // a curve as a plate reader measures it
constexpr double S0 = 1.0;
constexpr double KM = 0.5;

// The constants of each law for a curve that uses up most of its substrate over `span`:
// Vmax brings Michaelis-Menten to u = ln(S0/S) = 5 at the end.
std::vector<double> constants(const Law& law, double span) {
    const double vmax = (KM * 5.0 + S0 * (1.0 - std::exp(-5.0))) / span;
    std::vector<double> k = {KM, vmax};
    if (law.id == "product_driven_law") k.push_back(1.5);
    if (law.id == "product_inhibition_law") k.push_back(0.3);
    if (law.id == "enzyme_inactivation_law") k.push_back(1.0 / span);
    if (law.id == "substrate_inhibition_law") k.push_back(2.0);
    return k;
}

std::vector<double> times(double span) {
    std::vector<double> t(POINTS);
    for (int i = 0; i < POINTS; ++i)
        t[i] = span * i / (POINTS - 1);
    return t;
}

// One curve of 60 points of law `state.range(0)` with (range(1) = 1) or without derivatives,
// by the law's own method; items are points.
void BM_CurvePoint(benchmark::State& state) {
    const Law& law = every_law()[state.range(0)];
    const bool derivatives = state.range(1) != 0;
    const double span = 100.0;
    const std::vector<double> k = constants(law, span), t = times(span);
    std::vector<SubstratePoint> out(POINTS);
    for (auto _ : state) {
        substrate_curve(law, k.data(), S0, t.data(), POINTS, out.data(), derivatives);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
    state.SetLabel(law.id + (derivatives ? " with derivatives" : " values"));
}
BENCHMARK(BM_CurvePoint)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kNanosecond);

// The same curves through the integrator, whatever the law's own method.
void BM_IntegratedCurvePoint(benchmark::State& state) {
    const Law& law = every_law()[state.range(0)];
    const double span = 100.0;
    const std::vector<double> k = constants(law, span), t = times(span);
    std::vector<SubstratePoint> out(POINTS);
    for (auto _ : state) {
        ode_curve(law, k.data(), S0, t.data(), POINTS, out.data(), true);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
    state.SetLabel(law.id + " through the integrator, with derivatives");
}
BENCHMARK(BM_IntegratedCurvePoint)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A curve of 60 points and fixed constants against its span range(1) in time units: late
// points lie far down the curve (S = 2e-9 S0 at 1e5).
void BM_CurveSpan(benchmark::State& state) {
    const Law& law = every_law()[state.range(0)];
    const double span = static_cast<double>(state.range(1));
    const std::vector<double> k = constants(law, 1e4), t = times(span);
    std::vector<SubstratePoint> out(POINTS);
    for (auto _ : state) {
        substrate_curve(law, k.data(), S0, t.data(), POINTS, out.data(), true);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
    state.counters["steps_of_0.01"] = span / 0.01;
    state.SetLabel(law.id);
}
// Laws 0 and 2 of the table: Michaelis-Menten and product inhibition.
BENCHMARK(BM_CurveSpan)
    ->ArgsProduct({{0, 2}, benchmark::CreateRange(1, 100000, 10)})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
