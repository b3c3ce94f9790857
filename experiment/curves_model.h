// The model of a problem's curves for one law: each curve's compared points, at their times
// from point 0 (the start of the reaction: S = S0 there), with its initial concentration.
#pragma once

#include <vector>

#include "experiment/measured_curves.h"
#include "model/model.h"

Model curves_model(const Law& law, const std::vector<MeasuredCurve>& curves,
                   const ObservationOptions& options = {});

// A start of the law's constants for a fit: the ranges' midpoints where the law has as many
// constants as the ranges give; a further constant from `further` (its midpoint).
std::vector<double> law_start(const Law& law, const ConstantRanges& ranges,
                              const std::vector<double>& further = {});
