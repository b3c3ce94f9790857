// The answer of an analysis: the fit the user asked for, constant by constant, each in one of
// three forms with its unit:
//
//   a value      value +- standard error, with its profile interval (the standard error only
//                where the interval agrees with it: statistics/model_fit.h);
//   a bound      Km > X (95 %), or Km < X: the data bound it on one side only;
//   not determined.
//
// Per group: the law's constants (Km, Vmax or kcat, a third), and the specificity (kcat/Km, or
// Vmax/Km) with its own profile. Every output takes its figures from here.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "statistics/model_fit.h"

enum class AnswerFit {
    EXPERIMENT,  // the experiment as it was run (kcat, products, nuisances, groups)
    FREE,        // every constant of the law fitted
    HELD,        // constant 0 alone: too few points for the others
};

// "experiment", "free", "held".
const char* answer_fit_name(AnswerFit fit);

struct AnswerConstant {
    std::string key;   // "km", "vmax", "kcat", "kcat_km": the JSON's keys
    std::string name;  // "Km", "kcat/Km": as people write it
    std::string unit;  // "uM", "/min", "/uM/min"; empty where no units are known
    ConstantResult result;
};

struct AnswerGroup {
    std::string name;  // the group's label; empty without groups
    std::vector<AnswerConstant> constants;
};

struct Answer {
    AnswerFit fit = AnswerFit::FREE;
    bool made = false;                // false where no fit could be made (too few points)
    std::vector<AnswerGroup> groups;  // one, unnamed, without groups
    int starts_run = 0, starts_at_best = 0;
    // What the intervals include of the conversion of signals to concentrations (a
    // calibration, a blank), or that it is taken as exact; empty where there was none
    // (analysis/conversion_uncertainty.h).
    std::string conversion;
};

// The units of the constants: a concentration, a time.
struct ConstantUnits {
    std::string concentration, time;
};

// The unit of a law constant of this role ("uM", "uM/min", "/min"), kcat's where `kcat`;
// empty where a unit is missing.
std::string constant_unit(ConstantRole role, bool kcat, const ConstantUnits& units);

// The answer of `fit` on `model`: its groups' law constants and specificities.
Answer make_answer(AnswerFit kind, const Model& model, const ModelFit& fit,
                   const ConstantUnits& units);

// The answer's constants at x of `model`, in the answer's order, group by group: the law's
// constants, then the specificity where the answer has it; NaN for the others (a mechanism's
// derived constants).
std::vector<double> constant_values(const Answer& answer, const Model& model,
                                    const std::vector<double>& x);

// A mechanism's derived constants, each group's, after its fitted ones (their units unknown).
struct DerivedResult;
void add_derived(Answer& answer, const std::vector<DerivedResult>& derived);

// "Km 53.4 ± 1.5 uM (95 %: 50.4 .. 56.4)", "Km > 1413 uM (95 %)", "Km not determined"; the
// interval of a value only where `interval`.
std::string answer_text(const AnswerConstant& c, bool interval = true);

// The answer in a line, for a picture's title: the first constant of an answer without groups,
// "Km 53.4 ± 1.5 uM (free fit)", or the groups' count.
std::string answer_title(const Answer& answer);
