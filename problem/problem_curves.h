// A problem as the companions read it: the fit programs' parsing rules and messages, without
// their slots' limits, so that a screen's thousands of curves of any length are read whole.
// Its curves are handed on with their compared points (problem/compared_points.h), and the
// first curves can be copied into the fit programs' records for their engine. Built per
// program: the constant records hold CONSTANTS constants.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "problem/measured_curves.h"
#include "problem/parameter_file.h"
#include "problem/records.h"

// One curve file as read: a Plot whose points grow with the file.
struct ReadCurve {
    int32_t pointCount = 0;
    double initialConcentration = 0.0;
    std::vector<ExperimentPoint> point;  // pointCount points, a line that was no number as 0 0
};

struct ReadProblem {
    RunSettings settings{};
    ConstantSet constants{};
    std::vector<ReadCurve> curves;  // one per plot line, in their order
    ParameterFileReading reading;   // whether the file opened, and the plot lines' names
};

// Reads the parameter file and every curve file it names, silently, by the fit programs'
// rules: the same values read from the same words, the same lines on standard error about
// unreadable files, constants and substances. Only their limits are gone, and with them the
// lines about curves and points beyond the slots.
void read_problem(const std::string& parameter_file, ReadProblem& problem);

// Reads one curve file by the fit programs' rules into `curve`.
void read_curve_file(const std::string& file, ReadCurve& curve);

// The first PLOTS curves of the problem, each with its first POINTS points, in the fit
// programs' records (the size this library is built at), for their engine.
std::unique_ptr<PlotSet> plot_set(const ReadProblem& problem);

// The curves of `curves`, named after `files` (the plot lines).
std::vector<MeasuredCurve> measured_curves(const std::vector<ReadCurve>& curves,
                                           const std::vector<std::string>& files);

ConstantRanges constant_ranges(const ConstantSet& constants);
