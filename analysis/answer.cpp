/*
 * Turns a model's fit into the Answer. make_answer gathers each group's law constants with their
 * units and, where the law has a maximal rate, the specificity. add_derived appends a mechanism's
 * derived constants. constant_values reads the law constants and specificity at another point x in
 * make_answer's order, and answer_text and answer_title format a constant for people.
 */
#include "analysis/answer.h"

#include <cctype>
#include <cmath>

#include "analysis/mechanism_fit.h"
#include "text/number_text.h"

namespace {

// Significant digits, five by default; a non-finite value is written as significant's UNDEFINED
// form.
std::string g(double v, int digits = 5) {
    return significant(v, digits, NonFinite::UNDEFINED);
}

// Lowercases the name and turns each '/' into '_': "kcat/Km" gives "kcat_km".
std::string key_of(std::string name) {
    for (char& c : name)
        c = c == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// "/min" after a concentration: "uM/min"; alone: "/min".
std::string per_time(const std::string& numerator, const std::string& time) {
    // Without a time unit the whole unit is empty, even with a concentration: "uM" with no time
    // gives "".
    if (time.empty()) return "";
    return numerator + "/" + time;
}

AnswerConstant answer_constant(const std::string& name, const std::string& unit,
                               const ConstantResult& result) {
    return {key_of(name), name, unit, result};
}

}  // namespace

const char* answer_fit_name(AnswerFit fit) {
    switch (fit) {
        case AnswerFit::EXPERIMENT:
            return "experiment";
        case AnswerFit::FREE:
            return "free";
        case AnswerFit::HELD:
            return "held";
    }
    return "";
}

// With "uM" and "min": an affinity or divisor gives "uM", a maximal rate "uM/min", kcat "/min",
// and a decay rate "/min".
std::string constant_unit(ConstantRole role, bool kcat, const ConstantUnits& u) {
    switch (role) {
        case ConstantRole::AFFINITY:
        case ConstantRole::DIVISOR:
            return u.concentration;
        case ConstantRole::MAXIMAL_RATE:
            if (kcat) return per_time("", u.time);
            return u.concentration.empty() ? "" : per_time(u.concentration, u.time);
        case ConstantRole::DECAY_RATE:
            return per_time("", u.time);
        case ConstantRole::RATE_CONSTANT:
            break;  // a mechanism's own: its unit follows from its reaction's order
    }
    return "";
}

// Held derived constants are left out, and only groups that both the answer and the derived result
// have are filled.
void add_derived(Answer& a, const std::vector<DerivedResult>& derived) {
    for (const DerivedResult& d : derived)
        for (std::size_t g = 0; g < a.groups.size() && g < d.groups.size(); ++g)
            if (d.groups[g].estimate != Estimate::HELD)
                a.groups[g].constants.push_back(answer_constant(d.name, "", d.groups[g]));
}

Answer make_answer(AnswerFit kind, const Model& m, const ModelFit& fit, const ConstantUnits& u) {
    Answer a;
    a.fit = kind;
    a.made = fit.made;
    a.starts_run = fit.starts_run;
    a.starts_at_best = fit.starts_at_best;
    // An unmade fit still reports its starts, but has no groups.
    if (!fit.made) return a;
    const bool kcat = m.options.kcat;
    for (std::size_t g = 0; g < m.groups.size(); ++g) {
        AnswerGroup group;
        // A single group stays unnamed, as the outputs expect.
        group.name = m.groups.size() > 1 ? m.groups[g] : "";
        int rate = -1;
        for (std::size_t j = 0; j < m.law_parameters[g].size(); ++j) {
            const int p = m.law_parameters[g][j];
            const ConstantRole role = m.law.constants[j].role;
            // rate keeps the last law constant with the maximal-rate role; the specificity is
            // named after it.
            if (role == ConstantRole::MAXIMAL_RATE) rate = static_cast<int>(j);
            const std::string unit =
                m.law.form == LawForm::MECHANISM
                    ? mechanism_constant_unit(m.law, static_cast<int>(j), u.concentration, u.time)
                    : constant_unit(role, kcat, u);
            group.constants.push_back(
                answer_constant(m.parameters[p].name, unit, fit.constants[p]));
        }
        const ConstantResult& specificity = fit.specificity[g];
        // The specificity's name is the rate constant's name over law constant 0's: "kcat" and
        // "Km" give "kcat/Km", keyed "kcat_km".
        if (rate >= 0 && specificity.estimate != Estimate::HELD) {
            // kcat/Km per concentration and time; Vmax/Km per time alone.
            const std::string unit =
                kcat ? (u.concentration.empty() ? "" : per_time("/" + u.concentration, u.time))
                     : per_time("", u.time);
            group.constants.push_back(answer_constant(
                m.parameters[m.law_parameters[g][rate]].name + "/" + m.law.constants[0].name, unit,
                specificity));
        }
        a.groups.push_back(std::move(group));
    }
    return a;
}

std::vector<double> constant_values(const Answer& a, const Model& m, const std::vector<double>& x) {
    std::vector<double> values;
    for (std::size_t g = 0; g < a.groups.size(); ++g) {
        const std::vector<AnswerConstant>& constants = a.groups[g].constants;
        const std::vector<int>& law =
            g < m.law_parameters.size() ? m.law_parameters[g] : std::vector<int>();
        // km takes the first affinity constant and rate the last maximal-rate one, both as
        // parameter indices into x.
        int km = -1, rate = -1;
        for (std::size_t j = 0; j < law.size(); ++j) {
            if (m.law.constants[j].role == ConstantRole::AFFINITY && km < 0) km = law[j];
            if (m.law.constants[j].role == ConstantRole::MAXIMAL_RATE) rate = law[j];
        }
        for (std::size_t k = 0; k < constants.size(); ++k) {
            double v = std::nan("");
            // Slots past the law's constants are NaN except the one right after them, which takes
            // the ratio for a law that is not a mechanism: Vmax 10 and Km 50 give 0.2.
            if (k < law.size())
                v = x[law[k]];
            else if (k == law.size() && km >= 0 && rate >= 0 && m.law.form != LawForm::MECHANISM)
                v = x[rate] / x[km];  // the specificity, as the fit takes it
            values.push_back(v);
        }
    }
    return values;
}

std::string answer_text(const AnswerConstant& c, bool interval) {
    const ConstantResult& r = c.result;
    const std::string unit = c.unit.empty() ? "" : " " + c.unit;
    switch (r.estimate) {
        case Estimate::BELOW:
            return c.name + " < " + g(r.high, 4) + unit + " (95 %)";
        case Estimate::ABOVE:
            return c.name + " > " + g(r.low, 4) + unit + " (95 %)";
        case Estimate::NOT_DETERMINED:
            return c.name + " not determined";
        case Estimate::HELD:
            return c.name + " " + g(r.value) + unit + " (held)";
        case Estimate::VALUE:
            break;
    }
    std::string text = c.name + " " + g(r.value);
    // The standard error is shown only where finite, with two significant digits.
    if (std::isfinite(r.standard_error)) text += " ± " + g(r.standard_error, 2);
    text += unit;
    // The interval is shown only where asked for and both ends are finite; a one-sided result is
    // written as a bound above instead.
    if (interval && std::isfinite(r.low) && std::isfinite(r.high))
        text += " (95 %: " + g(r.low, 4) + " .. " + g(r.high, 4) + ")";
    return text;
}

std::string answer_title(const Answer& a) {
    const std::string fit = a.fit == AnswerFit::EXPERIMENT ? "the experiment's fit"
                            : a.fit == AnswerFit::FREE     ? "free fit"
                                                           : "held fit";
    // An unmade fit or one with no groups is titled alike; several groups give only their count.
    if (!a.made || a.groups.empty()) return "no fit made";
    if (a.groups.size() > 1) return fit + ", " + std::to_string(a.groups.size()) + " groups";
    const std::vector<AnswerConstant>& constants = a.groups.front().constants;
    if (constants.empty()) return fit;
    std::string text = answer_text(constants.front(), false);
    // A bound's "(95 %)" takes the fit's name inside it: "Km < 0.054 mM (95 %, free fit)".
    const std::string level = " (95 %)";
    // A title ending in " (95 %)" takes the fit's name inside it: "Km < 0.054 mM (95 %)" becomes
    // "Km < 0.054 mM (95 %, free fit)". Any other gets it appended: "Km 53.4 ± 1.5 uM (free fit)".
    if (text.size() > level.size() &&
        text.compare(text.size() - level.size(), level.size(), level) == 0)
        return text.substr(0, text.size() - 1) + ", " + fit + ")";
    return text + " (" + fit + ")";
}
