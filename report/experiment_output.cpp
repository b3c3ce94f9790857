#include "report/experiment_output.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "text/number_text.h"

namespace {

using json = nlohmann::ordered_json;

// Below this p the residuals' signs are taken to run in stretches.
constexpr double RUNS_LEVEL = 0.05;
// Groups whose constants the summary prints with their intervals; beyond, the files hold them.
constexpr std::size_t GROUPS_WITH_INTERVALS = 16;
// Curves whose S0 the summary names when it is flagged.
constexpr int FLAGGED_NAMED = 5;

std::string g(double v, int digits = 5) {
    return significant(v, digits, NonFinite::UNDEFINED);
}

std::string key_of(std::string name) {
    for (char& c : name)
        c = c == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// "12.345 ± 0.41", "< 1.99", "> 540", "not determined".
std::string estimate_text(const ConstantResult& c) {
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
    if (c.estimate != Estimate::VALUE || std::isnan(c.low) || std::isnan(c.high)) return "";
    return g(c.low, 4) + " .. " + g(c.high, 4);
}

json constant_json(const ConstantResult& c) {
    json bound = nullptr;
    if (c.estimate == Estimate::BELOW) bound = c.high;
    if (c.estimate == Estimate::ABOVE) bound = c.low;
    return {{"value", c.value},
            {"standard_error", c.standard_error},
            {"ci95", json::array({c.low, c.high})},
            {"estimate", estimate_name(c.estimate)},
            {"bound", bound},
            {"interval", c.linear_interval ? "linear" : "profile"}};
}

std::string specificity_name(const FitReport& r) {
    return std::string(r.experiment_model.options.kcat ? "kcat" : "Vmax") + "/" + r.name(0);
}

// The law's constants of a group and its specificity, each with its name.
std::vector<std::pair<std::string, const ConstantResult*>> group_constants(const FitReport& r,
                                                                           int group) {
    const Model& m = r.experiment_model;
    std::vector<std::pair<std::string, const ConstantResult*>> all;
    for (int p : m.law_parameters[group])
        all.emplace_back(m.parameters[p].name, &r.experiment_fit.constants[p]);
    if (r.experiment_fit.specificity[group].estimate != Estimate::HELD)
        all.emplace_back(specificity_name(r), &r.experiment_fit.specificity[group]);
    return all;
}

std::string described(const FitReport& r) {
    const Model& m = r.experiment_model;
    std::vector<std::string> parts;
    if (m.options.kcat) parts.push_back("kcat = Vmax / [E] curve by curve");
    int products = 0;
    for (const ModelCurve& c : m.curves)
        products += c.observed == Observed::PRODUCT ? 1 : 0;
    if (products > 0) parts.push_back(std::to_string(products) + " product curves as n (S0 - S)");
    if (m.options.fit_s0) parts.push_back("each curve's S0");
    if (m.options.baseline) parts.push_back("each curve's baseline");
    if (m.options.dead_time) parts.push_back("one dead time");
    if (m.options.fit_factor) parts.push_back("the signal's factor");
    if (m.groups.size() > 1)
        parts.push_back("constants per " + r.choices.by + " (" + std::to_string(m.groups.size()) +
                        " groups)");
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k)
        text += (k == 0 ? "" : ", ") + parts[k];
    return text;
}

// How far a fitted S0 lies from its nominal value, as a share of it.
double off_nominal(const FitReport& r, int curve) {
    const int p = r.experiment_model.s0_parameter[curve];
    const double nominal = r.experiment_model.curves[curve].s0;
    return p < 0 ? std::nan("") : r.experiment_fit.constants[p].value / nominal - 1.0;
}

std::optional<double> first_sample(const FitReport& r, int curve) {
    if (!r.experiment) return std::nullopt;
    const CurveRecord* record = r.experiment->curve(r.experiment_model.curves[curve].name);
    return record != nullptr ? record->first_sample : std::nullopt;
}

void print_groups(const FitReport& r) {
    const Model& m = r.experiment_model;
    const bool intervals = m.groups.size() <= GROUPS_WITH_INTERVALS;
    for (std::size_t grp = 0; grp < m.groups.size(); ++grp) {
        std::string line = "  " + (m.groups.size() > 1 ? m.groups[grp] + ": " : std::string());
        for (const auto& [name, c] : group_constants(r, static_cast<int>(grp))) {
            line += (line.back() == ' ' ? "" : "  ") + name + " " + estimate_text(*c);
            if (intervals && !interval_text(*c).empty()) line += " (" + interval_text(*c) + ")";
        }
        std::cout << line << std::endl;
    }
    if (!intervals)
        std::cout << "  (the 95 % intervals of every group: PREFIX.json and PREFIX.constants.tsv)"
                  << std::endl;
}

void print_nuisances(const FitReport& r) {
    const Model& m = r.experiment_model;
    if (m.dead_time_held)
        std::cout << "  t0 held at 0: with each S0 fitted it is no more than a lower S0"
                  << std::endl;
    for (int p : {m.dead_time_parameter, m.factor_parameter}) {
        if (p < 0) continue;
        const ConstantResult& c = r.experiment_fit.constants[p];
        std::cout << "  " << m.parameters[p].name << " " << estimate_text(c)
                  << (interval_text(c).empty() ? "" : " (" + interval_text(c) + ")") << std::endl;
    }
    if (!m.options.fit_s0) return;
    int flagged = 0;
    std::string named;
    for (int c = 0; c < static_cast<int>(m.curves.size()); ++c) {
        const double off = off_nominal(r, c);
        if (!(std::fabs(off) > S0_OFF)) continue;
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

void print_experiment_summary(const FitReport& r) {
    if (!r.has_experiment()) return;
    const ModelFit& f = r.experiment_fit;
    std::cout << std::endl << "the experiment's fit: " << described(r) << std::endl;
    if (!f.made) {
        std::cout << "  not made: it needs more points than constants (" << f.n << " points, "
                  << f.k << " constants)" << std::endl;
        return;
    }
    std::cout << "  " << f.n << " points in " << r.experiment_model.curves.size() << " curves, "
              << f.k << " constants; sum of squares " << g(f.sum_of_squares, 6) << ", residual sd "
              << g(std::sqrt(f.sum_of_squares / (f.n - f.k)), 3)
              << (r.conc_unit.empty() ? "" : " " + r.conc_unit) << ", residual signs' runs "
              << (f.runs.made ? "p = " + g(f.runs.p_value, 2) : std::string("undefined"))
              << std::endl;
    print_groups(r);
    print_nuisances(r);
}

json experiment_json(const FitReport& r) {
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
    if (!f.made) return j;
    json groups = json::array();
    for (std::size_t grp = 0; grp < m.groups.size(); ++grp) {
        json constants = json::object();
        for (const auto& [name, c] : group_constants(r, static_cast<int>(grp)))
            constants[key_of(name)] = constant_json(*c);
        json curves = json::array();
        for (const ModelCurve& c : m.curves)
            if (c.group == static_cast<int>(grp)) curves.push_back(c.name);
        groups.push_back({{"name", m.groups[grp]}, {"curves", curves}, {"constants", constants}});
    }
    j["groups"] = groups;
    json shared = json::object();
    for (int p : {m.dead_time_parameter, m.factor_parameter})
        if (p >= 0) shared[m.parameters[p].name] = constant_json(f.constants[p]);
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
        if (m.s0_parameter[c] >= 0) {
            s0 = constant_json(f.constants[m.s0_parameter[c]]);
            s0["nominal"] = curve.s0;
            const std::optional<double> first = first_sample(r, c);
            s0["first_sample"] = first ? json(*first) : json(nullptr);
            s0["off_nominal"] = off_nominal(r, c);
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
    for (const std::vector<int>& set : f.covariance.not_determined) {
        json names = json::array();
        for (int p : set)
            names.push_back(parameter_label(m, p));
        not_determined.push_back(names);
    }
    j["not_determined"] = not_determined;
    j["residual_test"] = f.runs.made ? json{{"runs", f.runs.runs},
                                            {"expected_runs", f.runs.expected},
                                            {"z", f.runs.z},
                                            {"p_value", f.runs.p_value}}
                                     : json(nullptr);
    return j;
}

bool write_constants_table(const FitReport& r, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "level\tof\tconstant\tvalue\tstandard_error\tci95_low\tci95_high\testimate\n";
    const auto num = [](double v) { return number_text(v, "%.17g", NonFinite::R); };
    const auto row = [&](const std::string& level, const std::string& of, const std::string& name,
                         const ConstantResult& c) {
        out << level << '\t' << of << '\t' << name << '\t' << num(c.value) << '\t'
            << num(c.standard_error) << '\t' << num(c.low) << '\t' << num(c.high) << '\t'
            << estimate_name(c.estimate) << '\n';
    };
    if (r.has_experiment() && r.experiment_fit.made) {
        const Model& m = r.experiment_model;
        for (std::size_t grp = 0; grp < m.groups.size(); ++grp)
            for (const auto& [name, c] : group_constants(r, static_cast<int>(grp)))
                row("group", m.groups[grp], name, *c);
        for (int p : {m.dead_time_parameter, m.factor_parameter})
            if (p >= 0) row("shared", "", m.parameters[p].name, r.experiment_fit.constants[p]);
        for (std::size_t c = 0; c < m.curves.size(); ++c)
            for (int p : {m.s0_parameter[c], m.baseline_parameter[c]})
                if (p >= 0)
                    row("curve", m.curves[c].name, m.parameters[p].name,
                        r.experiment_fit.constants[p]);
    } else if (r.free_fit.made) {
        for (int j = 0; j < r.constant_count(); ++j)
            row("group", "", r.name(j), r.free(j));
    }
    out.close();
    return static_cast<bool>(out);
}

void warn_about_experiment(FitReport& r) {
    if (!r.has_experiment() || !r.experiment_fit.made) return;
    const Model& m = r.experiment_model;
    const ModelFit& f = r.experiment_fit;
    auto warn = [&r](const char* kind, const std::string& message) {
        r.warnings.emplace_back(r.parameter_file, 0, kind, message);
    };
    for (const std::vector<int>& set : f.covariance.not_determined) {
        std::string names;
        bool dead_time = false;
        for (std::size_t k = 0; k < set.size(); ++k) {
            names += (k == 0 ? "" : ", ") + parameter_label(m, set[k]);
            dead_time = dead_time || set[k] == m.dead_time_parameter;
        }
        warn("not_determined",
             "the experiment's fit cannot determine " + names + ": " +
                 (dead_time && m.options.fit_s0
                      ? "with each curve's S0 fitted, a dead time is no more than a lower S0 "
                        "(the curve from S0 after t0 is the curve from S(t0) at once), so the "
                        "data cannot tell them apart. It is held at its value; fit S0 or the "
                        "dead time, not both, or give the S0s"
                      : "the curves change alike with it and the others, so the data cannot "
                        "tell them apart. It is held at its value, with no standard error or "
                        "interval"));
    }
    if (m.dead_time_held)
        warn("not_determined",
             "the experiment's fit cannot determine t0: with each curve's S0 fitted, a dead time "
             "is no more than a lower S0 (the curve from S0 after t0 is the curve from S(t0) at "
             "once), so the data cannot tell them apart. It is held at 0, and each fitted S0 is "
             "the concentration at time 0 of the curve files; fit S0 or the dead time, not "
             "both, or give the S0s");
    for (std::size_t grp = 0; grp < m.groups.size(); ++grp)
        for (const auto& [name, c] : group_constants(r, static_cast<int>(grp)))
            if (c->estimate == Estimate::BELOW || c->estimate == Estimate::ABOVE)
                warn("bound", "the experiment's fit bounds " + name +
                                  (m.groups.size() > 1 ? " of " + m.groups[grp] : "") +
                                  " on one side only: " + estimate_text(*c) +
                                  " (95 %); it has a bound, not a value with a standard error");
    if (m.options.fit_s0) {
        int flagged = 0;
        std::string named;
        for (int c = 0; c < static_cast<int>(m.curves.size()); ++c) {
            const double off = off_nominal(r, c);
            if (!(std::fabs(off) > S0_OFF)) continue;
            if (++flagged <= FLAGGED_NAMED)
                named += (named.empty() ? "" : ", ") + m.curves[c].name + " (" +
                         (off > 0 ? "+" : "") + g(100.0 * off, 2) + " %)";
        }
        if (flagged > 0)
            warn("s0_off_nominal",
                 std::to_string(flagged) + " curves' fitted S0 lie more than " +
                     g(100.0 * S0_OFF, 2) + " % from their nominal values: " + named +
                     (flagged > FLAGGED_NAMED ? ", ..." : "") +
                     ". Check the pipetting and the stock's concentration of those wells" +
                     (m.options.dead_time
                          ? std::string()
                          : "; or, where the curves' time 0 is the first read and not the "
                            "mixing, the substrate used before it: each fitted S0 is the "
                            "concentration at time 0 of the curve files"));
    }
    if (f.runs.made && f.runs.p_value < RUNS_LEVEL)
        warn("residual_pattern",
             "the residuals of the experiment's fit run in long stretches of one sign (p = " +
                 g(f.runs.p_value, 2) +
                 "): even with what it fits besides the law, the law does not follow the curves");
}
