/*
 * Builds the rows of every curve that the outputs show, and writes each one as JSON. curve_rows
 * copies each measured curve's points with no model values yet. answer_values then fills in, from
 * a model and its x, each point's simulated value, which points the model compares, and a curve
 * drawn at evenly spaced times. Model values are turned into the curve file's quantity, so the
 * measured and simulated columns compare directly. curve_json writes one row's arrays.
 */
#include "analysis/curve_rows.h"

#include <cmath>
#include <limits>

#include "model/curve_residuals.h"

namespace {

using json = nlohmann::ordered_json;

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Times drawn per curve.
constexpr int DRAWN_POINTS = 1000;

// A model value in the curve file's quantity: a product's curve file holds S0 - P / n.
double in_file(const ModelCurve& curve, double value) {
    // For a product this is S0 - P / n: S0 10, P 4, n 2 gives 8.
    return curve.observed == Observed::PRODUCT ? curve.s0 - value / curve.stoichiometry : value;
}

}  // namespace

std::vector<CurveResult> curve_rows(const std::vector<MeasuredCurve>& curves) {
    std::vector<CurveResult> rows(curves.size());
    for (std::size_t c = 0; c < curves.size(); ++c) {
        CurveResult& r = rows[c];
        r.file = curves[c].file;
        r.initial_concentration = curves[c].s0;
        for (std::size_t i = 0; i < curves[c].time.size(); ++i)
            r.points.push_back(
                {curves[c].time[i], curves[c].value[i], NaN, curves[c].compared[i], NaN, false});
        r.points_compared = 0;
        // Before any fit there are no compared points, and rms and R squared are NaN.
        r.rms_residual = r.r_squared = NaN;
    }
    return rows;
}

std::vector<double> drawn_times(const CurveResult& curve) {
    std::vector<double> times;
    if (curve.points.empty()) return times;
    const double from = curve.points.front().time, to = curve.points.back().time;
    // A curve whose last time is not after its first, such as a single point, is drawn at its
    // first time only.
    if (!(to > from)) return {from};
    // DRAWN_POINTS + 1 times with both ends included, so from 0 to 10 they step by 0.01.
    for (int k = 0; k <= DRAWN_POINTS; ++k)
        times.push_back(from + (to - from) * k / DRAWN_POINTS);
    return times;
}

void answer_values(const Model& model, const std::vector<double>& x,
                   std::vector<CurveResult>& rows) {
    // Rows and model curves pair by index; any extra on either side is left untouched.
    for (std::size_t c = 0; c < rows.size() && c < model.curves.size(); ++c) {
        CurveResult& curve = rows[c];
        const ModelCurve& m = model.curves[c];
        if (curve.points.empty()) continue;
        const double origin = curve.points.front().time;
        std::vector<double> times;
        for (PointRow& row : curve.points) {
            // The model starts at time 0, so file times are shifted by point 0's time: with point
            // 0 at 5 s, a point at 65 s is at model time 60.
            times.push_back(row.time - origin);
            row.compared = false;
        }
        // Only the model's point list sets compared, since every flag was cleared just before.
        for (int i : m.point)
            curve.points[i].compared = true;
        const std::vector<double> values = curve_values(model, static_cast<int>(c), x, times);
        // Only the first values.size() points get a simulated value.
        for (std::size_t i = 0; i < values.size(); ++i)
            curve.points[i].simulated = in_file(m, values[i]);
        // The drawn curve keeps file times for plotting but is simulated at model times.
        curve.sim_time = drawn_times(curve);
        std::vector<double> drawn;
        for (double t : curve.sim_time)
            drawn.push_back(t - origin);
        curve.sim_value = curve_values(model, static_cast<int>(c), x, drawn);
        for (double& v : curve.sim_value)
            v = in_file(m, v);
    }
}

json curve_json(const CurveResult& curve) {
    json time = json::array(), measured = json::array(), simulated = json::array(),
         compared = json::array(), drawn_time = json::array(), drawn_value = json::array();
    for (const PointRow& row : curve.points) {
        time.push_back(row.time);
        measured.push_back(row.measured);
        simulated.push_back(row.simulated);
        compared.push_back(row.compared ? 1 : 0);
    }
    // sim_time and sim_value are read at the same index, one pair per drawn point.
    for (std::size_t i = 0; i < curve.sim_time.size(); ++i) {
        drawn_time.push_back(curve.sim_time[i]);
        drawn_value.push_back(curve.sim_value[i]);
    }
    return {{"file", curve.file},
            {"initial_concentration", curve.initial_concentration},
            {"time", time},
            {"measured", measured},
            {"simulated", simulated},
            {"compared", compared},
            {"drawn_time", drawn_time},
            {"drawn_value", drawn_value}};
}
