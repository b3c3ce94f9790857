/*
 * Turns a parsed mechanism into a Law the model engine fits like any built-in law, and carries
 * fitted results back to the mechanism's own constants. mechanism_law builds the id, the formula
 * text and one LawConstant per fitted constant in Mechanism::fitted order, and keeps the shared
 * mechanism in the law. group_constants and group_derived read one group's slice of a fit vector
 * through Model::law_parameters. derived_model rebuilds the model with a derived constant in place
 * of a base one and rewrites the optimum into the new layout.
 */
#include "model/mechanism_law.h"

#include <stdexcept>
#include <utility>

#include "mechanism/derived_constants.h"
#include "mechanism/mechanism_solution.h"

namespace {

// What a constant is, for messages: the comment on its line, or its place in the mechanism.
std::string meaning_of(const Mechanism& m, int k) {
    const MechanismConstant& c = m.constants[k];
    if (!c.meaning.empty()) return c.meaning;
    // The constant's own comment wins; otherwise the first reaction that names it as its forward
    // or backward constant describes it.
    for (const Reaction& r : m.reactions) {
        if (r.forward == k) return "the forward rate constant of " + r.text;
        if (r.backward == k) return "the backward rate constant of " + r.text;
    }
    return "a constant of the mechanism's rates";
}

ConstantRole role_of(const Mechanism& m, const std::string& name) {
    // Km and Vmax are special only among rate expressions; in a reaction mechanism a constant
    // named Km is still a plain rate constant.
    if (m.form != MechanismForm::RATE_EXPRESSIONS) return ConstantRole::RATE_CONSTANT;
    if (name == "Km") return ConstantRole::AFFINITY;
    if (name == "Vmax") return ConstantRole::MAXIMAL_RATE;
    return ConstantRole::RATE_CONSTANT;
}

std::string formula_of(const Mechanism& m) {
    std::string formula;
    auto add = [&formula](const std::string& part) {
        formula += (formula.empty() ? "" : "; ") + part;
    };
    // A reaction reads "text : kf kb", or "text : kf" where it has no backward constant (backward
    // < 0); rate expressions follow, and all parts are joined by "; ".
    for (const Reaction& r : m.reactions)
        add(r.text + " : " + m.constants[r.forward].name +
            (r.backward >= 0 ? " " + m.constants[r.backward].name : ""));
    for (const RateExpression& r : m.rates)
        add(r.text);
    return formula;
}

}  // namespace

Law mechanism_law(std::shared_ptr<const Mechanism> mechanism) {
    const Mechanism& m = *mechanism;
    Law law;
    law.id = "mechanism:" + m.file;  // one id per file, as the built-in laws have one each
    law.name = m.title;
    law.formula = formula_of(m);
    law.form = LawForm::MECHANISM;
    law.relative_error = MECHANISM_VALUE_ERROR;
    for (std::size_t j = 0; j < m.fitted.size(); ++j) {
        const int k = m.fitted[j];
        const MechanismConstant& c = m.constants[k];
        LawConstant constant{c.name, role_of(m, c.name), meaning_of(m, k)};
        // The replaced base constant's slot takes the derived constant's name and text, but keeps
        // the base constant's scope for `shared`.
        if (static_cast<int>(k) == m.replaced) {
            const DerivedConstant& d = m.derived[m.replacing];
            constant = {d.name, ConstantRole::RATE_CONSTANT, "derived: " + d.text};
        }
        constant.shared = c.scope == ConstantScope::SHARED;
        law.constants.push_back(constant);
    }
    law.mechanism = std::move(mechanism);
    return law;
}

std::vector<double> mechanism_start(const Law& law) {
    std::vector<double> start;
    if (!law.mechanism) return start;
    for (int k : law.mechanism->fitted)
        start.push_back(law.mechanism->constants[k].value);
    return start;
}

std::vector<double> group_constants(const Model& model, int group, const std::vector<double>& x) {
    std::vector<double> theta;
    // A shared constant has the same index in every group's row, so each group reads the same
    // value of x for it.
    for (int p : model.law_parameters[group])
        theta.push_back(x[p]);
    return theta;
}

std::vector<double> group_derived(const Model& model, int group, const std::vector<double>& x) {
    const Mechanism& m = *model.law.mechanism;
    return derived_values(m, constants_at(m, group_constants(model, group, x)).k);
}

DerivedModel derived_model(const Model& model, int derived, const std::vector<double>& x) {
    if (!model.law.mechanism) throw std::invalid_argument("the model is not of a mechanism");
    const Mechanism& m = *model.law.mechanism;
    // Only group 0's constants go into with_derived.
    const std::vector<double> k = constants_at(m, group_constants(model, 0, x)).k;
    auto replaced = std::make_shared<const Mechanism>(with_derived(m, derived, k));
    DerivedModel out;
    // Law constants follow Mechanism::fitted order, so the fitted position of the replaced
    // constant is also its index in law.constants.
    out.constant = fitted_position(*replaced, replaced->replaced);
    Model next = make_model(mechanism_law(replaced), model.curves, model.groups, model.options);
    // make_model leaves the prior and the held dead time at their defaults, so they are copied
    // here.
    next.prior = model.prior;
    next.dead_time_held = model.dead_time_held;
    // x is copied unchanged because the new layout matches the old one, with only one constant
    // renamed.
    out.x = x;
    for (std::size_t g = 0; g < model.groups.size(); ++g) {
        const int group = static_cast<int>(g);
        const std::vector<double> values = group_derived(model, group, x);
        // Each group's derived value, worked out from the old model at x, goes into the new
        // constant's slot; for a shared constant every group writes the same slot and the last
        // group's value stays.
        out.x[next.law_parameters[g][out.constant]] = values[derived];
    }
    out.model = std::move(next);
    return out;
}
