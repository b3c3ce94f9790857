/*
 * Puts the program law's constants into words for warnings: the name of one by index, or "constant
 * j" outside the range, a numbered list of them all, and a sentence on what holding one at 0 does,
 * chosen by the constant's role. Every name is read from the law that law_with_id returns for the
 * program's id.
 */
#include "checks/constant_names.h"

#include "model/law.h"
#include "problem/records.h"

namespace input_checks {

namespace {

// The program's law, by the id the program table gives it.
const Law& program_law() {
    return *law_with_id(VELKOR_LAW_ID);
}

}  // namespace

std::string constant_name(int j) {
    return j >= 0 && j < CONSTANTS ? program_law().constants[j].name
                                   : "constant " + std::to_string(j);
}

std::string constant_list() {
    std::string list;
    for (int j = 0; j < CONSTANTS; ++j) {
        // The separators give "0 = a, 1 = b and 2 = c" for three constants; a single constant gets
        // no separator at all.
        list += (j == 0               ? ""
                 : j + 1 == CONSTANTS ? " and "
                                      : ", ") +
                std::to_string(j) + " = " + constant_name(j);
    }
    return list;
}

std::string at_zero(int j) {
    const std::string name = constant_name(j);
    if (j == 0) {
        return name + " starts at 0 and stays there: the fit moves " + name +
               " in units of the midpoint of its range";
    }
    switch (program_law().constants[j].role) {
        case ConstantRole::MAXIMAL_RATE:
            return name +
                   " is held at 0 and nothing moves: every simulated curve stays at its initial "
                   "concentration, whatever " +
                   constant_name(0) + " is";
        case ConstantRole::DIVISOR:
            return name + " is held at 0, and the rate law divides by it";
        case ConstantRole::AFFINITY:
        case ConstantRole::DECAY_RATE:
            // Affinity and decay-rate constants get the plain sentence after the switch.
            break;
    }
    return name + " is held at 0";
}

}  // namespace input_checks
