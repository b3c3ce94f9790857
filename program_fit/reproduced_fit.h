// The fit program's fit of a problem, made again silently by its own engine: constant 0 fitted,
// the others held at the midpoints of their ranges, with its uncertainty, its refits at the
// ranges' ends, and its simulated values and curves. The engine's state is static: one such fit
// at a time, on one thread.
#pragma once

#include "problem/records.h"
#include "program_fit/program_fit_record.h"

ProgramFitRecord reproduce_fit(const ConstantSet& constants, PlotSet& plots);
