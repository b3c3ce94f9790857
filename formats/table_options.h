// What the command line tells the table readers that the table itself may not say.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/dataset.h"
#include "formats/units.h"

namespace formats {

struct PlateLayout;

struct TableOptions {
    char separator = 0;                     // 0: sniffed
    std::vector<std::string> s0;            // one per curve column of a wide table, in order
    std::optional<double> signal_per_conc;  // values are signals: concentration = signal / F
    std::string blank_column;               // its mean is subtracted from every signal first
    std::optional<Unit> conc_unit;          // for values and S0s written without a unit
    std::optional<Unit> time_unit;          // for times written without a unit
    std::vector<std::string> columns;       // the column names of a file without a header
    std::string sheet;                      // a workbook's sheet; "" for the first
    const PlateLayout* layout = nullptr;    // S0s per well, and names for a file without header
    // What every curve's values measure (--measured); the layout may say it per well.
    std::optional<Measured> measured;
    double stoichiometry = 1.0;
};

}  // namespace formats
