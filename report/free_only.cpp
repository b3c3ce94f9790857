#include "report/free_only.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "experiment/curves_model.h"
#include "model/curve_residuals.h"
#include "outputs/pending_files.h"
#include "report/exact_analysis.h"
#include "report/fit_warnings.h"
#include "report/json_output.h"
#include "report/law_json.h"

using json = nlohmann::ordered_json;

json curve_json(const CurveResult& curve) {
    json time = json::array(), measured = json::array(), simulated = json::array(),
         compared = json::array(), drawn_time = json::array(), drawn_value = json::array();
    for (const PointRow& row : curve.points) {
        time.push_back(row.time);
        measured.push_back(row.measured);
        simulated.push_back(row.simulated);
        compared.push_back(row.compared ? 1 : 0);
    }
    for (size_t i = 0; i < curve.sim_time.size(); ++i) {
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

namespace {

// Every point's value, and the curve drawn, at x.
void values_at(FitReport& report, const std::vector<double>& x) {
    for (std::size_t c = 0; c < report.curves.size(); ++c) {
        CurveResult& curve = report.curves[c];
        if (curve.points.empty()) continue;
        const double origin = curve.points.front().time;
        std::vector<double> times;
        for (const PointRow& row : curve.points)
            times.push_back(row.time - origin);
        const std::vector<double> values =
            curve_values(report.model, static_cast<int>(c), x, times);
        for (std::size_t i = 0; i < values.size(); ++i)
            curve.points[i].simulated = values[i];
        curve.sim_time = drawn_times(curve);
        std::vector<double> drawn;
        for (double t : curve.sim_time)
            drawn.push_back(t - origin);
        curve.sim_value = curve_values(report.model, static_cast<int>(c), x, drawn);
    }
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
                {curves[c].time[i], curves[c].value[i], std::nan(""), curves[c].compared[i]});
        r.points_compared = 0;
        r.rms_residual = r.r_squared = std::nan("");
    }
    return rows;
}

void fit_free_only(FitReport& report, const std::vector<std::vector<double>>& starts) {
    report.free_fit = fit_model(report.model, {starts, {}, true});
    values_at(report, report.free_fit.made ? report.free_fit.x : starts.front());
    warn_about_free_fit_only(report);
}

int report_free_fit_only(FitReport& report, const std::string& prefix) {
    const std::string program = report.program + "-report";
    if (report.model.points() == 0) {
        std::cerr << program << ": no point of any curve is compared, so nothing can be fitted"
                  << std::endl;
        return 2;
    }
    fit_free_only(report, {start_values(report.model, law_start(report.law, report.ranges))});

    json j = law_json(report.program, report.law);
    j["parameter_file"] = report.parameter_file;
    j["points_compared"] = report.model.points();
    j["free_fit"] = free_fit_json(report);
    json curves = json::array();
    for (const CurveResult& curve : report.curves)
        curves.push_back(curve_json(curve));
    j["curves"] = curves;
    j["warnings"] = warnings_json(report);

    PendingFiles pending;
    const std::string path = pending.add(prefix + ".json");
    std::ofstream out(path, std::ios::binary);
    out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    out.close();
    std::string failed;
    if (!out || !pending.commit(failed)) {
        std::cerr << program << ": cannot write " << prefix << ".json: " << std::strerror(errno)
                  << std::endl;
        return 1;
    }
    return 0;
}
