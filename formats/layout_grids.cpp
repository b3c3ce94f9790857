/*
 * Finds plate-map grids among records and turns them into a PlateLayout. grids_of scans each part
 * for a run of column numbers 1..N with row letters below in the same field, and takes each grid's
 * title. read_layout_grids then reads every non-empty cell, as free text through read_contents or
 * as a field through read_layout_cell. All grids and parts share one entry per well, and each
 * field may come from one grid only.
 */
#include "formats/layout_grids.h"

#include <map>
#include <set>

#include "formats/header_text.h"
#include "formats/table_cells.h"
#include "formats/text_encoding.h"

namespace formats {

namespace {

constexpr std::size_t MIN_GRID_COLUMNS = 3;   // a 6-well plate's 2 x 3
constexpr std::size_t MAX_GRID_COLUMNS = 48;  // a 1536-well plate's 32 x 48
constexpr std::size_t MAX_GRID_ROWS = 32;     // a 1536-well plate's A-AF

std::string row_name(std::size_t r) {
    // Rows past Z go on as "AA" to "AF", so r = 31 gives "AF", the last of MAX_GRID_ROWS.
    return r < 26 ? std::string(1, static_cast<char>('A' + r))
                  : "A" + std::string(1, static_cast<char>('A' + r - 26));
}

const std::string& cell(const Record& r, std::size_t c) {
    static const std::string NONE;
    return c < r.fields.size() ? r.fields[c] : NONE;
}

// The plate columns 1, 2, ... N from field c + 1 on, N >= MIN_GRID_COLUMNS; 0 when none.
std::size_t numbers_from(const Record& r, std::size_t c) {
    std::size_t n = 0;
    // Numbers as a sheet stores them: "1", or "1.0" from some writers.
    while (n <= MAX_GRID_COLUMNS &&
           parse_number(cell(r, c + 1 + n), false) == static_cast<double>(n + 1))
        ++n;
    return n >= MIN_GRID_COLUMNS && n <= MAX_GRID_COLUMNS ? n : 0;
}

// A title naming the wells' contents rather than a field: its cells are free text.
bool contents_title(const std::string& title) {
    const std::string t = lower_case(trimmed(title));
    // The empty title is in the list, so a grid with no title anywhere is read as contents.
    for (const char* word : {"", "well assignment", "well assignments", "assignment", "content",
                             "contents", "sample", "samples", "plate map", "layout", "well",
                             "wells", "name", "names", "sample id", "well id"})
        if (t == word) return true;
    return false;
}

struct Grid {
    std::string title;
    std::size_t header;  // the record of the column numbers
    std::size_t column;  // the field of the row letters
    std::size_t columns, rows;
};

std::vector<Grid> grids_of(const LayoutPart& part) {
    std::vector<Grid> found;
    const std::vector<Record>& rec = part.records;
    for (std::size_t i = 0; i + 1 < rec.size(); ++i) {
        for (std::size_t c = 0; c < rec[i].fields.size();) {
            const std::size_t n = numbers_from(rec[i], c);
            std::size_t rows = 0;
            // With n = 0 this loop does not run, and field c is passed over. Otherwise rows count
            // while field c of each next record reads the next row letter, up to 32 rows.
            while (n > 0 && rows < MAX_GRID_ROWS && i + 1 + rows < rec.size() &&
                   trimmed(cell(rec[i + 1 + rows], c)) == row_name(rows))
                ++rows;
            if (rows == 0) {
                ++c;
                continue;
            }
            std::string title = trimmed(cell(rec[i], c));
            if (title.empty() && i > 0)
                for (const std::string& f : rec[i - 1].fields)
                    if (title.empty()) title = trimmed(f);
            if (title.empty()) title = part.sheet;
            found.push_back({title, i, c, n, rows});
            // Scanning resumes past the grid's last column, so a second grid beside it on the same
            // line is still found.
            c += n + 1;
        }
    }
    return found;
}

std::string grid_place(const LayoutPart& part, int line, const std::string& well,
                       const std::string& title) {
    return part.where + ":" + std::to_string(line) + ": well " + well + " of grid '" +
           printable(title.empty() ? "(no title)" : title) + "'";
}

// A free-text cell: S0 from a concentration, other amounts as numeric labels, words a label.
void read_contents(const std::string& text, const std::string& label, const std::string& where,
                   const std::optional<Unit>& conc_unit, bool decimal_comma, LayoutEntry& e) {
    const HeaderText h = read_header_text(text, decimal_comma);
    if (!h.ambiguous.empty())
        throw InputError(where + ": '" + printable(text) + "': several concentrations (" +
                         h.ambiguous + ") and none named as the substrate's ('substrate 1 mM')");
    if (h.s0) {
        e.s0 = h.s0->value;
        // A unit written in the cell takes precedence over conc_unit.
        e.s0_unit = h.s0->unit ? h.s0->unit : conc_unit;
        if (!e.s0_unit)
            throw InputError(where + ": '" + printable(text) + "' has no unit: give --conc-unit");
    }
    for (const NamedAmount& a : h.amounts) {
        // Each other amount becomes a label such as "Acarbose (mg/ml)" = "0" and is kept as an
        // amount too.
        e.labels.push_back({a.name + " (" + a.unit + ")", number_text(a.value)});
        e.amounts.push_back(a);
    }
    // A cell yielding no S0, no amount and no words is kept whole as its trimmed text.
    if (!h.words.empty() || (!h.s0 && h.amounts.empty()))
        e.labels.push_back({label, h.words.empty() ? trimmed(text) : h.words});
}

}  // namespace

std::optional<PlateLayout> read_layout_grids(const std::vector<LayoutPart>& parts,
                                             const std::string& source,
                                             const std::optional<Unit>& conc_unit) {
    PlateLayout layout;
    layout.source = source;
    std::map<std::string, std::size_t> entry_of;  // well -> entry
    std::set<std::string> fields;
    std::string titles;
    for (const LayoutPart& part : parts) {
        for (const Grid& g : grids_of(part)) {
            const Record& top = part.records[g.header];
            const bool contents = contents_title(g.title);
            const LayoutRole role = contents ? LayoutRole::label : layout_role(g.title);
            // All contents grids share the key "contents", and other titles are compared
            // lower-cased. So "S0 (uM)" on one sheet and "s0 (uM)" on another are refused as the
            // same field twice.
            const std::string key = contents ? "contents" : lower_case(g.title);
            if (!fields.insert(key).second)
                throw InputError(part.where + ":" + std::to_string(top.line) + ": a second grid '" +
                                 printable(g.title) + "': expected one grid per field");
            titles += (titles.empty() ? "'" : ", '") + g.title + "'";
            const std::optional<Unit> unit = layout_column_unit(
                role, g.title, part.where + ":" + std::to_string(top.line) + ": grid");
            const std::string label = contents ? (g.title.empty() ? "contents" : g.title) : g.title;
            for (std::size_t r = 0; r < g.rows; ++r) {
                const Record& row = part.records[g.header + 1 + r];
                for (std::size_t k = 0; k < g.columns; ++k) {
                    const std::string value = trimmed(cell(row, g.column + 1 + k));
                    if (value.empty()) continue;
                    // Wells are named without leading zeros: row 0, column 0 gives "A1".
                    const std::string well = row_name(r) + std::to_string(k + 1);
                    // entry_of holds indices, not references, because pushing onto layout.entries
                    // can move the entries. The entry is taken only after any push, and the first
                    // grid to give a well a value sets its line.
                    auto [it, added] = entry_of.emplace(well, layout.entries.size());
                    if (added) {
                        LayoutEntry e;
                        e.line = row.line;
                        e.name = e.well = well;
                        layout.entries.push_back(e);
                    }
                    LayoutEntry& e = layout.entries[it->second];
                    const std::string where = grid_place(part, row.line, well, g.title);
                    if (contents)
                        read_contents(value, label, where, conc_unit, part.decimal_comma, e);
                    else
                        read_layout_cell(role, g.title, unit, value, where, conc_unit,
                                         part.decimal_comma, e);
                }
            }
        }
    }
    // With no grid in any part, this returns nullopt. Grids whose cells are all empty throw
    // instead.
    if (fields.empty()) return std::nullopt;
    if (layout.entries.empty())
        throw InputError(source + ": plate grids (" + printable(titles) +
                         ") but no well holds a value");
    layout.description = "grids " + titles;
    return layout;
}

}  // namespace formats
