#include "report/curve_results.h"

#include <cmath>
#include <limits>

#include "simulation/objective.h"
#include "simulation/workspace.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// 1 - RSS / TSS of the compared points of the rows, around their own mean.
double r_squared_of(const std::vector<const PointRow*>& rows) {
    if (rows.empty()) return NaN;
    double mean = 0.0;
    for (const PointRow* r : rows)
        mean += r->measured;
    mean /= rows.size();
    double rss = 0.0, tss = 0.0;
    for (const PointRow* r : rows) {
        rss += (r->measured - r->simulated) * (r->measured - r->simulated);
        tss += (r->measured - mean) * (r->measured - mean);
    }
    return tss > 0.0 ? 1.0 - rss / tss : NaN;
}

void curve_statistics(FitReport& report) {
    std::vector<const PointRow*> all;
    for (CurveResult& curve : report.curves) {
        std::vector<const PointRow*> rows;
        double rss = 0.0;
        for (const PointRow& r : curve.points)
            if (r.compared) {
                rows.push_back(&r);
                rss += (r.measured - r.simulated) * (r.measured - r.simulated);
            }
        curve.points_compared = static_cast<int>(rows.size());
        curve.rms_residual = rows.empty() ? NaN : std::sqrt(rss / rows.size());
        curve.r_squared = r_squared_of(rows);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    report.points_compared = static_cast<int>(all.size());
    report.r_squared = r_squared_of(all);
}

}  // namespace

void fill_curves(const Evaluation& at_fit, FitReport& report) {
    const PlotSet& plots = *fit_workspace.plot_set;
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
    curve_statistics(report);
}
