// The experiment's fit of a plate by group (report --by): PREFIX.groups.gp and its picture
// PREFIX.groups.svg, .png, a grid of small panels, one per group, each with its curves'
// measured points and fitted curves (what was measured: the product where a product was) and
// its constants in the title. Cells are sized so that 96 groups stay readable on one page.
#pragma once

#include <string>

#include "analysis/analysis.h"

// Whether the report draws a picture by group: an experiment's fit with more than one group.
bool draws_groups(const Analysis& report);

// The script, with its data inline; false where it cannot be written.
bool write_group_figure(const Analysis& report, const std::string& prefix, const std::string& path);
