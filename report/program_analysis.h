// The report's work that needs the fit program's own engine and records, built once per
// program: the problem as the fit program reads it, its fit (constant 0 fitted, the others
// held at their midpoints) made again silently with its uncertainty and its refits at the
// ranges' ends, its simulated values and curves. The model engine's fits of the same points
// run beside it on another thread (report/exact_analysis.h).
#pragma once

#include <string>
#include <vector>

#include "problem/records.h"
#include "report/fit_report.h"

// Fills every figure of the report, its curves and the warnings about the fit. The report's
// constant 0 is the one the fit program prints: that of the objective's last evaluation.
// `files` names each curve as its plot line does.
void analyse_fit(const ConstantSet& constants, PlotSet& plots,
                 const std::vector<std::string>& files, FitReport& report);

// The problem's curves and ranges alone, for a report of the free fit only.
void read_curves(const ConstantSet& constants, PlotSet& plots,
                 const std::vector<std::string>& files, FitReport& report);
