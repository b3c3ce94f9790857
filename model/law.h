// A rate law as a value: what it is called, its formula, its constants with their roles and
// meanings, and which exact solution its curves have. One process can hold every law of the
// program table and fit each in turn; nothing here depends on the build.
//
//   dS/dt = -rate(S; S0, t, k),   S(0) = S0,
//
// with k the law's constants in the order of the parameter file: k[0] Km, k[1] Vmax, then
// the law's further constants.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct Mechanism;

// A law has at most this many constants (the fixed arrays of a curve's derivatives).
constexpr int MAX_LAW_CONSTANTS = 4;

// The part a constant plays, which decides what holding it at 0 or letting it grow does.
enum class ConstantRole {
    AFFINITY,       // a Michaelis constant: the concentration of half the maximal rate
    MAXIMAL_RATE,   // scales every rate: at 0 nothing moves
    DIVISOR,        // divides a concentration in the law: without bound it has no effect
    DECAY_RATE,     // a first-order rate per time unit: at 0 it has no effect
    RATE_CONSTANT,  // any other constant of a mechanism (a rate constant, Ki): >= 0, no limit
};

struct LawConstant {
    std::string name;     // as people write it: "Km", "Vmax"
    ConstantRole role;    // see above
    std::string meaning;  // one line for messages, lower case, no full stop
    // One value for every group of curves, not one per group: a mechanism's unmarked constants.
    bool shared = false;
};

// How a law's curves are computed, exactly in every case:
enum class LawForm {
    MICHAELIS_MENTEN,      // S = Km W((S0/Km) e^((S0 - Vmax t)/Km)), Lambert's W
    PRODUCT_INHIBITION,    // t(S) written out, solved for S per point
    SUBSTRATE_INHIBITION,  // t(S) written out, solved for S per point
    ENZYME_INACTIVATION,   // Michaelis-Menten at tau = (1 - e^(-kd t)) / kd
    ODE,                   // no integrated form: an error-controlled integrator
    MECHANISM,             // a mechanism file's species, by CVODES (mechanism/)
};

// The rate at one point with its partial derivatives by S, S0 and each constant (k in the
// law's order): what the integrator needs for a curve's sensitivities.
struct RateJet {
    double rate = 0.0;
    double d_s = 0.0;
    double d_s0 = 0.0;
    double d_k[MAX_LAW_CONSTANTS] = {};
};

// A law's rate, dS/dt, at S, S0 and t, and the same with its partial derivatives. Each law
// writes its rate once, as a template (model/law.cpp): the derivatives come from it by
// forward-mode differentiation, so a new law needs only its rate.
using LawRate = double (*)(const double* k, double s, double s0, double t);
using LawRateJet = RateJet (*)(const double* k, double s, double s0, double t);

struct Law {
    std::string id;        // the law's header name in the program table: "michaelis_menten_law"
    std::string name;      // "competitive product inhibition"
    std::string formula;   // "dS/dt = -Vmax S / (Km (1 + (S0 - S) / Kp) + S)"
    std::string equation;  // the right-hand side for other programs, in S, S0, t and the names
    std::vector<LawConstant> constants;
    LawForm form;
    // The constant the law tends to Michaelis-Menten without (a divisor growing without bound,
    // a decay rate at 0), -1 for none; and what it is then.
    int limit_constant = -1;
    // The rate is a function of S alone, not of S0 or t (read from `equation`): a curve from S0
    // delayed by t0 is then the curve from S(t0), so a dead time and S0 cannot be told apart.
    bool rate_of_s_alone = false;
    // The rate itself (law_rate) and with its partial derivatives (the integrator's).
    LawRate rate = nullptr;
    LawRateJet rate_jet = nullptr;
    // MECHANISM: the mechanism, its fitted constants being the law's constants in order
    // (model/mechanism_law.h).
    std::shared_ptr<const Mechanism> mechanism;
    // How far the curves' values may lie from the exact ones, relative to them: 0 where they
    // are exact to rounding, an integrator's error otherwise. The fit allows for it where it
    // tests convergence (statistics/levenberg_marquardt.h).
    double relative_error = 0.0;
};

// Every law of the program table, in its order.
const std::vector<Law>& every_law();
// The law of that id, or null.
const Law* law_with_id(const std::string& id);

// dS/dt at S (a negative number where the substrate is consumed); t from the start.
double law_rate(const Law& law, const double* k, double s, double s0, double t);

// Whether the constants and S0 lie in the law's domain, by the constants' roles: an affinity
// and a maximal rate finite and >= 0, a divisor > 0 (+infinity is the law without it), a decay
// rate finite (below 0 the activity rises), S0 finite and > 0.
bool law_domain_holds(const Law& law, const double* k, double s0);
