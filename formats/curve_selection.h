// Which of a dataset's curves go on to the fit, each one left out with its reason:
//
//   --wells LIST    only the curves it names (wells, blocks of wells, column names; each item
//                   must name one); --exclude LIST leaves out those it names
//   empty           a curve without one value (every cell empty): "an empty well"
//   blank           a curve named as a blank ("Blank1 (B01)", a Gen5 Well ID "BLK"); a
//                   nominal S0 of 0 is a blank too, said by the problem builder
//   flat            four points or more whose straight-line fit has a slope within
//                   FLAT_SLOPE_SIGMAS standard errors of 0: no change beyond the noise
//
// Of the columns a table names, several species in COPASI's [X] notation are species, not
// curves of one substrate: refused unless --wells chooses among them.
#pragma once

#include <string>

#include "formats/dataset.h"
#include "formats/plate_wells.h"

namespace formats {

constexpr double FLAT_SLOPE_SIGMAS = 3.0;
constexpr std::size_t FLAT_MIN_POINTS = 4;

struct CurveChoice {
    std::vector<WellItem> wells, exclude;
    std::string wells_text, exclude_text;  // as given, for the notes
};

CurveChoice parse_curve_choice(const std::string& wells, const std::string& exclude);
// Whether --wells names the curve.
bool chosen_by_wells(const CurveChoice& choice, const SourceCurve& curve);
// How many curves each item of --wells and --exclude named, over several sources.
struct ChoiceUse {
    std::vector<int> wells, exclude;
};
// Throws InputError when an item of --wells or --exclude names no curve; with `use`, counts
// instead, for require_choice_used once every source is read.
void select_curves(Dataset& set, const CurveChoice& choice, ChoiceUse* use = nullptr);
void require_choice_used(const CurveChoice& choice, const ChoiceUse& use,
                         const std::string& sources);

// The slope of a straight line through the points and its standard error (NaN with fewer than
// three points): for the flat test.
struct SlopeFit {
    double slope, standard_error;
};
SlopeFit line_slope(const std::vector<SourcePoint>& points);

}  // namespace formats
