// A value about a thousand times the one before it (or a thousandth of it) in one well's
// reads: a workbook re-saved under a locale that took the decimal point for a thousands
// separator turns 1.044 into 1044, and the course goes on as if nothing happened. Each such
// pair is said, with the cells' number formats where the workbook gives them, so that the
// cells can be checked; the values are read as they are.
#pragma once

#include <string>
#include <vector>

#include "formats/table_frame.h"

namespace formats {

// A jump is a ratio within a factor of JUMP_SPREAD of 1000 (either way) between two
// consecutive values, the larger at least JUMP_FLOOR of the column's largest magnitude: noise
// around 0 makes any ratio, and a course that ends near 0 ends there.
constexpr double JUMP_RATIO = 1000.0;
constexpr double JUMP_SPREAD = 3.16;  // half a decade
constexpr double JUMP_FLOOR = 0.1;

// "row 27: 1044 after 1.041 (row 26), about 1000 times it (row 26 a number formatted '0.000',
// row 27 text): a decimal point read as a thousands separator? check the cells", one per jump.
std::vector<std::string> value_jumps(const Table& table, std::size_t column);

}  // namespace formats
