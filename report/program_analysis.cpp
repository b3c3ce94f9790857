#include "report/program_analysis.h"

#include <cmath>
#include <exception>
#include <limits>
#include <thread>

#include "experiment/curves_model.h"
#include "program_fit/held_fit.h"
#include "program_fit/problem_curves.h"
#include "program_fit/range_end_refits.h"
#include "report/curve_results.h"
#include "report/exact_analysis.h"
#include "report/fit_warnings.h"
#include "report/free_only.h"
#include "simulation/curve_simulation.h"
#include "simulation/objective.h"
#include "simulation/workspace.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Points of the fit program's curve compared with the exact one per curve, at most.
constexpr long long DRAWN_STEPS = 1000;
constexpr int DRAWN_CAPACITY = 2 * DRAWN_STEPS + 2;

void fill_held(const HeldFit& held, const RangeEndRefits& refits, FitReport& report) {
    report.sum_of_squares = held.at_fit.sum_of_squares;
    report.quality = held.at_fit.quality;
    report.constants.assign(held.at_fit.constants, held.at_fit.constants + CONSTANTS);
    report.residual_sd = held.residual_sd;
    report.standard_error = held.standard_error;
    report.ci95[0] = held.interval.lower.end();
    report.ci95[1] = held.interval.upper.end();
    report.runs = held.runs;
    report.held.never_moves = held.never_moves;
    report.held.no_dependence = held.no_dependence;
    report.held.interval = held.interval;
    report.at_range_ends.assign(CONSTANTS, {NaN, NaN});
    for (int j = 1; j < CONSTANTS; ++j)
        for (int end = 0; end < 2; ++end)
            report.at_range_ends[j][end] = report.points_compared >= 1 ? refits.at[j][end] : NaN;
}

// The fit program's own curve of every curve at the held fit's constants, from its start to
// its last sampled point, at every step or a regular subset of the steps (file time axis).
std::vector<ProgramCurve> program_curves(const double* constants, const FitReport& report) {
    for (int j = 0; j < CONSTANTS; ++j)
        fit_workspace.rate_constants[j] = constants[j];
    const PlotSet& plots = *fit_workspace.plot_set;
    std::vector<ProgramCurve> curves(plots.plotCount);
    std::vector<double> t(DRAWN_CAPACITY), y(DRAWN_CAPACITY);
    for (int p = 0; p < plots.plotCount; ++p) {
        const Plot& plot = plots.plot[p];
        if (plot.pointCount <= 0) continue;
        long long steps = 0;
        for (int i = 1; i < report.points_sampled[p]; ++i)
            steps += interval_steps(plot.point[i - 1].time, plot.point[i].time, OBJECTIVE_STEP);
        const long long stride = steps / DRAWN_STEPS + 1;
        const int count = simulate_curve(p, steps, stride, t.data(), y.data(), DRAWN_CAPACITY);
        for (int k = 0; k < count; ++k) {
            curves[p].time.push_back(plot.point[0].time + t[k]);
            curves[p].value.push_back(y[k]);
        }
    }
    return curves;
}

}  // namespace

void read_curves(const ConstantSet& constants, PlotSet& plots,
                 const std::vector<std::string>& files, FitReport& report) {
    report.ranges = constant_ranges(constants);
    load_workspace(&constants, &plots);
    const double start = 1.0;
    const Evaluation at_mid = evaluate(space_with_free({0}), &start);
    const std::vector<MeasuredCurve> measured = measured_curves(plots, files, at_mid);
    report.model = curves_model(report.law, measured);
    report.experiment_model = experiment_model(
        report.law, measured, report.experiment ? &*report.experiment : nullptr, report.choices);
    report.curves = curve_rows(measured);
    report.points_sampled = at_mid.points_sampled;
}

void analyse_fit(const ConstantSet& constants, PlotSet& plots,
                 const std::vector<std::string>& files, FitReport& report) {
    report.ranges = constant_ranges(constants);
    load_workspace(&constants, &plots);
    const double start = 1.0;
    const std::vector<MeasuredCurve> measured =
        measured_curves(plots, files, evaluate(space_with_free({0}), &start));
    report.model = curves_model(report.law, measured);
    report.experiment_model = experiment_model(
        report.law, measured, report.experiment ? &*report.experiment : nullptr, report.choices);

    report.curves = curve_rows(measured);
    report.points_sampled.clear();
    for (const MeasuredCurve& c : measured)
        report.points_sampled.push_back(static_cast<int>(c.time.size()));
    // Beyond what the fit program reads no figure of the held fit can be its own: the model
    // engine makes that fit too, and the fit program's slow steps are spared.
    report.beyond_fit_program =
        warn_beyond_fit_program(static_cast<int>(files.size()), measured, report);
    if (report.beyond_fit_program) {
        hold_exactly(report);
        draw_exact_curves({}, report);
        warn_about_fit(report);
        return;
    }

    // The model engine's fits share nothing with the fit program's engine, which this thread
    // runs: they go to another core at once.
    std::exception_ptr failed;
    std::thread exact([&report, &failed]() {
        try {
            fit_exactly(report);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    const HeldFit held = held_fit(fit_workspace.constant_mid);
    fill_curves(held.at_fit, report);
    for (std::size_t p = 0; p < report.curves.size() && p < files.size(); ++p)
        report.curves[p].file = files[p];
    fill_held(held, range_end_refits(constants), report);
    const std::vector<ProgramCurve> drawn = program_curves(held.at_fit.constants, report);
    exact.join();
    if (failed) std::rethrow_exception(failed);

    draw_exact_curves(drawn, report);
    warn_about_fit(report);
}
