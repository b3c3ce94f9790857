/*
 * Builds the program table of rate laws. Each law's rate is a template struct, instantiated with
 * double for law_rate and with a dual number for its partial derivatives, and make_law stores both
 * instantiations as the Law's function pointers. every_law builds the table once, and law_with_id
 * searches it. law_domain_holds checks S0 and each constant against the rule of the constant's
 * role. rate_of_s_alone is read from the equation text, so each law's equation string must name
 * the same variables its template reads.
 */
#include "model/law.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "model/dual.h"

namespace {

// Each law's rate, written once: T is double for the value and Dual for its partial
// derivatives. k in the parameter file's order: k[0] Km, k[1] Vmax, then the law's own.

struct MichaelisMentenRate {
    // CONSTANTS is how many entries of k the rate reads; rate_jet makes exactly that many dual
    // variables.
    static constexpr int CONSTANTS = 2;
    template <class T>
    static T rate(const T* k, const T& s, const T& /*s0*/, double /*t*/) {
        // Negative where substrate is consumed; at S = Km it is -Vmax/2, and at S = 0 it is 0.
        return -k[1] * s / (k[0] + s);
    }
};

struct ProductDrivenRate {
    static constexpr int CONSTANTS = 3;
    template <class T>
    static T rate(const T* k, const T& s, const T& s0, double /*t*/) {
        // u is the decrease S0 - S. At t = 0, u = 0, so this rate starts at 0, unlike the other
        // laws.
        const T u = s0 - s;
        return -k[1] * u / (k[0] * (1.0 + s / k[2]) + u);
    }
};

struct ProductInhibitionRate {
    static constexpr int CONSTANTS = 3;
    template <class T>
    static T rate(const T* k, const T& s, const T& s0, double /*t*/) {
        // Kp = +infinity makes (S0 - S)/Kp zero and leaves Michaelis-Menten, hence limit_constant
        // 2 in the table.
        return -k[1] * s / (k[0] * (1.0 + (s0 - s) / k[2]) + s);
    }
};

struct EnzymeInactivationRate {
    static constexpr int CONSTANTS = 3;
    template <class T>
    static T rate(const T* k, const T& s, const T& /*s0*/, double t) {
        using std::exp;
        // t is a plain double, not a Jet, so no derivative by time is formed. kd = 0 gives exp(0)
        // = 1, Michaelis-Menten.
        return -k[1] * exp(-k[2] * t) * s / (k[0] + s);
    }
};

struct SubstrateInhibitionRate {
    static constexpr int CONSTANTS = 3;
    template <class T>
    static T rate(const T* k, const T& s, const T& /*s0*/, double /*t*/) {
        // Ksi = +infinity drops the S^2 term and leaves Michaelis-Menten.
        return -k[1] * s / (k[0] + s + s * s / k[2]);
    }
};

template <class L>
double rate_value(const double* k, double s, double s0, double t) {
    // `template` is required because rate is a member template of the dependent type L.
    return L::template rate<double>(k, s, s0, t);
}

// The variables of the differentiation: the constants, then S, then S0.
constexpr int JET_S = MAX_LAW_CONSTANTS;
// Jet slots are the constants from 0, then S and S0 after MAX_LAW_CONSTANTS. With 3 constants, k
// uses slots 0 to 2, S slot 4, S0 slot 5, and slot 3 stays 0.
constexpr int JET_S0 = MAX_LAW_CONSTANTS + 1;
using Jet = Dual<MAX_LAW_CONSTANTS + 2>;

template <class L>
RateJet rate_jet(const double* k, double s, double s0, double t) {
    static_assert(L::CONSTANTS <= MAX_LAW_CONSTANTS, "a law has at most MAX_LAW_CONSTANTS");
    // Each constant is seeded as a variable at its own index, so r.d[j] is the partial derivative
    // by k[j].
    Jet constants[L::CONSTANTS];
    for (int j = 0; j < L::CONSTANTS; ++j)
        constants[j] = Jet::variable(k[j], j);
    const Jet r =
        L::template rate<Jet>(constants, Jet::variable(s, JET_S), Jet::variable(s0, JET_S0), t);
    // d_k entries beyond L::CONSTANTS keep the zeros of RateJet's initializers.
    RateJet jet;
    jet.rate = r.v;
    jet.d_s = r.d[JET_S];
    jet.d_s0 = r.d[JET_S0];
    for (int j = 0; j < L::CONSTANTS; ++j)
        jet.d_k[j] = r.d[j];
    return jet;
}

// Whether `name` stands as a word of its own in `equation` ("t" in "exp(-kd * t)", not in
// "Kt" or "t0").
bool names(const std::string& equation, const std::string& name) {
    const auto word = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    // The search restarts at at + 1, so every occurrence is tried. "S0" in "(S0 - S)" counts,
    // since '(' and ' ' surround it; "S" inside "S0" does not, since '0' follows it.
    for (std::size_t at = equation.find(name); at != std::string::npos;
         at = equation.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !word(equation[at - 1])) &&
            (end == equation.size() || !word(equation[end])))
            return true;
    }
    return false;
}

template <class L>
Law make_law(std::string id, std::string name, std::string formula, std::string equation,
             std::vector<LawConstant> constants, LawForm form, int limit_constant) {
    Law law;
    law.id = std::move(id);
    law.name = std::move(name);
    law.formula = std::move(formula);
    law.equation = std::move(equation);
    law.constants = std::move(constants);
    law.form = form;
    law.limit_constant = limit_constant;
    // Michaelis-Menten and substrate inhibition name neither S0 nor t, so they get true.
    // Product-driven and product inhibition name S0, and enzyme inactivation names t.
    law.rate_of_s_alone = !names(law.equation, "S0") && !names(law.equation, "t");
    law.rate = rate_value<L>;
    law.rate_jet = rate_jet<L>;
    return law;
}

// The names, formulas, equations and meanings are those the fit programs print: they appear
// in outputs that must not change.
std::vector<Law> program_table() {
    // Shared by the laws whose Km and Vmax carry these meanings; product-driven and enzyme
    // inactivation write their own.
    const LawConstant km{"Km", ConstantRole::AFFINITY,
                         "the substrate concentration at half the maximal rate"};
    const LawConstant vmax{"Vmax", ConstantRole::MAXIMAL_RATE,
                           "the maximal rate, concentration per time unit"};
    std::vector<Law> laws;
    laws.push_back(make_law<MichaelisMentenRate>(
        "michaelis_menten_law", "Michaelis-Menten", "dS/dt = -Vmax S / (Km + S)",
        "-Vmax * S / (Km + S)", {km, vmax}, LawForm::MICHAELIS_MENTEN, -1));
    laws.push_back(make_law<ProductDrivenRate>(
        "product_driven_law", "product-driven",
        "dS/dt = -Vmax u / (Km (1 + S / K2) + u), u = S0 - S",
        "-Vmax * (S0 - S) / (Km * (1 + S / K2) + (S0 - S))",
        {{"Km", ConstantRole::AFFINITY, "the Michaelis constant of the decrease u = S0 - S"},
         vmax,
         {"K2", ConstantRole::DIVISOR, "the concentration that scales the substrate's hold on Km"}},
        LawForm::ODE, -1));
    laws.push_back(make_law<ProductInhibitionRate>(
        "product_inhibition_law", "competitive product inhibition",
        "dS/dt = -Vmax S / (Km (1 + (S0 - S) / Kp) + S)",
        "-Vmax * S / (Km * (1 + (S0 - S) / Kp) + S)",
        {km,
         vmax,
         {"Kp", ConstantRole::DIVISOR, "the product's inhibition constant, a concentration"}},
        LawForm::PRODUCT_INHIBITION, 2));
    laws.push_back(make_law<EnzymeInactivationRate>(
        "enzyme_inactivation_law", "Michaelis-Menten with loss of enzyme activity",
        "dS/dt = -Vmax exp(-kd t) S / (Km + S)", "-Vmax * exp(-kd * t) * S / (Km + S)",
        {km,
         {"Vmax", ConstantRole::MAXIMAL_RATE, "the maximal rate at time 0, concentration per time"},
         {"kd", ConstantRole::DECAY_RATE, "the first-order rate of the enzyme's loss of activity"}},
        LawForm::ENZYME_INACTIVATION, 2));
    laws.push_back(make_law<SubstrateInhibitionRate>(
        "substrate_inhibition_law", "substrate inhibition",
        "dS/dt = -Vmax S / (Km + S + S^2 / Ksi)", "-Vmax * S / (Km + S + S^2 / Ksi)",
        {km,
         vmax,
         {"Ksi", ConstantRole::DIVISOR, "the substrate's inhibition constant, a concentration"}},
        LawForm::SUBSTRATE_INHIBITION, 2));
    return laws;
}

// NaN fails every case: isfinite rejects it, and k > 0.0 is false for it.
bool constant_in_domain(ConstantRole role, double k) {
    switch (role) {
        case ConstantRole::AFFINITY:
        case ConstantRole::MAXIMAL_RATE:
            return std::isfinite(k) && k >= 0.0;
        case ConstantRole::DIVISOR:
            return k > 0.0;  // +infinity included: the law without the divisor's term
        case ConstantRole::DECAY_RATE:
            return std::isfinite(k);
        case ConstantRole::RATE_CONSTANT:
            return std::isfinite(k) && k >= 0.0;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

}  // namespace

const std::vector<Law>& every_law() {
    // Built once, on first use, and never changed: safe to read from any thread.
    static const std::vector<Law> laws = program_table();
    return laws;
}

// The returned pointer stays valid for the whole run, because the table is never changed.
const Law* law_with_id(const std::string& id) {
    for (const Law& law : every_law())
        if (law.id == id) return &law;
    return nullptr;
}

double law_rate(const Law& law, const double* k, double s, double s0, double t) {
    // A Law whose rate was left null gives NaN instead of a call through null.
    if (law.rate == nullptr) return std::numeric_limits<double>::quiet_NaN();
    return law.rate(k, s, s0, t);
}

// A NaN S0 fails, since every comparison with NaN is false. k must hold at least constants.size()
// values.
bool law_domain_holds(const Law& law, const double* k, double s0) {
    if (!(std::isfinite(s0) && s0 > 0.0)) return false;
    for (size_t j = 0; j < law.constants.size(); ++j)
        if (!constant_in_domain(law.constants[j].role, k[j])) return false;
    return true;
}
