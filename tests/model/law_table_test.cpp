// The model engine's law table against the fit program of this build: the same name, formula,
// equation and constants (these strings appear in outputs that must not change), the same
// rate, and the rate's partial derivatives against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/law.h"
#include "tests/model/fit_program_law.h"

#if !defined(MODEL_LAW_ID) || !defined(MODEL_TABLE_LAWS)
#error "MODEL_LAW_ID (this program's law) and MODEL_TABLE_LAWS (the table's) must be defined"
#endif

namespace {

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
        case ConstantRole::RATE_CONSTANT:
            return "RATE_CONSTANT";  // a mechanism's; no law of the table has one
    }
    return "?";
}

const Law& this_law() {
    const Law* law = law_with_id(MODEL_LAW_ID);
    if (law == nullptr) throw std::runtime_error("no law " MODEL_LAW_ID " in the table");
    return *law;
}

// Points of (k, S, S0, t): a rate that moves in every variable, S on both sides of Km.
struct RatePoint {
    double k[MAX_LAW_CONSTANTS];
    double s, s0, t;
};
const RatePoint POINTS[] = {
    {{0.8, 1.3, 0.4}, 0.7, 2.0, 3.0},
    {{5.0, 0.02, 30.0}, 40.0, 50.0, 100.0},
    {{0.01, 7.0, 0.05}, 0.003, 0.009, 0.25},
};

TEST(LawTable, SaysWhatTheFitProgramSays) {
    std::string ids;
    for (const Law& law : every_law())
        ids += (ids.empty() ? "" : " ") + law.id;
    EXPECT_EQ(ids, MODEL_TABLE_LAWS) << "the laws in the order of the program table";
    const Law& law = this_law();
    const FitProgramLaw program = fit_program_law();
    EXPECT_EQ(law.name, program.name);
    EXPECT_EQ(law.formula, program.formula);
    EXPECT_EQ(law.equation, program.equation);
    ASSERT_EQ(law.constants.size(), program.constants.size());
    for (size_t j = 0; j < law.constants.size(); ++j) {
        EXPECT_EQ(law.constants[j].name, program.constants[j].name);
        EXPECT_EQ(role_name(law.constants[j].role), program.constants[j].role);
        EXPECT_EQ(law.constants[j].meaning, program.constants[j].meaning);
    }
    // Without its limit constant the law is Michaelis-Menten: a divisor or a decay rate.
    if (law.limit_constant >= 0) {
        const ConstantRole role = law.constants[law.limit_constant].role;
        EXPECT_TRUE(role == ConstantRole::DIVISOR || role == ConstantRole::DECAY_RATE);
    }
}

TEST(LawTable, TheRateIsTheFitProgramsAndItsDerivativesAreItsOwn) {
    const Law& law = this_law();
    const int constants = static_cast<int>(law.constants.size());
    for (const RatePoint& p : POINTS) {
        const double rate = law_rate(law, p.k, p.s, p.s0, p.t);
        // The fit programs multiply by 1/Kp where the table divides: a few units of rounding.
        EXPECT_NEAR(rate, fit_program_rate(p.k, p.s, p.s0, p.t), 1e-15 * std::fabs(rate));
        const RateJet jet = law.rate_jet(p.k, p.s, p.s0, p.t);
        EXPECT_EQ(jet.rate, rate);
        // Each partial derivative against a central difference of the rate itself.
        const auto difference = [&](int variable) {
            double k[MAX_LAW_CONSTANTS] = {p.k[0], p.k[1], p.k[2], p.k[3]};
            double s = p.s, s0 = p.s0;
            double& x = variable < constants ? k[variable] : variable == constants ? s : s0;
            const double x0 = x, h = 1e-6 * x0;
            x = x0 + h;
            const double up = law_rate(law, k, s, s0, p.t);
            x = x0 - h;
            const double down = law_rate(law, k, s, s0, p.t);
            return (up - down) / (2.0 * h);
        };
        const double scale = std::fabs(rate) + 1e-300;
        for (int j = 0; j < constants; ++j)
            EXPECT_NEAR(jet.d_k[j] * p.k[j], difference(j) * p.k[j], 1e-8 * scale)
                << law.constants[j].name;
        EXPECT_NEAR(jet.d_s * p.s, difference(constants) * p.s, 1e-8 * scale) << "S";
        EXPECT_NEAR(jet.d_s0 * p.s0, difference(constants + 1) * p.s0, 1e-8 * scale) << "S0";
    }
}

}  // namespace
