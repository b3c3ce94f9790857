/*
 * Turns a rate law into an ordered JSON object. role_name maps each constant's role to a fixed
 * lowercase word, and law_json writes the program, name, formula and equation, then the constants
 * as an array of name, role and meaning, keys in that order.
 */
#include "report/law_json.h"

namespace {

const char* role_name(ConstantRole role) {
    switch (role) {
        case ConstantRole::AFFINITY:
            return "affinity";
        case ConstantRole::MAXIMAL_RATE:
            return "maximal_rate";
        case ConstantRole::DIVISOR:
            return "divisor";
        case ConstantRole::DECAY_RATE:
            return "decay_rate";
        case ConstantRole::RATE_CONSTANT:
            return "rate_constant";
    }
    // A role value outside the switch's cases gives an empty word rather than falling off the end.
    return "";
}

}  // namespace

nlohmann::ordered_json law_json(const std::string& program, const Law& law) {
    nlohmann::ordered_json constants = nlohmann::ordered_json::array();
    for (const LawConstant& c : law.constants)
        constants.push_back(
            {{"name", c.name}, {"role", role_name(c.role)}, {"meaning", c.meaning}});
    return {{"program", program},
            {"law", law.name},
            {"formula", law.formula},
            {"equation", law.equation},
            {"constants", constants}};
}
