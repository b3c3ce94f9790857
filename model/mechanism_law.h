// A mechanism (mechanism/) as a law of the model engine, so that a model of it is fitted,
// profiled and compared exactly as a built-in law is:
//
//   Law::id, name   "mechanism:FILE" (the file as named), the file's title;
//   Law::form       LawForm::MECHANISM, Law::mechanism the mechanism;
//   Law::constants  the mechanism's fitted constants in the order written: a rate expression's
//                   Km an AFFINITY and its Vmax a MAXIMAL_RATE (the fit's limits and starts
//                   know them), every other a RATE_CONSTANT (>= 0, no limit); an unmarked
//                   constant `shared` (one for every group), one marked `per group` not.
//
// A derived constant gets its own profile interval from the same model with the derived
// constant fitted in place of a base constant (mechanism/derived_constants.h): derived_model.
#pragma once

#include <memory>
#include <vector>

#include "mechanism/mechanism.h"
#include "model/law.h"
#include "model/model.h"

Law mechanism_law(std::shared_ptr<const Mechanism> mechanism);

// The fit's start of the law's constants: the values the file writes.
std::vector<double> mechanism_start(const Law& law);

// The model with derived constant `derived` fitted in place of a base constant, and the fit's
// optimum x carried over to it: the same curves, the same optimum, one constant renamed.
struct DerivedModel {
    Model model;
    std::vector<double> x;  // the optimum in the new model's constants: D where k_r was
    int constant = -1;      // the law's constant that is D now (index in law.constants)
};

// Throws std::invalid_argument where the derived constant depends on no fitted constant (or
// the model is not of a mechanism).
DerivedModel derived_model(const Model& model, int derived, const std::vector<double>& x);

// The mechanism's fitted constants of one group at x (Mechanism::fitted order), and every
// constant then, derived ones worked out: what a report prints of a mechanism's group.
std::vector<double> group_constants(const Model& model, int group, const std::vector<double>& x);
std::vector<double> group_derived(const Model& model, int group, const std::vector<double>& x);
