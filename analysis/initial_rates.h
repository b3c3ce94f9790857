// Rough constants from the curves' first points, where a fit can start: each curve's initial
// rate v0 from a straight line through its first compared points, then per group Km and the
// maximal rate (Vmax, or kcat where each curve's [E] is known) from a straight line of S0 / v0
// against S0 (Hanes and Woolf's linearisation of v0 = Vmax S0 / (Km + S0)):
//
//   S0 / v0 = Km / Vmax + S0 / Vmax   =>   Vmax = 1 / slope,  Km = intercept / slope.
//
// These are starts, not answers: the line weights the points badly and the first points'
// slope falls short of v0 on curved curves.
#pragma once

#include <vector>

#include "model/model.h"

// A curve's initial rate, in concentration per time unit, > 0 where the substrate is consumed;
// NaN where its first points give none.
double initial_rate(const ModelCurve& curve);

// Per group of the model: the Michaelis constant and the maximal rate's parameter (Vmax, or
// kcat where the model fits kcat), and whether the curves gave them.
struct RateEstimate {
    bool made = false;
    double km = 0.0, rate = 0.0;
};
std::vector<RateEstimate> initial_rate_estimates(const Model& model);

// The maximal rate's parameter that best matches the group's initial rates for a given Km (a
// least-squares line through the origin of v0 against S0 / (Km + S0)); NaN where there is none.
double rate_for_km(const Model& model, int group, double km);
