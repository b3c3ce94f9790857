// A problem as the fit program reads it, handed to the model engine: every curve with the
// points the fit program compares, and the constants' ranges.
#pragma once

#include <string>
#include <vector>

#include "experiment/measured_curves.h"
#include "problem/records.h"
#include "program_fit/evaluation.h"

// The curves of `plots`, named after `files` (the plot lines), which points are compared taken
// from an evaluation of the problem loaded in the workspace (any evaluation: they depend on
// the times and the data alone).
std::vector<MeasuredCurve> measured_curves(const PlotSet& plots,
                                           const std::vector<std::string>& files,
                                           const Evaluation& any);

// The same, the problem loaded into the workspace and evaluated once at the ranges' midpoints.
std::vector<MeasuredCurve> measured_curves(const ConstantSet& constants, PlotSet& plots,
                                           const std::vector<std::string>& files);

ConstantRanges constant_ranges(const ConstantSet& constants);
