/*
 * Builds the JSON document of a rates run from a RatesReport and writes it to a file. rates_json
 * assembles the top level: one object per curve from curve_json, which calls rate_json for each of
 * the three methods; the answer from answer_json and answer_constants; and every law's fit per
 * group from laws_json and constants_json. constant_json gives each constant its common form.
 * Numbers pass through number, which turns NaN and infinities into null. Strings pass through
 * text, which turns an empty string into null and sends the rest through clean_utf8. ordered_json
 * keeps the keys in the order they are inserted.
 */
#include "rates/rates_json.h"

#include <cmath>
#include <fstream>

#include "analysis/triage_outputs.h"
#include "text/utf8_text.h"
#include "version/program_version.h"

namespace {

using json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so a non-finite value is written as null.
json number(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

// An empty string is written as null, so an absent name or note reads as null rather than "".
json text(const std::string& s) {
    return s.empty() ? json(nullptr) : json(clean_utf8(s));
}

// A time from point 0 back in the curve file's times.
double written_time(const RateCurve& c, double t) {
    // Rates keep their times from the curve's first point; adding that point's time gives the
    // file's own time. For example, a first time of 5 and a window start of 2 give 7. A curve with
    // no points keeps t as it is.
    return c.time.empty() ? t : c.time.front() + t;
}

// m indexes one method's rate; a rate that was not made gives only made = false and its note, and
// no numbers.
json rate_json(const RateCurve& c, const CurveRates& r, int m) {
    const InitialRate& rate = r.rates[m];
    if (!rate.made) return {{"made", false}, {"note", text(rate.reason)}};
    return {{"made", true},
            {"v0", number(rate.v0)},
            {"standard_error", number(rate.standard_error)},
            {"weight_standard_error", number(r.weight_error[m])},
            {"window",
             json::array({number(written_time(c, rate.from)), number(written_time(c, rate.to))})},
            {"points", rate.points},
            {"time", number(written_time(c, rate.time))},
            {"substrate", number(r.substrate[m])},
            {"residual_sd", number(rate.sigma)},
            {"note", text(rate.reason)}};
}

json curve_json(const RatesReport& report, int index) {
    const RateCurve& c = report.curves[index];
    const RatesAnalysis& a = report.analysis;
    const CurveRates& r = a.curves[index];
    // The method's enum value is the index into rates, weight_error and substrate, the same order
    // the loop below walks: LINE, LOG, SPLINE.
    const int m = static_cast<int>(a.choices.method);
    const InitialRate& chosen = r.rates[m];
    // Only points that carry a non-empty reason are listed, each with its index in the curve.
    json left_out = json::array();
    for (std::size_t i = 0; i < r.left_out.size(); ++i)
        if (!r.left_out[i].empty())
            left_out.push_back({{"point", i}, {"reason", text(r.left_out[i])}});
    // constants[1] of the curve's group answer is the one answer_constants writes as "km". S0/Km
    // is formed only when Km is a value, and is NaN otherwise. For example, S0 20 and Km 40 give
    // 0.5, which goes to triage_json.
    const ConstantResult& km = a.answer(r.group).constants[1];
    const double ratio = km.estimate == Estimate::VALUE ? c.s0 / km.value : NAN;
    json rates = json::object();
    for (RateMethod method : {RateMethod::LINE, RateMethod::LOG, RateMethod::SPLINE})
        rates[method_name(method)] = rate_json(c, r, static_cast<int>(method));
    // Each field of the chosen method is null when that method's rate was not made.
    return {{"file", text(c.file)},
            {"name", text(c.name)},
            {"group", text(c.group)},
            {"s0", number(c.s0)},
            {"enzyme", c.enzyme ? number(*c.enzyme) : json(nullptr)},
            {"method", method_name(a.choices.method)},
            {"v0", chosen.made ? number(chosen.v0) : json(nullptr)},
            {"standard_error", chosen.made ? number(chosen.standard_error) : json(nullptr)},
            {"weight_standard_error", chosen.made ? number(r.weight_error[m]) : json(nullptr)},
            {"window", chosen.made ? json::array({number(written_time(c, chosen.from)),
                                                  number(written_time(c, chosen.to))})
                                   : json(nullptr)},
            {"substrate", chosen.made ? number(r.substrate[m]) : json(nullptr)},
            {"in_fit", r.in_fit},
            {"not_in_fit", text(r.not_in_fit)},
            {"verdict", verdict_text(r.triage.verdict)},
            {"verdict_key", verdict_key(r.triage.verdict)},
            {"triage", triage_json(r.triage, ratio)},
            {"rates", rates},
            {"left_out", left_out}};
}

// keys and constants pair up by index, and each key also picks the constant's unit.
json constants_json(const RatesReport& report, const SecondaryFit& fit) {
    json out = json::object();
    for (std::size_t k = 0; k < fit.keys.size(); ++k)
        out[fit.keys[k]] = constant_json(fit.constants[k], constant_unit(report, fit.keys[k]));
    return out;
}

// The answer: Michaelis-Menten's constants, kcat/Km only where kcat is fitted.
json answer_constants(const RatesReport& report, const SecondaryFit& mm) {
    json out = json::object();
    // km is inserted first, so it leads the object.
    out["km"] = constant_json(mm.constants[1], constant_unit(report, "km"));
    // constants[0] goes under the fit's own first key.
    out[mm.keys[0]] = constant_json(mm.constants[0], constant_unit(report, mm.keys[0]));
    // kcat/Km (constants[2]) is written only when this fit has kcat.
    if (mm.kcat) out["kcat_km"] = constant_json(mm.constants[2], constant_unit(report, "kcat_km"));
    return out;
}

// Without --by, the answer is group 0's constants, and constants stays an empty object when there
// is no group. With --by, each group's constants go under groups by name, and the top-level
// constants stay empty.
json answer_json(const RatesReport& report) {
    const RatesAnalysis& a = report.analysis;
    json answer = {{"fit", "free"}, {"constants", json::object()}};
    if (!a.conversion.empty()) answer["conversion"] = a.conversion;
    if (report.by.empty()) {
        if (!a.groups.empty()) answer["constants"] = answer_constants(report, a.answer(0));
        return answer;
    }
    json groups = json::array();
    for (std::size_t g = 0; g < a.groups.size(); ++g)
        groups.push_back({{"name", text(a.groups[g].name)},
                          {"constants", answer_constants(report, a.answer(static_cast<int>(g)))}});
    answer["groups"] = groups;
    return answer;
}

json laws_json(const RatesReport& report) {
    const RatesAnalysis& a = report.analysis;
    const std::vector<SecondaryLaw>& laws = secondary_laws();
    json out = json::array();
    // best is the total AICc of the first-ranked law. Each law's weight is exp(-ΔAICc/2) divided
    // by the sum over the finite totals. For example, totals 10 and 12 give 1 and 0.368, so the
    // weights are 0.731 and 0.269.
    const double best = a.ranking.empty() ? NAN : a.total_aicc[a.ranking.front()];
    double total_weight = 0.0;
    for (double aicc : a.total_aicc)
        if (std::isfinite(aicc)) total_weight += std::exp(-0.5 * (aicc - best));
    for (std::size_t rank = 0; rank < a.ranking.size(); ++rank) {
        const int law = a.ranking[rank];
        const double aicc = a.total_aicc[law];
        json groups = json::array();
        for (const GroupFit& g : a.groups) {
            const SecondaryFit& fit = g.laws[law];
            groups.push_back({{"name", text(g.name)},
                              {"n", fit.n},
                              {"sum_of_squares", number(fit.rss)},
                              {"converged", fit.converged},
                              {"aicc", number(fit.aicc)},
                              {"note", text(fit.note)},
                              {"constants", constants_json(report, fit)}});
        }
        out.push_back({{"law", laws[law].id},
                       {"name", laws[law].name},
                       {"formula", laws[law].formula},
                       {"rank", std::isfinite(aicc) ? json(rank + 1) : json(nullptr)},
                       {"k", 1 + laws[law].shapes},
                       {"aicc", number(aicc)},
                       {"delta_aicc", number(aicc - best)},
                       {"weight", number(std::exp(-0.5 * (aicc - best)) / total_weight)},
                       {"groups", groups}});
    }
    return out;
}

}  // namespace

// For a one-sided estimate, bound is the interval's finite side: high for BELOW, low for ABOVE. A
// standard error is written only for a VALUE estimate.
json constant_json(const ConstantResult& c, const std::string& unit) {
    json bound = nullptr;
    if (c.estimate == Estimate::BELOW) bound = number(c.high);
    if (c.estimate == Estimate::ABOVE) bound = number(c.low);
    const bool value = c.estimate == Estimate::VALUE;
    json j = {{"value", number(c.value)},
              {"standard_error", value ? number(c.standard_error) : json(nullptr)},
              {"ci95", json::array({number(c.low), number(c.high)})},
              {"estimate", estimate_name(c.estimate)},
              {"bound", bound},
              {"unit", text(unit)}};
    // includes is added only when it is non-empty, so the key is otherwise absent.
    if (!c.includes.empty()) j["includes"] = c.includes;
    return j;
}

json rates_json(const RatesReport& report) {
    const RatesAnalysis& a = report.analysis;
    json curves = json::array();
    for (std::size_t c = 0; c < report.curves.size(); ++c)
        curves.push_back(curve_json(report, static_cast<int>(c)));
    json noise = json::object();
    for (RateMethod m : {RateMethod::LINE, RateMethod::LOG, RateMethod::SPLINE})
        noise[method_name(m)] = number(a.noise[static_cast<int>(m)]);
    json ranking = json::array();
    for (int law : a.ranking)
        ranking.push_back(secondary_laws()[law].id);
    json warnings = json::array();
    for (const std::string& w : a.warnings)
        warnings.push_back(clean_utf8(w));
    return {{"program", report.program},
            {"version", version_line(report.program)},
            {"parameter_file", text(report.parameter_file)},
            {"units",
             {{"time", text(report.time_unit)},
              {"concentration", text(report.conc_unit)},
              {"rate", text(rate_unit(report))}}},
            {"method", method_name(a.choices.method)},
            {"weights", weighting_name(a.choices.weighting)},
            {"window", text(report.window)},
            {"by", text(report.by)},
            {"kcat", a.kcat},
            {"noise", noise},
            {"curves", curves},
            {"answer", answer_json(report)},
            {"laws", laws_json(report)},
            {"ranking", ranking},
            {"ranked_groups", a.ranked_groups},
            {"design", design_json(a.design)},
            {"warnings", warnings}};
}

bool write_rates_json(const RatesReport& report, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // The document is indented by two spaces and ends with a line break.
    out << rates_json(report).dump(2) << '\n';
    // The file is closed before fail() is checked, so an error while flushing the last bytes is
    // also reported.
    out.close();
    return !out.fail();
}
