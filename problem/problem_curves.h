// A problem read by the fit program's own readers, silently, and handed on as the companions
// take it: its curves with their compared points (problem/compared_points.h) and the constants'
// ranges. Built per program: the readers' records hold CONSTANTS constants.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "problem/measured_curves.h"
#include "problem/parameter_file.h"
#include "problem/records.h"

struct ReadProblem {
    RunSettings settings;
    ConstantSet constants;
    std::unique_ptr<PlotSet> plots;
    ParameterFileReading reading;  // whether the file opened, and the plot lines' names
};

// Reads the parameter file and its curve files with the fit program's own readers, their
// echo switched off; their diagnostics still go to standard error.
void read_problem(const std::string& parameter_file, ReadProblem& problem);

// The curves of `plots`, named after `files` (the plot lines).
std::vector<MeasuredCurve> measured_curves(const PlotSet& plots,
                                           const std::vector<std::string>& files);

ConstantRanges constant_ranges(const ConstantSet& constants);
