// The parameter file, centred on a free fit of Km and Vmax:
//
//   const 0  Km - w   Km    Km + w      the fit starts at the midpoint, Km
//   const 1  Vmax - v Vmax  Vmax + v    held at the midpoint, Vmax
//
// with w, v twice the standard error, at most half the value (half the value when the
// standard error is unknown), so that both ranges stay above 0. velkor reads no comments:
// every word of a '#' line that is one of its keywords would still count, so the comment
// lines hold none and the source's name is written as one quoted word.
#pragma once

#include <string>

#include "import/free_fit.h"
#include "import/problem.h"

namespace velkor_import {

struct Range {
    double low, value, high;
};
Range centred_range(double value, double standard_error);

// The ranges written, never of no width: Km's from its bound where the data give only one
// (0 .. bound for Km < bound, bound .. 3 bound for Km > bound), else centred; where the value is
// 0 (no standard error to centre by), from 0 to the largest S0 (Km) or to the fastest fall
// between a curve's first two points (Vmax).
Range km_range(const FreeFit& fit, const Problem& problem);
Range vmax_range(const FreeFit& fit, const Problem& problem);

// `source`: the (first) source's name; `more_sources`: how many others were read with it.
std::string parameter_file_text(const Problem& problem, const FreeFit& fit,
                                const std::string& source, int more_sources = 0);

}  // namespace velkor_import
