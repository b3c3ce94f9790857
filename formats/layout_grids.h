// Plate maps as labs keep them: one grid per field, the plate's column numbers across the top
// (1 to 12 for 96 wells, 1 to 24 for 384) and its row letters down the side, the wells' values
// in between:
//
//   S0 (uM),1,2,3,...,12          or a title on the line above an empty corner:
//   A,25,50,100,...               Enzyme (nM)
//   B,25,50,100,...               ,1,2,...,12
//   ...                           A,50,50,...
//
// in a CSV file (several grids one below the other), on a workbook's sheet, or on several
// sheets (a plate-map workbook: one sheet per field, named after it). A grid's field is its
// title: the corner cell, else the line just above it, else the sheet's name. `s0 (UNIT)`,
// `enzyme (UNIT)` and `measured` are read as the row layout reads its columns (plate_layout.h);
// any other title is a label column. A grid without a title, or titled as the wells' contents
// (Magellan's "Well assignment" sheet, "content", "sample"), holds free text per well, read as
// a header is (header_text.h): a concentration names S0, other amounts are numeric labels,
// the words a label. Empty cells say nothing of their well.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/csv_records.h"
#include "formats/plate_layout.h"

namespace formats {

struct LayoutPart {
    std::string where;  // "F" or "F (sheet 'S0 (uM)')", for messages
    std::string sheet;  // the sheet's name, "" for a text file
    std::vector<Record> records;
    bool decimal_comma = false;
};

// The layout the parts' grids give, or nullopt when they hold no grid. Throws InputError
// naming the part, the line and the well for a value that cannot be read.
std::optional<PlateLayout> read_layout_grids(const std::vector<LayoutPart>& parts,
                                             const std::string& source,
                                             const std::optional<Unit>& conc_unit);

}  // namespace formats
