// The choice of points every companion takes on its command line, one set of options for all:
//
//   --window T0,T1        the points with T0 <= t <= T1 (times as the curve files write them)
//   --first N             the first N points not left out otherwise
//   --exclude CURVE:LIST  the points LIST of CURVE (numbers from 0; ranges A-B; ';' between
//                         curves)
//   --max-signal X        the reads at or above X, the detector's ceiling
//
// (initial_rates/point_selection.h parses each value; analysis/rate_curves.h leaves the points
// out.)
#pragma once

#include <string>
#include <vector>

#include "analysis/rate_curves.h"
#include "options/strict_command_line.h"

// Registers the four options.
void add_point_options(StrictCommandLine& line);

// The choices given, or the first fault in one line ("" where none).
std::string read_point_options(const StrictCommandLine& line, PointChoices& choices);

// The usage text's lines for the four options.
const std::vector<std::string>& point_options_usage();

// Which points the choices leave out, as the companions that fit progress curves take them:
// each curve's compared points less those left out, and a line per curve naming what was left
// out and why ("A1.txt: points 12–40 outside the window (--window)"). Throws formats::InputError
// for an exclusion of a curve that is not there or a point beyond its last.
std::vector<std::string> apply_point_choices(std::vector<MeasuredCurve>& curves,
                                             const PointChoices& choices,
                                             const ExperimentDescription* experiment);

// Whether any choice was given.
bool chooses_points(const PointChoices& choices);
