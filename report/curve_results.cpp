/*
 * Fills report.curves from the plots loaded in fit_workspace: one CurveResult per plot, with each
 * point's time, measured value, simulated value and compared flag. summarise_curves then computes
 * the statistics, so it has to run after the points are in place.
 */
#include "report/curve_results.h"

#include <cmath>
#include <limits>

#include "report/curve_statistics.h"
#include "simulation/objective.h"
#include "simulation/workspace.h"

void fill_curves(const Evaluation& at_fit, FitReport& report) {
    const PlotSet& plots = *fit_workspace.plot_set;
    // Clearing first means a repeated call replaces the curves instead of appending to them.
    report.curves.clear();
    report.points_sampled.clear();
    for (int p = 0; p < plots.plotCount; ++p) {
        const Plot& plot = plots.plot[p];
        const int sampled = at_fit.points_sampled[p];
        report.points_sampled.push_back(sampled);
        CurveResult curve;
        curve.initial_concentration = plot.initialConcentration;
        for (int i = 0; i < plot.pointCount; ++i)
            curve.points.push_back({plot.point[i].time, plot.point[i].concentration[0],
                                    at_fit.simulated[p][i], point_compared(plot, sampled, i)});
        report.curves.push_back(curve);
    }
    summarise_curves(report);
}
