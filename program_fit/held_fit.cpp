/*
 * Redoes the fit programs' fit of constant 0 with the others held, then derives the residual
 * spread, runs, standard error and profile interval. When constant 0 cannot be determined, it
 * returns early with a NaN standard error and an unmade interval.
 */
#include "program_fit/held_fit.h"

#include <cmath>
#include <limits>

#include "simulation/objective.h"
#include "simulation/workspace.h"
#include "program_fit/standard_errors.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Whether every compared point is simulated at its curve's initial concentration.
bool curves_never_move(const Evaluation& e) {
    const PlotSet& plots = *fit_workspace.plot_set;
    bool any = false;
    for (int p = 0; p < plots.plotCount; ++p) {
        const Plot& plot = plots.plot[p];
        for (int i = 0; i < plot.pointCount; ++i) {
            if (!point_compared(plot, e.points_sampled[p], i)) continue;
            any = true;
            if (e.simulated[p][i] != plot.initialConcentration) return false;
        }
    }
    // With no compared points this gives false, so an empty comparison is not reported as never
    // moving.
    return any;
}

}  // namespace

HeldFit held_fit(const double* held) {
    HeldFit h;
    h.space = space_with_free({0});
    for (int j = 1; j < CONSTANTS; ++j)
        h.space.held[j] = held[j];
    h.fit = fit_constant_zero(held, sum_of_squares_at, nullptr);
    h.at_fit = evaluate(h.space, &h.fit.point);
    const int n = static_cast<int>(h.at_fit.compared.size());
    h.points_compared = n;
    // For example, n = 5 and RSS = 8 give s = sqrt(8 / 4) ≈ 1.41.
    h.residual_sd = n >= 2 ? std::sqrt(h.at_fit.sum_of_squares / (n - 1)) : NaN;
    h.never_moves = curves_never_move(h.at_fit);
    h.runs = residual_runs(residual_signs(h.at_fit));
    h.standard_error = NaN;
    h.no_dependence = false;
    const double c0 = h.at_fit.constants[0];
    // A NaN or non-positive c0 fails !(c0 > 0) and also ends the work here.
    if (h.never_moves || n < 2 || !(c0 > 0.0)) return h;

    h.standard_error =
        standard_error_of_one(h.residual_sd, jacobian_column(h.space, &h.fit.point, 0));
    h.no_dependence = std::isnan(h.standard_error);
    if (h.no_dependence) return h;
    const FitSpace& space = h.space;
    const double midpoint = fit_workspace.constant_mid[0];
    auto rss_at = [&space, midpoint](double c) {
        // RSS is sampled in midpoint units, so a midpoint of 2 turns c = 3 into x = 1.5.
        const double x = c / midpoint;
        return sum_of_squares_in(space, &x);
    };
    // Here k = 1 because only constant 0 is fitted.
    h.interval = profile_interval(rss_at, c0, h.at_fit.sum_of_squares, n, 1, h.standard_error);
    return h;
}
