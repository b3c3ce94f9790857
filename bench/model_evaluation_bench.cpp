// What an evaluation and a whole fit cost on the companions' model engine, against the span of
// the curves and their number of points, beside the fit programs' own evaluation of the same
// problems: the engine's cost grows with the points, the fit programs' with the span.
//
// The problems: four Michaelis-Menten curves, S0 = 0.5, 1, 2 and 4 (Km = 1), of 15, 60 or 240
// points evenly spread after point 0 over a span of 1 to 1e5 time units (1e2 to 1e7 of the fit
// programs' steps of 0.01), with Gaussian noise of sd 0.01 from a fixed seed. Vmax is
// (3 Km + 4 (1 - e^-3)) / span, which takes the largest curve to ln(S0 / S) = 3 at its last
// point: every problem of a number of points is the same curves with the time axis stretched,
// as the same data written in another time unit would be.
//
// The summary at the end prints the cost per compared point of each kind of run against the
// span, and the largest over the smallest across the spans.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/problems.h"
#include "model/law.h"
#include "model/model.h"
#include "simulation/objective.h"
#include "simulation/workspace.h"
#include "statistics/linearisation.h"
#include "statistics/model_fit.h"

namespace {

using bench_problems::SampledCurve;

constexpr double KM = 1.0;
const double S0S[] = {0.5, 1.0, 2.0, 4.0};
constexpr int CURVES = 4;
constexpr double DEPLETION = 3.0;  // ln(S0 / S) of the largest curve at its last point
constexpr double NOISE = 0.01;
constexpr double STEP = 0.01;  // the fit programs' step, for the counters
const std::vector<std::int64_t> POINTS = {15, 60, 240};
const std::vector<std::int64_t> SPANS = {1, 10, 100, 1000, 10000, 100000};

double vmax_for(double span) {
    return (DEPLETION * KM + S0S[CURVES - 1] * (1.0 - std::exp(-DEPLETION))) / span;
}

// The ranges' midpoints, where both the fit programs' evaluation and the engine's are made and
// where the fits start: Km a quarter above its true value (as bench/problems.h's ranges put it).
double start_km() {
    return 1.25 * KM;
}

std::vector<SampledCurve> span_problem(int points, double span) {
    bench_problems::Noise noise(static_cast<std::uint64_t>(points));
    std::vector<SampledCurve> curves;
    for (double s0 : S0S) {
        SampledCurve c{s0, {0.0}, {s0}};
        for (int i = 1; i <= points; ++i) {
            const double t = span * i / points;
            c.t.push_back(t);
            c.s.push_back(testing_support::substrate_at(s0, KM, vmax_for(span), t) +
                          NOISE * noise.next());
        }
        curves.push_back(std::move(c));
    }
    return curves;
}

const Law& michaelis_menten() {
    return *law_with_id("michaelis_menten_law");
}

// Every point after point 0 compared, Km and Vmax the only constants.
Model model_of(const std::vector<SampledCurve>& curves) {
    std::vector<ModelCurve> model_curves;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        ModelCurve m;
        m.name = "curve " + std::to_string(c);
        m.s0 = curves[c].s0;
        for (std::size_t i = 1; i < curves[c].t.size(); ++i) {
            m.t.push_back(curves[c].t[i]);
            m.y.push_back(curves[c].s[i]);
            m.point.push_back(static_cast<int>(i));
        }
        model_curves.push_back(std::move(m));
    }
    return make_model(michaelis_menten(), std::move(model_curves), {}, {});
}

// The counters every run of a problem carries: its compared points and its nominal steps.
void describe(benchmark::State& state, int points, double span) {
    const double compared = static_cast<double>(CURVES) * points;
    state.counters["points"] = compared;
    state.counters["steps"] = CURVES * span / STEP;
    state.counters["per_point"] = benchmark::Counter(
        compared, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One linearisation at the ranges' midpoints: the residuals, and (range(2) = 1) the Jacobian.
void BM_Linearise(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const double span = static_cast<double>(state.range(1));
    const bool jacobian = state.range(2) != 0;
    const Model model = model_of(span_problem(points, span));
    const std::vector<double> x = start_values(model, {start_km(), vmax_for(span)});
    const FreeConstants free = every_constant(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(linearise(model, x, free, jacobian).rss);
    describe(state, points, span);
}

// The fit the report and the comparison make: every constant free, from the midpoints, with
// the profile interval of each and of Vmax / Km. Its profiles run on threads of their own:
// wall time, with the processor time of the whole process beside it.
void BM_FitModel(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const double span = static_cast<double>(state.range(1));
    const Model model = model_of(span_problem(points, span));
    const FitRequest request{{start_values(model, {start_km(), vmax_for(span)})}, {}, true};
    ModelFit fit;
    for (auto _ : state)
        fit = fit_model(model, request);
    if (!fit.made || !fit.converged) {
        state.SkipWithError("the fit was not made or did not converge");
        return;
    }
    describe(state, points, span);
    // The same fit in every unit of time: Km and Vmax span alike across the spans.
    state.counters["Km"] = fit.x[model.law_parameters[0][0]];
    state.counters["Vmax_x_span"] = fit.x[model.law_parameters[0][1]] * span;
}

// The fit programs' evaluation of the same problem (the plate-sized build, as the companions
// hold it): every curve integrated over its span at the fixed step, at the ranges' midpoints.
void load_fit_program(const std::vector<SampledCurve>& curves, double span) {
    static PlotSet* plots = new PlotSet(PlotSet::Silent{});
    plots->plotCount = static_cast<int>(curves.size());
    for (std::size_t c = 0; c < curves.size(); ++c) {
        Plot& plot = plots->plot[c];
        plot.initialConcentration = curves[c].s0;
        plot.pointCount = static_cast<int>(curves[c].t.size());
        for (std::size_t i = 0; i < curves[c].t.size(); ++i) {
            plot.point[i].time = curves[c].t[i];
            plot.point[i].concentration[0] = curves[c].s[i];
        }
    }
    static ConstantSet ranges{};
    ranges.constant_min[0] = 0.2 * KM;
    ranges.constant_max[0] = 2.3 * KM;  // midpoint: start_km()
    ranges.constant_min[1] = 0.5 * vmax_for(span);
    ranges.constant_max[1] = 1.5 * vmax_for(span);
    load_workspace(&ranges, plots);
}

// Where the points lie closer than a few steps (a span of 1 with 60 or 240 points) the fit
// programs' rounding of each interval to whole steps ends the curve early: the counter
// `sampled` says how many points they reached.
void BM_FitProgramEvaluation(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const double span = static_cast<double>(state.range(1));
    load_fit_program(span_problem(points, span), span);
    const double x[1] = {1.0};
    for (auto _ : state)
        benchmark::DoNotOptimize(sum_of_squares_at(x));
    describe(state, points, span);
    double sampled = 0.0;
    for (int c = 0; c < CURVES; ++c)
        sampled += fit_workspace.points_sampled[c] - 1;  // point 0 is the start, not a sample
    state.counters["sampled"] = sampled;
}

BENCHMARK(BM_Linearise)
    ->ArgsProduct({POINTS, SPANS, {0, 1}})
    ->ArgNames({"points", "span", "jacobian"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitModel)
    ->ArgsProduct({POINTS, SPANS})
    ->ArgNames({"points", "span"})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitProgramEvaluation)
    ->ArgsProduct({POINTS, SPANS})
    ->ArgNames({"points", "span"})
    ->Unit(benchmark::kMillisecond);

// The 384-curve plate of bench/problems.h: one linearisation with the Jacobian, and the free
// fit with every profile interval (goal: at most a second of wall time).
Model plate_model() {
    return model_of(bench_problems::plate_problem());
}

std::vector<double> plate_start(const Model& model) {
    return start_values(model, {1.25 * bench_problems::PLATE_KM, bench_problems::PLATE_VMAX});
}

double plate_points(const Model& model) {
    return model.points();
}

void BM_PlateLinearise(benchmark::State& state) {
    const Model model = plate_model();
    const std::vector<double> x = plate_start(model);
    const FreeConstants free = every_constant(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(linearise(model, x, free, true).rss);
    state.counters["curves"] = static_cast<double>(model.curves.size());
    state.counters["points"] = plate_points(model);
}
BENCHMARK(BM_PlateLinearise)->Unit(benchmark::kMicrosecond);

void BM_PlateFit(benchmark::State& state) {
    const Model model = plate_model();
    const FitRequest request{{plate_start(model)}, {}, true};
    ModelFit fit;
    for (auto _ : state)
        fit = fit_model(model, request);
    if (!fit.made || !fit.converged) {
        state.SkipWithError("the fit was not made or did not converge");
        return;
    }
    state.counters["curves"] = static_cast<double>(model.curves.size());
    state.counters["points"] = plate_points(model);
    state.counters["Km"] = fit.x[model.law_parameters[0][0]];
    state.counters["Vmax"] = fit.x[model.law_parameters[0][1]];
}
BENCHMARK(BM_PlateFit)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Collects each run's wall and processor time per compared point for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    struct Times {
        double real_ns, cpu_ns;  // per compared point
    };

    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto points = run.counters.find("points");
            if (points == run.counters.end()) continue;
            const double to_ns = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            per_point[run.run_name.str()] = {run.GetAdjustedRealTime() * to_ns / points->second,
                                             run.GetAdjustedCPUTime() * to_ns / points->second};
            if (run.run_name.str().rfind("BM_Plate", 0) == 0)
                plate[run.run_name.str()] = {run.GetAdjustedRealTime() * to_ns * 1e-6,
                                             run.GetAdjustedCPUTime() * to_ns * 1e-6};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Times> per_point;
    std::map<std::string, Times> plate;  // ms per run
};

std::string run_name(const std::string& benchmark, std::int64_t points, std::int64_t span,
                     const std::string& rest = "") {
    return benchmark + "/points:" + std::to_string(points) + "/span:" + std::to_string(span) +
           rest + (benchmark == "BM_FitModel" ? "/process_time/real_time" : "");
}

// One row per kind of run and number of points: the cost per point at each span, and the
// largest over the smallest (1 where the cost is flat in the span).
void print_table(const SummaryReporter& r) {
    struct Kind {
        const char* label;
        std::string benchmark, rest;
        bool real;  // wall time (the fit's threads), else processor time
    };
    const Kind kinds[] = {{"engine, values", "BM_Linearise", "/jacobian:0", false},
                          {"engine, Jacobian", "BM_Linearise", "/jacobian:1", false},
                          {"fit_model, wall", "BM_FitModel", "", true},
                          {"fit_model, cpu", "BM_FitModel", "", false},
                          {"fit program eval", "BM_FitProgramEvaluation", "", false}};
    std::fprintf(stderr,
                 "\nns per compared point against the span (time units; steps of 0.01 = "
                 "span x 100)\n%-18s %6s",
                 "", "points");
    for (std::int64_t span : SPANS)
        std::fprintf(stderr, " %10g", static_cast<double>(span));
    std::fprintf(stderr, " %10s\n", "max/min");
    for (const Kind& kind : kinds)
        for (std::int64_t points : POINTS) {
            std::fprintf(stderr, "%-18s %6d", kind.label, static_cast<int>(points));
            double low = INFINITY, high = 0.0;
            for (std::int64_t span : SPANS) {
                const auto it = r.per_point.find(run_name(kind.benchmark, points, span, kind.rest));
                if (it == r.per_point.end()) {
                    std::fprintf(stderr, " %10s", "-");
                    continue;
                }
                const double ns = kind.real ? it->second.real_ns : it->second.cpu_ns;
                low = std::fmin(low, ns);
                high = std::fmax(high, ns);
                std::fprintf(stderr, " %10.4g", ns);
            }
            if (high > 0.0)
                std::fprintf(stderr, " %10.3g\n", high / low);
            else
                std::fprintf(stderr, " %10s\n", "-");
        }
    // A fit in linearisations: how many evaluations with the Jacobian its time would buy.
    std::fprintf(stderr,
                 "\nfit_model (processor time) in linearisations with the Jacobian, span 100:");
    for (std::int64_t points : POINTS) {
        const auto fit = r.per_point.find(run_name("BM_FitModel", points, 100));
        const auto one = r.per_point.find(run_name("BM_Linearise", points, 100, "/jacobian:1"));
        if (fit != r.per_point.end() && one != r.per_point.end())
            std::fprintf(stderr, " %d points %.0f;", static_cast<int>(points),
                         fit->second.cpu_ns / one->second.cpu_ns);
    }
    std::fprintf(stderr, "\n");
    for (const auto& [name, ms] : r.plate)
        std::fprintf(stderr, "%s (384 curves): %.3f ms wall, %.3f ms processor%s\n", name.c_str(),
                     ms.real_ns, ms.cpu_ns,
                     name.rfind("BM_PlateFit", 0) == 0
                         ? (ms.real_ns <= 1000.0 ? " (goal: at most 1 s, met)"
                                                 : " (goal: at most 1 s, MISSED)")
                         : "");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_table(reporter);
    return 0;
}
