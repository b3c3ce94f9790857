// The report's doubts about a fit, in words.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "problem/measured_curves.h"

// Constant 0 held at 0 by the clamp or outside its starting range; curves that never move;
// a constant 0 the simulation does not depend on; the ends of the held fit's interval that are
// unbounded, undefined or not found; curves matched exactly; the free fit's constants that the
// data do not determine or bound on one side only; held constants at odds with the free fit;
// residuals that run in stretches of one sign, or all of one sign.
void warn_about_fit(Analysis& report);

// The free fit's doubts alone: its constants and its residuals.
void warn_about_free_fit_only(Analysis& report);

// A problem larger than the fit program reads (FIT_PROGRAM_PLOTS curves of
// FIT_PROGRAM_POINTS points): which curves it would fit, and that its constant 0 would differ.
// `plot_lines`: the plot lines of the parameter file. True when the problem is larger.
bool warn_beyond_fit_program(int plot_lines, const std::vector<MeasuredCurve>& curves,
                             Analysis& report);

// What a bound means for a constant of this role, and what to measure next; "" for none.
std::string bound_meaning(ConstantRole role, bool from_above);
