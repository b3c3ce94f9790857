/*
 * Per-group results for a mechanism's derived constants, and units for its constants.
 * derived_results refits, for each derived constant, a model in which it stands in for a base
 * constant, starting from the optimum already found, so its profile interval comes from a fit of
 * its own. The derived constant already fitted in place (m.replacing) is copied from the main fit
 * instead. mechanism_constant_unit takes a rate constant's unit from the order of the reaction
 * side it drives.
 */
#include "analysis/mechanism_fit.h"

#include <stdexcept>

#include "model/mechanism_law.h"
#include "statistics/parallel.h"

namespace {

// "uM^-2/min" for a rate constant of order 3, "uM^-1/min" (order 2), "/min" (order 1).
std::string per_concentration(int order, const std::string& concentration,
                              const std::string& time) {
    // With no time unit there is no unit; a missing concentration unit matters for every order
    // except 1, which needs time alone.
    if (time.empty() || (order != 1 && concentration.empty())) return "";
    std::string unit;
    // Order 1 leaves the unit empty and gives "/min"; order 0 gives "uM/min".
    if (order == 2) unit = "/" + concentration;
    if (order > 2) unit = concentration + "^-" + std::to_string(order - 1);
    if (order == 0) unit = concentration;
    return unit + "/" + time;
}

int order_of(const std::vector<ReactionSpecies>& side) {
    int order = 0;
    for (const ReactionSpecies& s : side)
        order += s.coefficient;
    return order;
}

}  // namespace

std::vector<DerivedResult> derived_results(const Model& model, const ModelFit& fit,
                                           bool intervals, int threads) {
    std::vector<DerivedResult> results;
    // Empty where the law is not a mechanism, holds no mechanism, or the fit was not made.
    if (model.law.form != LawForm::MECHANISM || !model.law.mechanism || !fit.made) return results;
    const Mechanism& m = *model.law.mechanism;
    const int count = static_cast<int>(m.derived.size());
    results.resize(count);
    // Each derived constant's own fit of the same optimum, one at a time: the model's own
    // evaluations already spread its curves over the threads.
    for (int d = 0; d < count; ++d) {
        DerivedResult& r = results[d];
        r.name = m.derived[d].name;
        // Each group starts with a default ConstantResult, which stays where the refit is unmade
        // or throws.
        r.groups.assign(model.groups.size(), ConstantResult{});
        if (d == m.replacing) {
            // Fitted already, in place of the constant it replaces.
            for (std::size_t g = 0; g < model.groups.size(); ++g)
                for (std::size_t j = 0; j < model.law.constants.size(); ++j)
                    if (model.law.constants[j].name == r.name)
                        r.groups[g] = fit.constants[model.law_parameters[g][j]];
            continue;
        }
        try {
            DerivedModel dm = derived_model(model, d, fit.x);
            // The refit spreads its evaluations over as many threads as the main model.
            dm.model.evaluation_threads = model.evaluation_threads;
            // The refit starts from dm.x alone, with the main fit's fitted count and the intervals
            // as asked.
            const ModelFit fd = fit_model(dm.model, {{dm.x}, fit.fitted, intervals, threads});
            if (!fd.made) continue;
            for (std::size_t g = 0; g < model.groups.size(); ++g)
                r.groups[g] = fd.constants[dm.model.law_parameters[g][dm.constant]];
        } catch (const std::invalid_argument&) {
            // It depends on no fitted constant: a number, not a result of the fit.
        }
    }
    return results;
}

std::string mechanism_constant_unit(const Law& law, int j, const std::string& concentration,
                                    const std::string& time) {
    if (!law.mechanism) return "";
    const ConstantRole role = law.constants[j].role;
    if (role == ConstantRole::AFFINITY) return concentration;
    if (role == ConstantRole::MAXIMAL_RATE)
        return concentration.empty() || time.empty() ? "" : concentration + "/" + time;
    const Mechanism& m = *law.mechanism;
    // m.fitted maps the law's constant j to a mechanism rate constant; a forward constant takes
    // the left side's order, a backward one the right side's.
    const int k = m.fitted[j];
    for (const Reaction& r : m.reactions) {
        if (r.forward == k) return per_concentration(order_of(r.left), concentration, time);
        if (r.backward == k) return per_concentration(order_of(r.right), concentration, time);
    }
    // A rate constant of no reaction has no unit.
    return "";
}
