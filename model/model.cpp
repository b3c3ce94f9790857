/*
 * Lays out the parameter vector of a Model and maps between it and the law, the curves and the
 * groups. make_model appends each curve's S0 and baseline, then each group's own law constants,
 * then the shared law constants, then t0 and the factor, and records where each curve and group
 * finds its entries. start_values, parameter_label, level and law_parameter all read that layout.
 * group_part rebuilds a one-group model and maps each of its parameters back to the full model's
 * index.
 */
#include "model/model.h"

#include <limits>
#include <utility>

namespace {

// A lower bound of -infinity stands for no bound at all.
constexpr double NO_BOUND = -std::numeric_limits<double>::infinity();

// Where a law's constant is defined: a Michaelis constant and a maximal rate from 0 (0 itself is
// the zero-order limit, or no reaction), a divisor above 0 (up to infinity, its limit law), a
// decay rate anywhere (below 0 the activity rises).
Parameter constant_parameter(const LawConstant& c, int j, int group, bool kcat) {
    Parameter p{ParameterKind::LAW, j, group, -1, c.name, NO_BOUND, false};
    // Only per-group constants are renamed: make_model passes false here for shared constants, so
    // a shared maximal rate keeps the law's name.
    if (kcat && c.role == ConstantRole::MAXIMAL_RATE) p.name = "kcat";
    switch (c.role) {
        case ConstantRole::AFFINITY:
        case ConstantRole::MAXIMAL_RATE:
        case ConstantRole::RATE_CONSTANT:
            p.lower = 0.0;
            break;
        case ConstantRole::DIVISOR:
            // A divisor must stay strictly above 0, so its bound is open; a decay rate keeps
            // NO_BOUND.
            p.lower = 0.0;
            p.lower_open = true;
            break;
        case ConstantRole::DECAY_RATE:
            break;
    }
    return p;
}

}  // namespace

Level Model::level(int parameter) const {
    switch (parameters[parameter].kind) {
        case ParameterKind::S0:
        case ParameterKind::BASELINE:
            return Level::CURVE;
        case ParameterKind::LAW:
            // A constant shared by every group is at the level of t0 and the factor.
            return parameters[parameter].group >= 0 ? Level::GROUP : Level::SHARED;
        default:
            return Level::SHARED;
    }
}

int Model::points() const {
    int n = 0;
    for (const ModelCurve& c : curves)
        n += static_cast<int>(c.t.size());
    return n;
}

Model make_model(const Law& law, std::vector<ModelCurve> curves, std::vector<std::string> groups,
                 const ObservationOptions& options) {
    Model m;
    m.law = law;
    m.curves = std::move(curves);
    // With no groups given there is still one group, so law_parameters always has a row 0.
    m.groups = groups.empty() ? std::vector<std::string>{""} : std::move(groups);
    m.options = options;
    // A mechanism's rates are written out: no constant of it is kcat or a ratio to Km.
    if (law.form == LawForm::MECHANISM) m.options.kcat = m.options.specificity = false;
    const int n_curves = static_cast<int>(m.curves.size());
    // Each group's curves listed once, so that a part is cut out in proportion to its curves,
    // not to the experiment's (a screen has a group per well).
    m.group_curves.assign(m.groups.size(), {});
    for (int c = 0; c < n_curves; ++c)
        if (m.curves[c].group >= 0 && m.curves[c].group < static_cast<int>(m.groups.size()))
            m.group_curves[m.curves[c].group].push_back(c);
    m.s0_parameter.assign(n_curves, -1);
    m.baseline_parameter.assign(n_curves, -1);
    auto add = [&m](Parameter p) {
        m.parameters.push_back(std::move(p));
        // Returns the new parameter's index in x.
        return m.size() - 1;
    };
    for (int c = 0; c < n_curves; ++c) {
        if (options.fit_s0)
            m.s0_parameter[c] = add({ParameterKind::S0, -1, -1, c, "S0", 0.0, true});
        if (options.baseline)
            m.baseline_parameter[c] =
                add({ParameterKind::BASELINE, -1, -1, c, "baseline", NO_BOUND, false});
    }
    const int n_laws = static_cast<int>(law.constants.size());
    for (int g = 0; g < static_cast<int>(m.groups.size()); ++g) {
        m.law_parameters.emplace_back();
        for (int j = 0; j < n_laws; ++j) {
            if (law.constants[j].shared) {
                // The -1 placeholder is overwritten below, once the shared constant has its index;
                // example: law {Km, Vmax} with Vmax shared, two groups and two fitted S0 gives S0
                // at 0 and 1, Km at 2 and 3, Vmax at 4, and law_parameters {{2,4},{3,4}}.
                m.law_parameters[g].push_back(-1);  // laid out with the shared constants
                continue;
            }
            Parameter p = constant_parameter(law.constants[j], j, g, m.options.kcat);
            if (m.options.specificity && law.constants[j].role == ConstantRole::MAXIMAL_RATE)
                p.name += "/" + law.constants[0].name;
            m.law_parameters[g].push_back(add(p));
        }
    }
    for (int j = 0; j < n_laws; ++j) {
        if (!law.constants[j].shared) continue;
        const int shared = add(constant_parameter(law.constants[j], j, -1, false));
        for (std::vector<int>& group : m.law_parameters)
            group[j] = shared;
    }
    if (options.dead_time)
        m.dead_time_parameter = add({ParameterKind::DEAD_TIME, -1, -1, -1, "t0", 0.0, false});
    if (options.fit_factor)
        m.factor_parameter = add({ParameterKind::FACTOR, -1, -1, -1, "factor", 0.0, true});
    return m;
}

std::vector<double> start_values(const Model& model, const std::vector<double>& law_constants) {
    std::vector<double> x(model.size(), 0.0);
    for (const std::vector<int>& group : model.law_parameters)
        for (std::size_t j = 0; j < group.size() && j < law_constants.size(); ++j)
            x[group[j]] = law_constants[j];
    for (std::size_t c = 0; c < model.curves.size(); ++c)
        if (model.s0_parameter[c] >= 0) x[model.s0_parameter[c]] = model.curves[c].s0;
    if (model.factor_parameter >= 0) x[model.factor_parameter] = 1.0;
    return x;
}

std::string parameter_label(const Model& model, int parameter) {
    const Parameter& p = model.parameters[parameter];
    if (p.curve >= 0) return p.name + " (" + model.curves[p.curve].name + ")";
    // Group names appear only when there are several groups, and shared parameters (group -1)
    // never show one.
    if (p.group >= 0 && model.groups.size() > 1) return p.name + " (" + model.groups[p.group] + ")";
    return p.name;
}

ModelPart group_part(const Model& m, int group) {
    ModelPart part;
    std::vector<ModelCurve> curves;
    std::vector<int> curve_of;
    for (int c : m.group_curves[group]) {
        curves.push_back(m.curves[c]);
        // The part has a single group, so each copied curve moves to group 0; its k-th curve is
        // the full model's curve_of[k].
        curves.back().group = 0;
        curve_of.push_back(c);
    }
    part.model = make_model(m.law, std::move(curves), {m.groups[group]}, m.options);
    const Model& p = part.model;
    part.original.assign(p.size(), -1);
    for (std::size_t k = 0; k < curve_of.size(); ++k) {
        if (p.s0_parameter[k] >= 0) part.original[p.s0_parameter[k]] = m.s0_parameter[curve_of[k]];
        if (p.baseline_parameter[k] >= 0)
            part.original[p.baseline_parameter[k]] = m.baseline_parameter[curve_of[k]];
    }
    for (std::size_t j = 0; j < p.law_parameters[0].size(); ++j)
        part.original[p.law_parameters[0][j]] = m.law_parameters[group][j];
    if (p.dead_time_parameter >= 0) part.original[p.dead_time_parameter] = m.dead_time_parameter;
    if (p.factor_parameter >= 0) part.original[p.factor_parameter] = m.factor_parameter;
    return part;
}

int law_parameter(const Model& m, int group, ConstantRole role) {
    for (std::size_t j = 0; j < m.law.constants.size(); ++j)
        if (m.law.constants[j].role == role) return m.law_parameters[group][j];
    return -1;
}
