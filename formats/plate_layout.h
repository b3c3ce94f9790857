// A plate layout: what each well (or column) of a data file holds, in a small table of its own
// (or as plate grids, layout_grids.h):
//
//   well,s0 (uM),enzyme (nM),measured,group
//   A1,10,50,substrate,control
//   A2,20,50,product 2,control
//
// Any separator the table reader sniffs. `well` names the data's columns: well names (A1, A01)
// or column headers. Optional columns: `s0 (UNIT)` (the nominal S0), `enzyme (UNIT)`,
// `measured` (`substrate`, or `product` with an optional stoichiometry: `product 2`),
// `standard (UNIT)` (a well of known concentration of what is measured: it calibrates the
// signal and is no curve); every other column is a group label, kept in the layout's column
// order. A unit in a header applies to its column; without one, --conc-unit.
//
// Applied to a dataset, each curve takes its entry's values (S0 from the layout is a nominal S0,
// from "layout"); wells of the layout that the data lack are said together (a layout none of
// whose wells the data hold is refused), and a curve the layout does not name is left out with
// its reason (unless --wells chooses it). A file without a
// header takes its column names from the `well` column, in order, after the time column.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/dataset.h"
#include "formats/units.h"

namespace formats {

struct LayoutEntry {
    int line = 0;
    std::string name;  // as written in the `well` column
    std::string well;  // the canonical well ("A1"), "" when `name` is no well name
    std::optional<double> s0;
    std::optional<Unit> s0_unit;
    std::optional<double> enzyme;
    std::optional<Unit> enzyme_unit;
    std::optional<Measured> measured;
    double stoichiometry = 1.0;
    std::vector<std::pair<std::string, std::string>> labels;
    std::vector<NamedAmount> amounts;  // free text's amounts, also among the labels
    std::optional<double> standard;    // a standard's known concentration
    std::optional<Unit> standard_unit;
};

struct PlateLayout {
    std::string source;
    std::vector<LayoutEntry> entries;
    std::string description;  // how it was read, for the notes: "grids 'S0 (uM)', 'group'"

    // The entry for a column: by well when both name one, else by the column's name. Looked
    // up in an index once index_entries() has made it (a screen's layout holds thousands).
    const LayoutEntry* find(const std::string& well, const std::string& name) const;
    void index_entries();

  private:
    std::unordered_map<std::string, std::size_t> by_well_, by_name_;
};

// A layout file: a table as above (CSV, or a workbook's sheet), or plate grids
// (layout_grids.h) in a CSV file or on a workbook's sheets. `sheet` names the workbook's sheet
// (--layout-sheet); without it every sheet's grids are read, else the first sheet's rows.
// Throws InputError naming the layout file, the line and the column.
PlateLayout read_plate_layout(const std::string& bytes, const std::string& source,
                              const std::optional<Unit>& conc_unit, const std::string& sheet = "");

// A workbook's own plate map: its sheet named "Well assignment" (as Magellan writes it),
// read as grids; nullopt when it has none.
std::optional<PlateLayout> well_assignment_layout(const std::string& bytes,
                                                  const std::string& source,
                                                  const std::optional<Unit>& conc_unit);

// What a layout's column (or grid) holds, by its header (or title).
enum class LayoutRole { well, s0, enzyme, measured, standard, label };
LayoutRole layout_role(const std::string& header);
// The unit in an s0, enzyme or standard header ("s0 (uM)"), nullopt when none; throws for an
// unknown one.
std::optional<Unit> layout_column_unit(LayoutRole role, const std::string& header,
                                       const std::string& where);
// One cell of a field into its well's entry; `where` names the cell in messages.
void read_layout_cell(LayoutRole role, const std::string& header,
                      const std::optional<Unit>& header_unit, const std::string& cell,
                      const std::string& where, const std::optional<Unit>& conc_unit,
                      bool decimal_comma, LayoutEntry& e);

// Applies the layout to the curves (see above). `chosen` says whether --wells chose a curve
// by name: one the layout does not name is then kept as it is. A standard's well goes to
// set.standards, not to the curves.
void apply_layout(const PlateLayout& layout, Dataset& set,
                  const std::function<bool(const SourceCurve&)>& chosen);

}  // namespace formats
