/*
 * Turns the experiment's fit into three outputs: lines of the printed summary, an object for the
 * JSON report, and the rows of a tab-separated table. Small helpers format one ConstantResult
 * according to its Estimate kind. group_constants gathers a group's law constants, then its
 * specificity unless that is held, so the summary and the JSON list the same constants in the same
 * order. The summary stops after its header when the fit was not made. The table always holds the
 * answer's groups and adds the experiment's nuisances only where that fit is the answer.
 */
#include "report/experiment_output.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "analysis/answer_json.h"
#include "analysis/experiment_warnings.h"
#include "mechanism/mechanism.h"
#include "text/number_text.h"

namespace {

using json = nlohmann::ordered_json;

// Curves whose S0 the summary names when it is flagged.
constexpr int FLAGGED_NAMED = 5;

// Five significant digits unless a caller asks for fewer; non-finite values take significant's
// NonFinite::UNDEFINED form.
std::string g(double v, int digits = 5) {
    return significant(v, digits, NonFinite::UNDEFINED);
}

// Lowercases and turns '/' into '_', so a name such as "Vmax/Km" becomes the JSON key "vmax_km".
// The name is taken by value so the caller's string is untouched.
std::string key_of(std::string name) {
    for (char& c : name)
        c = c == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// "12.345 ± 0.41", "< 1.99", "> 540", "not determined".
std::string estimate_text(const ConstantResult& c) {
    // A one-sided bound prints the end the data give with four digits: BELOW shows high, ABOVE
    // shows low. VALUE breaks out of the switch to the ± form, with the error at two digits; value
    // 12.3456 and error 0.4123 give "12.346 ± 0.41".
    switch (c.estimate) {
        case Estimate::BELOW:
            return "< " + g(c.high, 4);
        case Estimate::ABOVE:
            return "> " + g(c.low, 4);
        case Estimate::NOT_DETERMINED:
            return "not determined";
        case Estimate::HELD:
            return g(c.value) + " held";
        case Estimate::VALUE:
            break;
    }
    return g(c.value) + " ± " + g(c.standard_error, 2);
}

std::string interval_text(const ConstantResult& c) {
    // An empty result tells callers to leave out the parentheses. That happens for every estimate
    // but VALUE, and whenever either end of the interval is NaN.
    if (c.estimate != Estimate::VALUE || std::isnan(c.low) || std::isnan(c.high)) return "";
    return g(c.low, 4) + " .. " + g(c.high, 4);
}

std::string specificity_name(const Analysis& r) {
    // The option picks "kcat" or "Vmax" as the numerator, joined by '/' to the name r.name(0)
    // gives.
    return std::string(r.experiment_model.options.kcat ? "kcat" : "Vmax") + "/" + r.name(0);
}

// The law's constants of a group and its specificity, each with its name.
std::vector<std::pair<std::string, const ConstantResult*>> group_constants(const Analysis& r,
                                                                           int group) {
    // The pointers lead into r.experiment_fit, so they hold only as long as r does.
    const Model& m = r.experiment_model;
    std::vector<std::pair<std::string, const ConstantResult*>> all;
    for (int p : m.law_parameters[group])
        all.emplace_back(m.parameters[p].name, &r.experiment_fit.constants[p]);
    // A held specificity is left out of both the summary and the JSON groups.
    if (r.experiment_fit.specificity[group].estimate != Estimate::HELD)
        all.emplace_back(specificity_name(r), &r.experiment_fit.specificity[group]);
    return all;
}

}  // namespace

std::string experiment_described(const Analysis& r) {
    const Model& m = r.experiment_model;
    std::vector<std::string> parts;
    // The mechanism pointer is checked before use, because a MECHANISM law may lack one.
    if (m.law.form == LawForm::MECHANISM && m.law.mechanism)
        parts.push_back("the mechanism '" + m.law.name + "' of " + m.law.mechanism->file);
    if (m.options.kcat) parts.push_back("kcat = Vmax / [E] curve by curve");
    int products = 0;
    // Counts the curves measured as product; substrate curves add nothing.
    for (const ModelCurve& c : m.curves)
        products += c.observed == Observed::PRODUCT ? 1 : 0;
    if (products > 0) parts.push_back(std::to_string(products) + " product curves as n (S0 - S)");
    if (m.options.fit_s0) parts.push_back("each curve's S0");
    if (m.options.baseline) parts.push_back("each curve's baseline");
    if (m.options.dead_time) parts.push_back("one dead time");
    if (m.options.fit_factor) parts.push_back("the signal's factor");
    // Grouping is mentioned only when there are two or more groups.
    if (m.groups.size() > 1)
        parts.push_back("constants per " + r.choices.by + " (" + std::to_string(m.groups.size()) +
                        " groups)");
    std::string text;
    // Joins the parts with ", ". With no option set and a single group, the text is empty.
    for (std::size_t k = 0; k < parts.size(); ++k)
        text += (k == 0 ? "" : ", ") + parts[k];
    return text;
}

namespace {

std::optional<double> first_sample(const Analysis& r, int curve) {
    // nullopt both where there is no experiment record and where the curve's name has none.
    if (!r.experiment) return std::nullopt;
    const CurveRecord* record = r.experiment->curve(r.experiment_model.curves[curve].name);
    return record != nullptr ? record->first_sample : std::nullopt;
}

void print_groups(const Analysis& r) {
    const Model& m = r.experiment_model;
    // Intervals are printed only up to GROUPS_WITH_INTERVALS groups; beyond that the lines would
    // grow too long.
    const bool intervals = m.groups.size() <= GROUPS_WITH_INTERVALS;
    for (std::size_t grp = 0; grp < m.groups.size(); ++grp) {
        // The group's name prefixes its line only when there are several groups.
        std::string line = "  " + (m.groups.size() > 1 ? m.groups[grp] + ": " : std::string());
        for (const auto& [name, c] : group_constants(r, static_cast<int>(grp))) {
            // A line that still ends in a space has only its indent or label so far, so no
            // two-space separator goes before the first constant.
            line += (line.back() == ' ' ? "" : "  ") + name + " " + estimate_text(*c);
            if (intervals && !interval_text(*c).empty()) line += " (" + interval_text(*c) + ")";
        }
        std::cout << line << std::endl;
    }
    // With intervals dropped, one note points to the files that hold them.
    if (!intervals)
        std::cout << "  (the 95 % intervals of every group: PREFIX.json and PREFIX.constants.tsv)"
                  << std::endl;
}

void print_nuisances(const Analysis& r) {
    const Model& m = r.experiment_model;
    if (m.dead_time_held)
        std::cout << "  t0 held at 0: with each S0 fitted it is no more than a lower S0"
                  << std::endl;
    // A negative index means the model has no such parameter.
    for (int p : {m.dead_time_parameter, m.factor_parameter}) {
        if (p < 0) continue;
        const ConstantResult& c = r.experiment_fit.constants[p];
        std::cout << "  " << m.parameters[p].name << " " << estimate_text(c)
                  << (interval_text(c).empty() ? "" : " (" + interval_text(c) + ")") << std::endl;
    }
    // The per-curve S0 report appears only when each curve's S0 is fitted.
    if (!m.options.fit_s0) return;
    int flagged = 0;
    std::string named;
    for (int c = 0; c < static_cast<int>(m.curves.size()); ++c) {
        const double off = off_nominal(r, c);
        // The negated test also skips a NaN offset, which is therefore never flagged.
        if (!(std::fabs(off) > S0_OFF)) continue;
        // Every flagged curve is counted but only the first FLAGGED_NAMED are named; 7 flagged
        // curves name 5 and end with "; ...".
        if (++flagged <= FLAGGED_NAMED) {
            const std::optional<double> first = first_sample(r, c);
            named += std::string(named.empty() ? "" : "; ") + m.curves[c].name + " nominal " +
                     g(m.curves[c].s0, 4) +
                     (first ? ", first sample " + g(*first, 4) : std::string()) + ", fitted " +
                     estimate_text(r.experiment_fit.constants[m.s0_parameter[c]]) + " (" +
                     (off > 0 ? "+" : "") + g(100.0 * off, 2) + " %)";
        }
    }
    std::cout << "  S0 fitted on " << m.curves.size() << " curves, " << flagged << " more than "
              << g(100.0 * S0_OFF, 2) << " % from the nominal"
              << (named.empty() ? "" : ": " + named) << (flagged > FLAGGED_NAMED ? "; ..." : "")
              << std::endl;
}

}  // namespace

void print_experiment_summary(const Analysis& r) {
    if (!r.has_experiment()) return;
    const ModelFit& f = r.experiment_fit;
    std::cout << std::endl << "the experiment's fit: " << experiment_described(r) << std::endl;
    // A fit not made prints only its point and constant counts, then returns.
    if (!f.made) {
        std::cout << "  not made: it needs more points than constants (" << f.n << " points, "
                  << f.k << " constants)" << std::endl;
        return;
    }
    // Residual sd is sqrt(SS / (n - k)): SS 0.5 with n 52 and k 2 gives sqrt(0.01) = 0.1.
    std::cout << "  " << f.n << " points in " << r.experiment_model.curves.size() << " curves, "
              << f.k << " constants; sum of squares " << g(f.sum_of_squares, 6) << ", residual sd "
              << g(std::sqrt(f.sum_of_squares / (f.n - f.k)), 3)
              << (r.conc_unit.empty() ? "" : " " + r.conc_unit) << ", residual signs' runs "
              << (f.runs.made ? "p = " + g(f.runs.p_value, 2) : std::string("undefined"))
              << std::endl;
    // The answer, at the top, holds the groups' constants where this fit is the answer.
    if (r.answer.fit != AnswerFit::EXPERIMENT) print_groups(r);
    print_nuisances(r);
}

json experiment_json(const Analysis& r) {
    // A JSON null, so the report's key is present but empty.
    if (!r.has_experiment()) return nullptr;
    const Model& m = r.experiment_model;
    const ModelFit& f = r.experiment_fit;
    json j;
    j["options"] = {{"fit_s0", m.options.fit_s0},       {"baseline", m.options.baseline},
                    {"dead_time", m.options.dead_time}, {"fit_factor", m.options.fit_factor},
                    {"kcat", m.options.kcat},           {"by", r.choices.by}};
    j["made"] = f.made;
    j["points_compared"] = f.n;
    j["constants_fitted"] = f.k;
    j["sum_of_squares"] = f.sum_of_squares;
    j["converged"] = f.converged;
    j["starts"] = {{"run", f.starts_run}, {"reached_best", f.starts_at_best}};
    // The options, counts and start figures are always written; groups, curves and tests only for
    // a made fit.
    if (!f.made) return j;
    json groups = json::array();
    for (std::size_t grp = 0; grp < m.groups.size(); ++grp) {
        json constants = json::object();
        for (const auto& [name, c] : group_constants(r, static_cast<int>(grp)))
            constants[key_of(name)] = constant_json(*c);
        json curves = json::array();
        for (int k : m.group_curves[grp])
            curves.push_back(m.curves[k].name);
        groups.push_back({{"name", m.groups[grp]}, {"curves", curves}, {"constants", constants}});
    }
    j["groups"] = groups;
    json shared = json::object();
    for (int p : {m.dead_time_parameter, m.factor_parameter})
        if (p >= 0) shared[m.parameters[p].name] = constant_json(f.constants[p]);
    // A held dead time still gets a "t0" entry, so readers see it was not fitted.
    if (m.dead_time_held) {
        ConstantResult held;  // at 0, with no standard error or interval
        held.standard_error = held.low = held.high = std::nan("");
        shared["t0"] = constant_json(held);
    }
    j["shared"] = shared;
    json curves = json::array();
    for (int c = 0; c < static_cast<int>(m.curves.size()); ++c) {
        const ModelCurve& curve = m.curves[c];
        json s0 = nullptr, baseline = nullptr;
        // s0 stays null for a curve whose S0 is not a parameter.
        if (m.s0_parameter[c] >= 0) {
            s0 = constant_json(f.constants[m.s0_parameter[c]]);
            s0["nominal"] = curve.s0;
            const std::optional<double> first = first_sample(r, c);
            s0["first_sample"] = first ? json(*first) : json(nullptr);
            s0["off_nominal"] = off_nominal(r, c);
            // The same test as the summary's, so the summary and the JSON flag the same curves.
            s0["flagged"] = std::fabs(off_nominal(r, c)) > S0_OFF;
        }
        if (m.baseline_parameter[c] >= 0)
            baseline = constant_json(f.constants[m.baseline_parameter[c]]);
        curves.push_back(
            {{"file", curve.name},
             {"group", m.groups[curve.group]},
             {"measured", curve.observed == Observed::PRODUCT ? "product" : "substrate"},
             {"stoichiometry", curve.stoichiometry},
             {"enzyme", m.options.kcat ? json(curve.enzyme) : json(nullptr)},
             {"points_compared", curve.t.size()},
             {"s0", s0},
             {"baseline", baseline}});
    }
    j["curves"] = curves;
    json not_determined = json::array();
    // Each set lists parameters the covariance left undetermined, written by their labels.
    for (const std::vector<int>& set : f.covariance.not_determined) {
        json names = json::array();
        for (int p : set)
            names.push_back(parameter_label(m, p));
        not_determined.push_back(names);
    }
    j["not_determined"] = not_determined;
    // null where the runs test was not made.
    j["residual_test"] = f.runs.made ? json{{"runs", f.runs.runs},
                                            {"expected_runs", f.runs.expected},
                                            {"z", f.runs.z},
                                            {"p_value", f.runs.p_value}}
                                     : json(nullptr);
    return j;
}

bool write_constants_table(const Analysis& r, const std::string& path) {
    // Binary mode keeps each row ending in a bare '\n' on every platform.
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "level\tof\tconstant\tvalue\tstandard_error\tci95_low\tci95_high\testimate\tunit\n";
    // "%.17g" keeps every digit of a double, so the table reads back to the same values.
    const auto num = [](double v) { return number_text(v, "%.17g", NonFinite::R); };
    const auto row = [&](const std::string& level, const std::string& of, const std::string& name,
                         const ConstantResult& c, const std::string& unit) {
        out << level << '\t' << of << '\t' << name << '\t' << num(c.value) << '\t'
            << num(c.standard_error) << '\t' << num(c.low) << '\t' << num(c.high) << '\t'
            << estimate_name(c.estimate) << '\t' << unit << '\n';
    };
    // The answer's constants, group by group, then the experiment's nuisances where it is the
    // answer.
    for (const AnswerGroup& g : r.answer.groups)
        for (const AnswerConstant& c : g.constants)
            row("group", g.name, c.name, c.result, c.unit);
    if (r.answer.fit == AnswerFit::EXPERIMENT) {
        const Model& m = r.experiment_model;
        const ModelFit& f = r.experiment_fit;
        // t0 carries the time unit, the factor none, and each curve's S0 and baseline the
        // concentration unit.
        if (m.dead_time_parameter >= 0)
            row("shared", "", "t0", f.constants[m.dead_time_parameter], r.time_unit);
        if (m.factor_parameter >= 0)
            row("shared", "", "factor", f.constants[m.factor_parameter], "");
        for (std::size_t c = 0; c < m.curves.size(); ++c)
            for (int p : {m.s0_parameter[c], m.baseline_parameter[c]})
                if (p >= 0)
                    row("curve", m.curves[c].name, m.parameters[p].name, f.constants[p],
                        r.conc_unit);
    }
    // Closing flushes the stream first, so a failed write shows in the state returned.
    out.close();
    return static_cast<bool>(out);
}
