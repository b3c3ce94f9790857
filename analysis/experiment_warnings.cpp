/*
 * Adds warnings about the experiment's fit to the analysis's list, each recorded against its
 * parameter file. It covers sets of parameters the covariance cannot separate, a held dead time,
 * constants or specificities bounded on one side only, negative decay rates, fitted S0s far from
 * nominal, and residual runs. It does nothing when there is no experiment or its fit was not made.
 * off_nominal supplies the S0 shares that the S0 check compares with S0_OFF.
 */
#include "analysis/experiment_warnings.h"

#include <cmath>
#include <utility>

#include "text/number_text.h"

namespace {

// Below this p the residuals' signs are taken to run in stretches.
constexpr double RUNS_LEVEL = 0.05;
// Curves whose S0 the warning names when it is flagged.
constexpr int FLAGGED_NAMED = 5;

std::string g(double v, int digits = 5) {
    return significant(v, digits, NonFinite::UNDEFINED);
}

// "< 1.99", "> 540".
std::string bound_text(const ConstantResult& c) {
    // Only BELOW and ABOVE estimates reach this. BELOW shows the interval's upper end and the
    // other shows its lower end, each to four digits.
    return c.estimate == Estimate::BELOW ? "< " + g(c.high, 4) : "> " + g(c.low, 4);
}

// The law's constants of a group and its specificity, each with its name.
std::vector<std::pair<std::string, const ConstantResult*>> group_constants(const Analysis& r,
                                                                           int group) {
    const Model& m = r.experiment_model;
    std::vector<std::pair<std::string, const ConstantResult*>> all;
    for (int p : m.law_parameters[group])
        all.emplace_back(m.parameters[p].name, &r.experiment_fit.constants[p]);
    // The specificity joins the group's constants only when it is not held. Its name is kcat or
    // Vmax, depending on the kcat option, over constant 0's name.
    if (r.experiment_fit.specificity[group].estimate != Estimate::HELD)
        all.emplace_back(std::string(m.options.kcat ? "kcat" : "Vmax") + "/" + r.name(0),
                         &r.experiment_fit.specificity[group]);
    return all;
}

}  // namespace

double off_nominal(const Analysis& r, int curve) {
    const int p = r.experiment_model.s0_parameter[curve];
    const double nominal = r.experiment_model.curves[curve].s0;
    // A negative index means the curve's S0 is not fitted, which gives NaN. For example, a fitted
    // 10.6 against a nominal 10 gives 0.06.
    return p < 0 ? std::nan("") : r.experiment_fit.constants[p].value / nominal - 1.0;
}

void warn_about_experiment(Analysis& r) {
    if (!r.has_experiment() || !r.experiment_fit.made) return;
    const Model& m = r.experiment_model;
    const ModelFit& f = r.experiment_fit;
    // Every warning goes through this lambda, so each carries the parameter file and 0 beside its
    // kind and message.
    auto warn = [&r](const char* kind, const std::string& message) {
        r.warnings.emplace_back(r.parameter_file, 0, kind, message);
    };
    // Each inseparable set gives one warning naming all its members. The dead-time explanation is
    // used only when the set holds the dead-time parameter and S0 is fitted.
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
    // This check is separate from the sets above, so it can add a second not_determined warning.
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
                                  " on one side only: " + bound_text(*c) +
                                  " (95 %); it has a bound, not a value with a standard error");
    // A decay rate below 0 in a group: the activity rises during the run.
    for (std::size_t grp = 0; grp < m.groups.size(); ++grp)
        for (std::size_t j = 0; j < m.law_parameters[grp].size(); ++j) {
            const ConstantResult& c = f.constants[m.law_parameters[grp][j]];
            // The role is read from law.constants at index j, so each group's law_parameters must
            // follow the law's order. The negated comparison also skips a NaN value.
            if (m.law.constants[j].role != ConstantRole::DECAY_RATE || !(c.value < 0.0)) continue;
            // A rise counts as clear only for a real value whose whole 95 % interval lies below 0.
            const bool clear = c.estimate == Estimate::VALUE && c.high < 0.0;
            warn("rising_activity",
                 "the experiment's fit gives " + m.law.constants[j].name +
                     (m.groups.size() > 1 ? " of " + m.groups[grp] : "") + " " + g(c.value, 4) +
                     ": below 0 the enzyme's activity rises during the run, a lag or an "
                     "activation, not a loss. " +
                     (clear ? "Its 95 % interval lies below 0: look for a lag before quoting "
                              "any constant of this law"
                            : "Its 95 % interval reaches 0, so a rise is not shown"));
        }
    if (m.options.fit_s0) {
        int flagged = 0;
        std::string named;
        for (int c = 0; c < static_cast<int>(m.curves.size()); ++c) {
            const double off = off_nominal(r, c);
            // A NaN share fails this test and is skipped. Every curve past S0_OFF is counted, but
            // only the first FLAGGED_NAMED are named; a share of 0.06, for example, is named as +6
            // %.
            if (!(std::fabs(off) > S0_OFF)) continue;
            if (++flagged <= FLAGGED_NAMED)
                named += (named.empty() ? "" : ", ") + m.curves[c].name + " (" +
                         (off > 0 ? "+" : "") + g(100.0 * off, 2) + " %)";
        }
        // The hint about substrate used before the first read is added only when no dead time is
        // modelled.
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
    // A runs test that was not made raises no warning here.
    if (f.runs.made && f.runs.p_value < RUNS_LEVEL)
        warn("residual_pattern",
             "the residuals of the experiment's fit run in long stretches of one sign (p = " +
                 g(f.runs.p_value, 2) +
                 "): even with what it fits besides the law, the law does not follow the curves");
}
