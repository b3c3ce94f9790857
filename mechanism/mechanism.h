// A mechanism as written in a mechanism file (docs/09-mechanisms.md), as a value: its species,
// its constants, and how the species change, in one of two forms:
//
//   mass action       reactions  a A + b B <=> c C : kf kb,  rate v = kf A^a B^b - kb C^c,
//                     dX/dt = sum over the reactions of (X's coefficient right - left) v;
//   rate expressions  dX/dt = any expression of the species, the constants and t (muParser),
//                     with named helper rates (`rate v = ...`) evaluated first, in order; a
//                     species without an equation stays at its initial concentration.
//
// Each constant is fitted with one value for every curve, fitted with one value per group of
// curves, or held at the value written. Derived constants are expressions of the constants,
// reported with their own intervals: one may be fitted in place of a base constant, which is
// then solved for at each evaluation (mechanism/derived_constants.h). Each species starts from
// a curve's S0, its enzyme's concentration, a numeric column of the plate's layout, a number
// or a constant; a curve observes a linear combination of the species, blank + sum f_i X_i.
//
// Nothing here is tied to a thread: the expressions are kept as text and compiled by each
// evaluation into parsers of its own (mechanism/expressions.h).
#pragma once

#include <string>
#include <vector>

enum class MechanismForm { MASS_ACTION, RATE_EXPRESSIONS };

// How the fit treats a constant.
enum class ConstantScope {
    SHARED,     // fitted, one value for every curve
    PER_GROUP,  // fitted, one value per group of curves (the report's --by)
    HELD,       // held at the value written
};

struct MechanismConstant {
    std::string name;    // as written: "k-1"
    std::string symbol;  // in the expressions muParser compiles: "k_minus_1" (see expressions.h)
    double value = 0.0;  // the fit's start, or the value held
    ConstantScope scope = ConstantScope::SHARED;
    std::string meaning;  // the comment on its line, or what the reader says of it
    int line = 0;
};

// Where a species' concentration at time 0 comes from, curve by curve.
enum class InitialKind {
    NUMBER,    // the number written (0 for a species the file does not start)
    S0,        // the curve's S0 (fitted where S0 is)
    ENZYME,    // the curve's enzyme concentration (experiment.json), in the curves' unit
    COLUMN,    // a numeric column of the plate's layout, in the curves' unit
    CONSTANT,  // a constant of the mechanism (fitted or held)
};

struct InitialValue {
    InitialKind kind = InitialKind::NUMBER;
    double number = 0.0;  // NUMBER
    std::string column;   // COLUMN: the layout's header as written, or its name without unit
    int constant = -1;    // CONSTANT: its index
    int line = 0;
};

struct MechanismSpecies {
    std::string name;
    InitialValue initial;
};

struct ReactionSpecies {
    int species = -1;
    int coefficient = 1;  // its stoichiometric coefficient, also its order in the rate
};

struct Reaction {
    std::vector<ReactionSpecies> left, right;
    int forward = -1, backward = -1;  // constants; backward -1 for an irreversible reaction
    std::string text;                 // as written, for messages and reports
    int line = 0;
};

// `rate NAME = EXPRESSION` (a helper) or `dX/dt = EXPRESSION`, in muParser's syntax with the
// constants' symbols.
struct RateExpression {
    std::string name;  // the helper's name, or the species'
    int species = -1;  // dX/dt: the species; -1 for a helper
    std::string expression;
    std::string text;  // as written
    int line = 0;
};

struct DerivedConstant {
    std::string name;        // "Km", or the expression as written ("kcat/Km")
    std::string symbol;      // in the expressions of later derived constants
    std::string expression;  // in the constants' and earlier derived constants' symbols
    std::string text;        // as written
    int line = 0;
};

// signal = offset + sum factor[i] X_i, of the curves that measured `what`.
struct Observation {
    std::string what;  // "substrate", "product", or a species id of the data (EnzymeML)
    std::vector<double> factor;
    double offset = 0.0;
    std::string text;
    int line = 0;
};

struct Mechanism {
    std::string file;   // as named, for messages
    std::string title;  // `title` line, else the file's name
    MechanismForm form = MechanismForm::MASS_ACTION;
    std::vector<MechanismSpecies> species;
    std::vector<MechanismConstant> constants;
    std::vector<Reaction> reactions;    // MASS_ACTION
    std::vector<RateExpression> rates;  // RATE_EXPRESSIONS: helpers and equations, in order
    std::vector<DerivedConstant> derived;
    std::vector<Observation> observations;
    // The constants the fit moves, in the order of a law's constants: every constant not held,
    // in the order written.
    std::vector<int> fitted;
    // A derived constant fitted in place of a base constant, which is then solved for from it
    // (mechanism/derived_constants.h); -1 for none.
    int replacing = -1;  // the derived constant
    int replaced = -1;   // the constant it replaces in `fitted`

    int species_index(const std::string& name) const;   // -1 for none
    int constant_index(const std::string& name) const;  // by name as written; -1 for none
    const Observation* observation(const std::string& what) const;  // null for none
    // The constants an evaluation works with: every constant, fitted or held.
    int size() const { return static_cast<int>(constants.size()); }
};
