// The problem's curves as velkor-rates takes them: what the experiment says of each (its name,
// group, enzyme, what the detector read), then which points the command line leaves out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "experiment/experiment_description.h"
#include "initial_rates/point_selection.h"
#include "initial_rates/rate_curve.h"
#include "problem/measured_curves.h"

// Per curve: point 0 is left out where the import added it at S0 (no read), and so is a point
// with no number. The signal is blank + factor x (the concentration measured: the substrate,
// or n (S0 - value) for a product) where the experiment records a signal, else that
// concentration. [E] is converted to the curves' concentration unit where both units are
// known. `by`: the label column whose values are the groups. Throws formats::InputError
// naming a curve the description does not know, or a label a curve lacks.
std::vector<RateCurve> rate_curves(const std::vector<MeasuredCurve>& curves,
                                   const ExperimentDescription* experiment, const std::string& by);

struct PointChoices {
    std::optional<TimeWindow> window;
    std::optional<int> first;
    std::vector<CurveExclusion> exclusions;
    std::optional<double> max_signal;
};

// Leaves out what the choices name: the exclusions and the reads at or above the ceiling, then
// the points outside the window or beyond the first N of those left. Throws
// formats::InputError for an exclusion of a curve that is not there or a point beyond its
// last.
void choose_points(std::vector<RateCurve>& curves, const PointChoices& choices);
