/*
 * Reports the fit program's law in plain types: its name, formula and equation, each constant with
 * its role spelled as a string, and its rate at a point, evaluated from the parameter array k at a
 * given S, S0 and t.
 */
#include "tests/model/fit_program_law.h"

#include "simulation/rate_law.h"

namespace {

// Spells each enumerator exactly as its name, so it matches the law table's spelling; any value
// outside the switch gives "?".
std::string role_name(ConstantRole role) {
    switch (role) {
        case ConstantRole::AFFINITY:
            return "AFFINITY";
        case ConstantRole::MAXIMAL_RATE:
            return "MAXIMAL_RATE";
        case ConstantRole::DIVISOR:
            return "DIVISOR";
        case ConstantRole::DECAY_RATE:
            return "DECAY_RATE";
    }
    return "?";
}

}  // namespace

FitProgramLaw fit_program_law() {
    FitProgramLaw law{LAW_NAME, LAW_FORMULA, LAW_EQUATION, {}};
    for (const ConstantInfo& c : LAW_CONSTANTS)
        law.constants.push_back({c.name, role_name(c.role), c.meaning});
    return law;
}

// k is first turned into the law's constants, then set at time t, before the rate is taken at S
// and S0.
double fit_program_rate(const double* k, double s, double s0, double t) {
    const RateLawConstants constants = rate_law_constants(k);
    return rate_law(rate_law_at_time(constants, t), s, s0);
}
