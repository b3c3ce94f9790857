/*
 * Takes each curve's points whose held value is compared, counts them, and computes their rms
 * residual and R squared. It then pools the compared points of every curve for the analysis's
 * count and R squared. The pooled figure is taken around the mean of all pooled points, not
 * combined from the curves' own figures.
 */
#include "analysis/curve_statistics.h"

#include <cmath>
#include <limits>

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
        rss += (r->measured - r->held) * (r->measured - r->held);
        tss += (r->measured - mean) * (r->measured - mean);
    }
    // Returns NaN for no rows, or when every measured value is equal and TSS is 0.
    return tss > 0.0 ? 1.0 - rss / tss : NaN;
}

}  // namespace

void summarise_curves(Analysis& report) {
    std::vector<const PointRow*> all;
    for (CurveResult& curve : report.curves) {
        std::vector<const PointRow*> rows;
        double rss = 0.0;
        for (const PointRow& r : curve.points)
            if (r.held_compared) {
                rows.push_back(&r);
                rss += (r.measured - r.held) * (r.measured - r.held);
            }
        curve.points_compared = static_cast<int>(rows.size());
        curve.rms_residual = rows.empty() ? NaN : std::sqrt(rss / rows.size());
        curve.r_squared = r_squared_of(rows);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    report.points_compared = static_cast<int>(all.size());
    report.r_squared = r_squared_of(all);
}
