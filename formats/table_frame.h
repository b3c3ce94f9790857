// Where the table sits in a lab file or a sheet, its header and its time column.
//
// The data rows are found first: runs of consecutive rows (of two or more fields) that hold
// numbers (or clock times), each sharing a numeric column with the row before; of these runs,
// the one with the most numeric cells starts the table (ties: the first). The header is the
// row directly above that run, the row the data rows match. When that row is missing, blank or
// made of numbers, the file has no header: its names come from --columns or the layout, and
// without them it is refused (a data row is never read as a header). A run whose first row
// holds text where the row below holds a number starts with its header. Files without any
// numeric run fall back on the first line with as many fields as most lines.
//
// Lines above the header are metadata and are not read; a row directly above the header that
// labels a concentration ("conc [NADH] (mM)") and holds numbers gives each column's S0. The
// table ends at the first blank line; lines below it are not read either (a file without a
// header that goes on with more blocks of numbers, as COPASI writes experiments, is refused).
// A row with fewer fields than the header has empty cells at its end; one with more (that hold
// something) is an error. A last row that the file ends inside (no line end, fields missing)
// is cut off: it is not read, and said. Columns empty in the header and in every row are
// spreadsheet margins and are dropped.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/csv_records.h"
#include "formats/dataset.h"
#include "formats/table_options.h"

namespace formats {

struct Table {
    std::string source;
    std::vector<std::string> header;
    int header_line = 0;         // 0: the file has no header (names from --columns, the layout)
    std::vector<Record> rows;    // fields padded to the header's count
    bool decimal_comma = false;  // the separator is not ',' so a ',' in a number is its point
    std::vector<std::string> notes;
    std::string format;  // the layout recognised, for people: "SoftMax Pro text export", ...
    std::string places = "line";  // what Record::line counts: a file's line, a sheet's row
    // A row of concentrations above the header: one cell per column, and its label.
    std::vector<std::string> s0_cells;
    std::string s0_label;
    int s0_line = 0;
    std::optional<std::size_t> time_column;  // known to the reader of a plate export
    // Labels a plate export gives its wells ("Well ID": "BLK1"), by well.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> well_labels;
    std::vector<LeftOut> regions;  // parts of the file not read (Dataset::regions_left_out)
};

// What a reader hands on to be framed: the rows of a file or a sheet.
struct TableText {
    std::string source;
    std::vector<Record> records;
    bool decimal_comma = false;
    bool ends_inside_row = false;  // the text does not end with a line end
    std::string places = "line";
};

Table frame_table(TableText text, const TableOptions& options);
Table locate_table(const std::string& text, char separator, const std::string& source,
                   const TableOptions& options);

// The line (or row) a field was read from.
inline int line_of(const Record& row, std::size_t column) {
    return column < row.field_lines.size() ? row.field_lines[column] : row.line;
}

// "plate.csv:12: column 'Time'": the start of a message about one cell.
std::string cell_place(const Table& table, const Record& row, std::size_t column);
// "plate.csv:3": the start of a message about the header.
std::string header_place(const Table& table);

// The times of every row, in `unit` (set here): seconds for clock times, else the unit in the
// header ("Time (min)") or options.time_unit.
std::vector<double> read_times(const Table& table, std::size_t column, const TableOptions& options,
                               Unit& unit);

// A value cell: the number, or nullopt with the reason added to `curve.left_out`.
// Text that is neither a number nor a known no-value mark is an error.
std::optional<double> read_value(const Table& table, const Record& row, std::size_t column,
                                 SourceCurve& curve);

// The kind of a cell for finding the table: empty (or a no-value mark), a number or clock
// time, or text.
enum class CellKind { empty, number, text };
CellKind cell_kind(const std::string& cell, bool decimal_comma);

}  // namespace formats
