/*
 * Turns a fitted answer into the ordered JSON that scripts read. answer_json writes the fit's
 * kind, whether it was made, the starts, the conversion line and the constants. Each constant goes
 * through constant_json, and constants_json adds the constant's unit and files it under its key.
 * With one group the constants sit at the top level; with more, the top-level object stays empty
 * and each group carries its own.
 */
#include "analysis/answer_json.h"

namespace {

using json = nlohmann::ordered_json;

json constants_json(const AnswerGroup& group) {
    json constants = json::object();
    for (const AnswerConstant& c : group.constants) {
        json one = constant_json(c.result);
        one["unit"] = c.unit;
        constants[c.key] = one;
    }
    return constants;
}

}  // namespace

json constant_json(const ConstantResult& c) {
    // The one-sided bound: a constant estimated below quotes its high end, one estimated above
    // quotes its low end, and any other estimate leaves null.
    json bound = nullptr;
    if (c.estimate == Estimate::BELOW) bound = c.high;
    if (c.estimate == Estimate::ABOVE) bound = c.low;
    json j = {{"value", c.value},
              {"standard_error", c.standard_error},
              {"ci95", json::array({c.low, c.high})},
              {"estimate", estimate_name(c.estimate)},
              {"bound", bound},
              {"interval", c.linear_interval ? "linear" : "profile"}};
    if (!c.includes.empty()) j["includes"] = c.includes;
    return j;
}

json answer_json(const Answer& a) {
    json j;
    j["fit"] = answer_fit_name(a.fit);
    j["made"] = a.made;
    j["starts"] = {{"run", a.starts_run}, {"reached_best", a.starts_at_best}};
    if (!a.conversion.empty()) j["conversion"] = a.conversion;
    const bool grouped = a.groups.size() > 1;
    // With no groups at all, "constants" is an empty object as well.
    j["constants"] = grouped || a.groups.empty() ? json::object() : constants_json(a.groups[0]);
    if (grouped) {
        json groups = json::array();
        for (const AnswerGroup& g : a.groups)
            groups.push_back({{"name", g.name}, {"constants", constants_json(g)}});
        j["groups"] = groups;
    }
    return j;
}
