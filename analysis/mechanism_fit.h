// A mechanism fitted as the experiment's fit (velkor-report --mechanism) or as one of the
// comparison's models (velkor-compare --mechanism): its constants per group, each with its own
// profile interval or bound, and its derived constants (Km = (k-1 + kcat)/k1, say), each with
// a profile of its own, from the same model with the derived constant fitted in a base
// constant's place (model/mechanism_law.h).
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "statistics/model_fit.h"

// Of one derived constant: its name as written, and its result per group.
struct DerivedResult {
    std::string name;
    std::vector<ConstantResult> groups;
};

// Every derived constant of the mechanism of `model` at the fit's optimum, with intervals
// where asked; none where the model is not a mechanism's.
std::vector<DerivedResult> derived_results(const Model& model, const ModelFit& fit,
                                           bool intervals, int threads);

// The unit of a mechanism's constant j (in Law::constants' order): a rate expression's Km and
// Vmax by their roles, a mass-action rate constant by its reaction's order n,
// concentration^(1 - n) per time; "" where the file says nothing of it.
std::string mechanism_constant_unit(const Law& law, int j, const std::string& concentration,
                                    const std::string& time);
