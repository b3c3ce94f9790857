// The summary picture of a grouped run (a screen by well, or a plate by variant):
// PREFIX.summary.gp and its PREFIX.summary.svg, .png. Above, the distributions of the groups'
// Michaelis constant, maximal rate (kcat or Vmax) and specificity (kcat/Km or Vmax/Km), each a
// histogram of log10 of the values the data determine (bounds and constants not determined
// are counted in the panel's title, not drawn); below, where the experiment gives each
// group's well, a heat map per plate (rows A.. from the top, columns 1.. from the left) of
// log10 of the specificity (of the maximal rate where there is none), on one colour scale:
// each well of a group in the group's colour.
#pragma once

#include <string>
#include <vector>

#include "analysis/answer.h"

// A well on its plate.
struct PlateWell {
    std::string plate, well;
};

// One group as the picture takes it: the wells of its curves (each drawn in the group's
// colour), and its constants (the law's first two and the specificity; none where the answer
// has fewer).
struct SummaryGroup {
    std::vector<PlateWell> wells;
    std::vector<AnswerConstant> constants;
};

// The script, with its data inline; false where it cannot be written. `title`: the picture's
// first line (the program, the parameter file).
bool write_summary_figure(const std::vector<SummaryGroup>& groups, const std::string& title,
                          const std::string& prefix, const std::string& path);

// A well's row and column from 1 ("B7": 2, 7; "AA3": 27, 3); false where it is no well.
bool well_position(const std::string& well, int& row, int& column);
