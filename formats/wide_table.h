// Wide layout: one row per time, one column per curve.
//
// The time column is the one the reader of a plate export names, else the first whose name is
// a time ("Time", "t", "avg. time [s]", "Time [s]", "min"), else the first column, unless that
// counts the reads ("Reading", "Cycle Nr.", or 1, 2, 3, ...): then the table is refused.
// Columns named "temp..." or "T°..." (a plate reader's temperature) are not read, nor read
// counters, nor an unnamed column that counts the rows, nor the --blank column, which gives the
// blank's mean. Every other column is a curve. Its S0 is, in this order of precedence, its
// --s0 entry, the layout's, the cell of an S0 row above the header, or the concentration in its
// header ("2.5 uM", "S0=10 uM", "A1 (2.5 uM)"). A unit alone in the header ("rep1 (mM)",
// "rep1 (µmol/L)") is the unit of its values.
//
// Values are concentrations in the unit of the header, else of the column's S0 (or
// --conc-unit); with --signal-per-conc F they are signals, and concentration =
// (signal - blank mean) / F in the unit --conc-unit, or else that of the first S0 given with a
// unit.
#pragma once

#include "formats/dataset.h"
#include "formats/table_cells.h"
#include "formats/table_frame.h"
#include "formats/table_options.h"

namespace formats {

Dataset read_wide_table(const Table& table, const TableOptions& options);

// Shared with the long layout, for --blank: the column it names (as written, or the only column
// of the well it names; nullopt where none is), and that column's numbers with their mean.
std::optional<std::size_t> blank_column_of(const Table& table, const std::string& blank);
BlankReads blank_reads(const Table& table, std::size_t column, std::vector<std::string>& notes);

// The unit concentrations are given in when values are signals; nullopt when none is known.
std::optional<Unit> signal_unit(const TableOptions& options,
                                const std::vector<std::optional<Concentration>>& s0s);

// A column that counts reads: by its name ("Reading", "Cycle Nr.", "Iteration").
bool counter_name(const std::string& header);
// A column whose cells are 0, 1, 2, ... or 1, 2, 3, ... (two rows at least).
bool counts_up(const Table& table, std::size_t column);

}  // namespace formats
