/*
 * Turns an Analysis into the report's JSON. Small builders each return one part: the runs test,
 * the free fit, the warnings, the exact held fit and the per-curve summaries. report_json
 * assembles these parts, and write_report_json dumps the result with a two-space indent. Any part
 * whose fit or test was not made becomes null. The keys for constants come from the report's
 * constant names in lower case, so the key set follows the law in use. free_fit_json and
 * warnings_json are also called by the free-fit-only report.
 */
#include "report/json_output.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "analysis/answer_json.h"
#include "analysis/triage_outputs.h"
#include "report/experiment_output.h"

namespace {

// Keys in the order a reader meets them: the fit first, the curves and warnings last.
using json = nlohmann::ordered_json;

// JSON keys of the constants: their names in lower case (km, vmax, k2).
std::string lower_case(std::string key) {
    // Each byte is lower-cased through unsigned char, because tolower on a negative char is
    // undefined. For example, "Vmax" becomes "vmax".
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// NaN is dumped as null.
json pair(double a, double b) {
    // The result is always a two-element array, so readers can index [0] and [1]. For example, an
    // interval unbounded above gives [0.5, null].
    return json::array({a, b});
}

// The bound of a constant bounded on one side only; null otherwise.
json bound_json(const ConstantResult& c) {
    // A constant estimated BELOW reports its high end as the bound, and ABOVE reports its low end.
    // VALUE and NOT_DETERMINED give null.
    if (c.estimate == Estimate::BELOW) return c.high;
    if (c.estimate == Estimate::ABOVE) return c.low;
    return nullptr;
}

json runs_json(const ResidualRuns& r, const Analysis& report) {
    // A test that was never made gives null rather than an object of zeros.
    if (!r.made) return nullptr;
    json longest = json::array();
    // Each stretch holds a zero-based curve index. It is written one-based, and its file is looked
    // up, so s.curve must index report.curves.
    for (const SignStretch& s : r.longest)
        longest.push_back({{"curve", s.curve + 1},
                           {"file", report.curves[s.curve].file},
                           {"first_point", s.first},
                           {"last_point", s.last},
                           {"length", s.length},
                           {"sign", s.sign > 0 ? "above" : "below"}});
    return {{"test", "runs of residual signs, within each curve, pooled"},
            {"runs", r.runs},
            {"expected_runs", r.expected},
            {"variance", r.variance},
            {"positive", r.positive},
            {"negative", r.negative},
            {"z", r.z},
            {"p_value", r.p_value},
            {"longest", longest}};
}

}  // namespace

nlohmann::ordered_json free_fit_json(const Analysis& report) {
    const ModelFit& free = report.free_fit;
    // With no free fit this returns null, and callers store that under free_fit.
    if (!free.made) return nullptr;
    const Covariance& c = free.covariance;
    // Constant k of the report is the free fit's parameter law[k] of group 0. The single
    // correlation and the matrix both index the covariance through this map.
    const std::vector<int>& law = report.model.law_parameters[0];
    const int count = report.constant_count();
    auto key = [&report](int k) { return lower_case(report.name(k)); };
    json j;
    for (int k = 0; k < count; ++k)
        j[key(k)] = report.free(k).value;
    for (int k = 0; k < count; ++k)
        j[key(k) + "_standard_error"] = report.free(k).standard_error;
    // This is the correlation of the first two law constants, so the law must have at least two.
    // The full matrix below repeats it at [0][1].
    j["correlation"] = c.correlation(law[0], law[1]);
    json matrix = json::array();
    for (int k = 0; k < count; ++k) {
        json row = json::array();
        for (int l = 0; l < count; ++l)
            row.push_back(c.correlation(law[k], law[l]));
        matrix.push_back(row);
    }
    j["correlations"] = matrix;
    for (int k = 0; k < count; ++k)
        j[key(k) + "_ci95"] = pair(report.free(k).low, report.free(k).high);
    // What the data say of each constant: a value, or a bound on one side only.
    for (int k = 0; k < count; ++k) {
        // The estimate and the bound are read together: a bound is present only when the estimate
        // names one side.
        j[key(k) + "_estimate"] = estimate_name(report.free(k).estimate);
        j[key(k) + "_bound"] = bound_json(report.free(k));
    }
    j["sum_of_squares"] = free.sum_of_squares;
    j["points_compared"] = free.n;
    j["converged"] = free.converged;
    j["starts"] = {{"run", free.starts_run}, {"reached_best", free.starts_at_best}};
    j["residual_test"] = runs_json(free.runs, report);
    return j;
}

nlohmann::ordered_json warnings_json(const Analysis& report) {
    json warnings = json::array();
    // An empty file name becomes null, and so does a line of 0 or less.
    for (const Warning& w : report.warnings)
        warnings.push_back({{"file", w.file.empty() ? json(nullptr) : json(w.file)},
                            {"line", w.line > 0 ? json(w.line) : json(nullptr)},
                            {"kind", w.kind},
                            {"message", w.message}});
    return warnings;
}

namespace {

// The held fit with exact curves: what the fit program's constant 0 is without its step.
json exact_held_json(const Analysis& report) {
    const ModelFit& fit = report.exact_held;
    if (!fit.made) return nullptr;
    // Only constant 0 is reported here. Its index among the fit's parameters is the first entry of
    // group 0's law.
    const int km = report.model.law_parameters[0][0];
    return {{lower_case(report.name(0)), fit.x[km]},
            {lower_case(report.name(0)) + "_standard_error", fit.constants[km].standard_error},
            {"sum_of_squares", fit.sum_of_squares}};
}

// S0 over the answer's Km of the first group, where both are known.
double s0_over_km(const Analysis& report, double s0) {
    // This gives NaN, dumped as null, when there are no groups or the first group's km is a bound
    // or undetermined. For example, S0 10 with Km 2 gives 5.
    if (report.answer.groups.empty()) return std::nan("");
    for (const AnswerConstant& c : report.answer.groups.front().constants)
        if (c.key == "km" && c.result.estimate == Estimate::VALUE) return s0 / c.result.value;
    return std::nan("");
}

json curves_json(const Analysis& report) {
    json curves = json::array();
    for (std::size_t c = 0; c < report.curves.size(); ++c) {
        const CurveResult& curve = report.curves[c];
        json one = {{"file", curve.file},
                    {"initial_concentration", curve.initial_concentration},
                    {"points", curve.points.size()},
                    {"points_compared", curve.points_compared},
                    {"rms_residual", curve.rms_residual},
                    {"r_squared", curve.r_squared}};
        // Triage is added only for the curves it covers, so curves past the end of the triage list
        // get no triage key.
        if (c < report.triage.curves.size())
            one["triage"] = triage_json(report.triage.curves[c],
                                        s0_over_km(report, curve.initial_concentration));
        curves.push_back(one);
    }
    return curves;
}

json report_json(const Analysis& report) {
    auto key = [&report](int k) { return lower_case(report.name(k)); };
    json j;
    j["program"] = report.program;
    j["law"] = report.law.name;
    j["parameter_file"] = report.parameter_file;
    j["units"] = {{"time", report.time_unit}, {"concentration", report.conc_unit}};
    j["answer"] = answer_json(report.answer);
    j["left_out"] = report.left_out;
    // Constant 0 is the fitted one and sits at the top level. Constants from 1 on are held and go
    // under held, while ranges covers every constant.
    j[key(0)] = report.constants[0];
    json held = json::object(), ranges = json::object();
    for (int c = 0; c < report.constant_count(); ++c) {
        if (c > 0) held[key(c)] = report.constants[c];
        ranges[key(c)] = pair(report.ranges.constant_min[c], report.ranges.constant_max[c]);
    }
    j["held"] = held;
    j["ranges"] = ranges;
    j["points_compared"] = report.points_compared;
    j["sum_of_squares"] = report.sum_of_squares;
    j["residual_sd"] = report.residual_sd;
    j["r_squared"] = report.r_squared;
    j["quality"] = report.quality;
    j[key(0) + "_standard_error"] = report.standard_error;
    j[key(0) + "_ci95"] = pair(report.ci95[0], report.ci95[1]);
    // This writes one key per held constant, for example km_at_vmax_range_ends: constant 0
    // refitted with that constant at the low and the high end of its range.
    for (int c = 1; c < report.constant_count(); ++c)
        j[key(0) + "_at_" + key(c) + "_range_ends"] =
            pair(report.at_range_ends[c][0], report.at_range_ends[c][1]);
    j["residual_test"] = runs_json(report.runs, report);
    j["exact_held_fit"] = exact_held_json(report);
    j["free_fit"] = free_fit_json(report);
    j["experiment_fit"] = experiment_json(report);
    j["curves"] = curves_json(report);
    j["design"] = design_json(report.triage.design);
    j["warnings"] = warnings_json(report);
    return j;
}

}  // namespace

// Returns false if the file cannot be opened, or if any write (flushed by close) failed.
bool write_report_json(const Analysis& report, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    if (!file) return false;
    // Invalid UTF-8 in a file name must not stop the report: replace it.
    file << report_json(report).dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    file.close();
    return static_cast<bool>(file);
}
