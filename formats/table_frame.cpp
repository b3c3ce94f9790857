/*
 * Finds the table inside a delimited text and reads its time and value cells. locate_table splits
 * the text into records and passes them to frame_table. frame_table marks each cell as number,
 * text or empty, takes the best run of numeric rows as the data, and decides whether the record
 * above it is the header. If there is no header, the column names come from --columns or a layout.
 * It also reads an S0 row above the header, pads rows to the header's width and notes the lines it
 * skips. It refuses repeated headers or repeated blocks, then drops empty margin columns.
 * read_times and read_value then convert cells of the framed Table, and cell_place and
 * header_place build the places that messages start with.
 */
#include "formats/table_frame.h"

#include <algorithm>
#include <map>

#include "formats/plate_layout.h"
#include "formats/table_cells.h"
#include "formats/text_encoding.h"

namespace formats {

namespace {

// Messages quote at most this many cells of a row.
constexpr std::size_t CELLS_QUOTED = 3;

// Fields up to the last one that holds something: spreadsheets pad every line with empty
// fields to the widest, metadata lines too.
std::size_t width_of(const Record& r) {
    // Example: fields {"a", "1", " ", ""} give width 2.
    std::size_t width = r.fields.size();
    while (width > 0 && trimmed(r.fields[width - 1]).empty())
        --width;
    return width;
}

// The most common width among records with at least two filled fields. Ties go to the smaller
// width, because the map runs in ascending order and only a strictly larger count replaces the
// choice. With 4 lines of width 3 and 4 of width 5, the result is 3. It is 0 when no record has
// two filled fields.
std::size_t usual_width(const std::vector<Record>& records) {
    std::map<std::size_t, int> lines_with;
    for (const Record& r : records)
        if (width_of(r) >= 2) ++lines_with[width_of(r)];
    std::size_t width = 0;
    int most = 0;
    for (const auto& [count, lines] : lines_with)
        if (lines > most) width = count, most = lines;
    return width;
}

std::string range_text(const std::string& places, int first, int last) {
    return first == last ? places + " " + std::to_string(first)
                         : places + "s " + std::to_string(first) + "-" + std::to_string(last);
}

using Kinds = std::vector<CellKind>;

bool numeric_row(const Record& r, const Kinds& k) {
    return width_of(r) >= 2 && std::count(k.begin(), k.end(), CellKind::number) > 0;
}

// Consecutive rows join one run only when some column holds a number in both of them.
bool share_a_number(const Kinds& a, const Kinds& b) {
    for (std::size_t c = 0; c < std::min(a.size(), b.size()); ++c)
        if (a[c] == CellKind::number && b[c] == CellKind::number) return true;
    return false;
}

// Empty cells are allowed, but at least one number and no text are needed.
bool made_of_numbers(const Kinds& k) {
    return std::count(k.begin(), k.end(), CellKind::text) == 0 &&
           std::count(k.begin(), k.end(), CellKind::number) > 0;
}

struct Run {
    std::size_t first = 0, last = 0;  // records, inclusive
    // Set from the first row's count when a run is built.
    long score = -1;                  // numeric cells
};

// The run of numeric rows with the most numbers; runs of one row count only when there is no
// longer one (a line of metadata with a number is no table).
std::optional<Run> best_run(const std::vector<Record>& records, const std::vector<Kinds>& kinds) {
    std::optional<Run> best;
    // A run of several rows beats a single row whatever their scores; otherwise the higher score
    // wins. Ties keep the earlier run.
    const auto better = [](const Run& a, const Run& b) {
        const bool la = a.last > a.first, lb = b.last > b.first;
        return la != lb ? la : a.score > b.score;
    };
    for (std::size_t i = 0; i < records.size();) {
        if (!numeric_row(records[i], kinds[i])) {
            ++i;
            continue;
        }
        Run run{i, i, std::count(kinds[i].begin(), kinds[i].end(), CellKind::number)};
        while (run.last + 1 < records.size() &&
               numeric_row(records[run.last + 1], kinds[run.last + 1]) &&
               share_a_number(kinds[run.last], kinds[run.last + 1])) {
            ++run.last;
            run.score +=
                std::count(kinds[run.last].begin(), kinds[run.last].end(), CellKind::number);
        }
        if (!best || better(run, *best)) best = run;
        // The scan resumes past the run, so runs never overlap.
        i = run.last + 1;
    }
    return best;
}

// Blank fields are skipped. At most CELLS_QUOTED cells are quoted, and ", ..." follows when a
// fourth filled cell exists: 'a', 'b', 'c', ...
std::string quoted_cells(const Record& r) {
    std::string text;
    std::size_t n = 0;
    for (const std::string& f : r.fields) {
        if (trimmed(f).empty()) continue;
        if (n++ == CELLS_QUOTED) return text + ", ...";
        text += (text.empty() ? "'" : ", '") + printable(trimmed(f)) + "'";
    }
    return text;
}

// Names for a file without a header: --columns, or the time then the layout's wells.
std::vector<std::string> given_names(const Table& table, const Record& first, std::size_t width,
                                     const TableOptions& options) {
    if (!options.columns.empty()) {
        // The count of names must equal the table's width exactly.
        if (options.columns.size() != width)
            throw InputError("--columns: " + std::to_string(options.columns.size()) +
                             " names for the " + std::to_string(width) + " columns of " +
                             table.source + " (" + table.places + " " + std::to_string(first.line) +
                             ")");
        return options.columns;
    }
    if (options.layout != nullptr) {
        // "time" comes first, then one name per layout entry in order; that count must match the
        // width.
        std::vector<std::string> names = {"time"};
        for (const LayoutEntry& e : options.layout->entries)
            names.push_back(e.name);
        if (names.size() != width)
            throw InputError(table.source + ":" + std::to_string(first.line) +
                             ": no header, and the layout " + options.layout->source + " names " +
                             std::to_string(names.size() - 1) + " wells for the " +
                             std::to_string(width - 1) +
                             " columns after the time: expected one per column");
        return names;
    }
    throw InputError(table.source + ":" + std::to_string(first.line) +
                     ": no header: the table's first row holds only numbers (" +
                     quoted_cells(first) +
                     "): name the columns with --columns time,NAME,... or give --layout");
}

// Further blocks of numbers of the same width below a table without header: experiments.
void refuse_more_blocks(const Table& table, const std::vector<Record>& records,
                        const std::vector<Kinds>& kinds, std::size_t from, std::size_t width,
                        int first) {
    // The table itself counts as block 1. Each change from a non-numeric record to a numeric one
    // of at most the table's width starts another block. first_line keeps the line where the first
    // such block begins, for the message.
    int blocks = 1;
    int first_line = 0;
    bool in_block = false;
    for (std::size_t i = from; i < records.size(); ++i) {
        // Numeric rows wider than the table do not count as blocks of the same experiment.
        const bool numbers = numeric_row(records[i], kinds[i]) && width_of(records[i]) <= width;
        if (numbers && !in_block) {
            ++blocks;
            if (first_line == 0) first_line = records[i].line;
        }
        in_block = numbers;
    }
    if (blocks > 1)
        throw InputError(table.source + ":" + std::to_string(first) + ": no header, and " +
                         std::to_string(blocks) + " blocks of numbers separated by blank " +
                         table.places + "s (the next at " + std::to_string(first_line) +
                         "; experiments, as COPASI writes them): save one experiment as a table "
                         "with a header row");
}

// A row above the header that labels a concentration and holds a number per column.
void take_s0_row(Table& table, const Record& row, const Kinds& kinds, std::size_t width) {
    // label becomes the index of the first text cell, or stays kinds.size() when there is none.
    std::size_t label = kinds.size();
    for (std::size_t c = 0; c < kinds.size() && label == kinds.size(); ++c)
        if (kinds[c] == CellKind::text) label = c;
    if (label == kinds.size()) return;
    // The label must carry a concentration unit, as in "S0 (uM)".
    if (!concentration_unit(split_label(row.fields[label]).unit)) return;
    bool numbers = false;
    // Every cell after the label must be a number or empty, and at least one must be a number.
    for (std::size_t c = label + 1; c < kinds.size(); ++c) {
        if (kinds[c] == CellKind::text) return;
        numbers |= kinds[c] == CellKind::number;
    }
    if (!numbers) return;
    // s0_cells lines up with the header's columns; the label's cell and any cells before it stay
    // empty.
    table.s0_cells.assign(width, "");
    for (std::size_t c = label + 1; c < std::min(width, row.fields.size()); ++c)
        table.s0_cells[c] = row.fields[c];
    table.s0_label = trimmed(row.fields[label]);
    table.s0_line = row.line;
}

// Columns without a name and without a value anywhere: a sheet's margins.
void drop_margins(Table& table) {
    // Walking from the right means an erase never shifts a column that is still to be checked.
    for (std::size_t c = table.header.size(); c-- > 0;) {
        bool empty = trimmed(table.header[c]).empty() &&
                     (table.s0_cells.empty() || trimmed(table.s0_cells[c]).empty());
        // Every row was resized to the header's width in frame_table, so fields[c] exists.
        for (const Record& r : table.rows)
            empty = empty && trimmed(r.fields[c]).empty();
        if (!empty) continue;
        const auto at = static_cast<std::ptrdiff_t>(c);
        table.header.erase(table.header.begin() + at);
        if (!table.s0_cells.empty()) table.s0_cells.erase(table.s0_cells.begin() + at);
        for (Record& r : table.rows) {
            r.fields.erase(r.fields.begin() + at);
            if (!r.field_lines.empty()) r.field_lines.erase(r.field_lines.begin() + at);
            // formats may be shorter than the row, so only an existing entry is erased.
            if (c < r.formats.size()) r.formats.erase(r.formats.begin() + at);
        }
        // The index moves left with its column when a margin column before it is erased.
        if (table.time_column && *table.time_column > c) --*table.time_column;
    }
}

}  // namespace

CellKind cell_kind(const std::string& cell, bool decimal_comma) {
    // Missing-value marks count as empty, so they neither break a numeric run nor make a row look
    // like a header. Clock times count as numbers.
    if (missing_reason(cell)) return CellKind::empty;
    if (parse_number(cell, decimal_comma) || parse_clock(cell, decimal_comma))
        return CellKind::number;
    return CellKind::text;
}

Table frame_table(TableText in, const TableOptions& options) {
    std::vector<Record>& records = in.records;
    const std::size_t usual = usual_width(records);
    Table table;
    table.source = in.source;
    table.decimal_comma = in.decimal_comma;
    table.places = in.places;
    // usual is 0 only when no record has two filled fields.
    if (usual == 0)
        throw InputError(in.source + ": no table: expected a header " + in.places +
                         " and rows of at least two columns");
    std::vector<Kinds> kinds(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        for (const std::string& f : records[i].fields)
            kinds[i].push_back(cell_kind(f, in.decimal_comma));
    // The header's record and the first data record.
    std::optional<std::size_t> header;
    std::size_t data = 0;
    if (const auto run = best_run(records, kinds)) {
        data = run->first;
        const Kinds& top = kinds[data];
        bool top_is_header = false;
        // The top row of a multi-row run is the header when some column is text there and a number
        // in the row below. An example is "Time, 1, 2" above rows of numbers, where the well names
        // are numeric.
        if (run->last > run->first)
            for (std::size_t c = 0; c < top.size() && !top_is_header; ++c)
                top_is_header = top[c] == CellKind::text && c < kinds[data + 1].size() &&
                                kinds[data + 1][c] == CellKind::number;
        if (top_is_header) {
            header = data++;
        } else if (data > 0 && !records[data - 1].blank() && !made_of_numbers(kinds[data - 1])) {
            header = data - 1;
        }
    } else {
        std::size_t i = 0;
        // This ends because usual > 0 means at least one record has exactly that width.
        while (width_of(records[i]) != usual)
            ++i;
        header = i;
        data = i + 1;
    }
    // The table's width: the header's, or the widest data row of a file without one.
    std::size_t end = data;
    // The data ends at the first blank record.
    while (end < records.size() && !records[end].blank())
        ++end;
    std::size_t width = 0;
    // A header and --columns together are refused, since the names would conflict.
    if (header && !options.columns.empty())
        throw InputError("--columns: " + in.source + " has a header (" + in.places + " " +
                         std::to_string(records[*header].line) +
                         "): --columns names the columns of a file without one");
    if (header) {
        width = width_of(records[*header]);
        table.header.assign(records[*header].fields.begin(),
                            records[*header].fields.begin() + static_cast<std::ptrdiff_t>(width));
        for (std::string& h : table.header)
            h = trimmed(h);
        table.header_line = records[*header].line;
    } else {
        // Without a header, the width is the widest data row, and the other data rows are padded
        // to it.
        for (std::size_t i = data; i < end; ++i)
            width = std::max(width, width_of(records[i]));
        refuse_more_blocks(table, records, kinds, end, width, records[data].line);
        table.header = given_names(table, records[data], width, options);
        table.notes.push_back("no header: the columns named by " +
                              std::string(options.columns.empty() ? "the layout" : "--columns"));
    }
    const std::size_t top = header ? *header : data;
    // An S0 row is looked for only directly above a header and only when that record is not blank.
    if (header && *header > 0 && !records[*header - 1].blank())
        take_s0_row(table, records[*header - 1], kinds[*header - 1], width);
    // The S0 row is left out of the metadata note. With the header at record 4 and an S0 row at
    // record 3, records 0 to 2 are noted.
    const std::size_t metadata_end = table.s0_line ? top - 1 : top;
    if (metadata_end > 0)
        table.notes.push_back(
            range_text(in.places, records[0].line, records[metadata_end - 1].line) +
            " above the table's header not read (metadata)");
    if (table.s0_line)
        table.notes.push_back(in.places + " " + std::to_string(table.s0_line) +
                              ": the S0 of each column ('" + printable(table.s0_label) + "')");
    for (std::size_t i = data; i < end; ++i) {
        Record& row = records[i];
        // A row wider than the header is refused; a narrower one is padded below.
        if (width_of(row) > width)
            throw InputError(in.source + ":" + std::to_string(row.line) + ": " +
                             std::to_string(width_of(row)) + " fields, but the header has " +
                             std::to_string(width));
        // A last row cut short by a missing line end is skipped with a note rather than padded
        // with empty cells.
        if (in.ends_inside_row && i + 1 == records.size() && row.fields.size() < width) {
            table.notes.push_back(
                in.places + " " + std::to_string(row.line) + ": the file ends inside this row (" +
                std::to_string(row.fields.size()) + " of " + std::to_string(width) +
                " fields, no line end): cut off, not read");
            continue;
        }
        row.fields.resize(width);
        // Padded fields are given the row's own line.
        if (!row.field_lines.empty()) row.field_lines.resize(width, row.line);
        if (!row.formats.empty()) row.formats.resize(width);
        // Records before end are moved from; later steps read only records from end onwards.
        table.rows.push_back(std::move(row));
    }
    // A record below the table whose trimmed fields equal the header means a second experiment.
    if (header)
        for (std::size_t i = end; i < records.size(); ++i)
            if (width_of(records[i]) == width &&
                std::equal(
                    table.header.begin(), table.header.end(), records[i].fields.begin(),
                    [](const std::string& a, const std::string& b) { return a == trimmed(b); }))
                throw InputError(in.source + ":" + std::to_string(records[i].line) +
                                 ": the header of " + in.places + " " +
                                 std::to_string(table.header_line) +
                                 " comes again: several experiments in one file (as COPASI "
                                 "writes them): save one experiment per file");
    // Blank records are skipped at both ends, and only the filled stretch between them is noted.
    std::size_t below = end;
    while (below < records.size() && records[below].blank())
        ++below;
    std::size_t last = records.size();
    while (last > below && records[last - 1].blank())
        --last;
    if (below < last)
        table.notes.push_back(range_text(in.places, records[below].line, records[last - 1].line) +
                              " below the table's end (a blank " + in.places + ") not read");
    // This is reached when the only data row was the cut-off last row.
    if (table.rows.empty())
        throw InputError(in.source + ":" +
                         std::to_string(header ? table.header_line : records[data].line) +
                         ": a header but no rows below it");
    // Margins are dropped last, once every row has the header's width.
    drop_margins(table);
    return table;
}

Table locate_table(const std::string& text, char separator, const std::string& source,
                   const TableOptions& options) {
    TableText in;
    in.source = source;
    in.records = split_records(text, separator);
    // Any separator other than ',' allows a decimal comma, such as ';' or a tab.
    in.decimal_comma = separator != ',';
    // True when the text does not end in a line end, so its last record may be cut off.
    in.ends_inside_row = !text.empty() && text.back() != '\n' && text.back() != '\r';
    return frame_table(std::move(in), options);
}

std::string cell_place(const Table& table, const Record& row, std::size_t column) {
    return table.source + ":" + std::to_string(line_of(row, column)) + ": column '" +
           printable(table.header[column]) + "'";
}

std::string header_place(const Table& table) {
    // Without a header line, the place falls back to the first row's line, or to 0 when there are
    // no rows.
    return table.source + ":" +
           std::to_string(table.header_line ? table.header_line
                                            : (table.rows.empty() ? 0 : table.rows[0].line));
}

std::vector<double> read_times(const Table& table, std::size_t column, const TableOptions& options,
                               Unit& unit) {
    std::vector<double> times;
    int clocks = 0;
    for (const Record& row : table.rows) {
        const std::string& cell = row.fields[column];
        // A clock time is tried first, so "1:30" gives 90 s rather than being refused as a number.
        if (const auto seconds = parse_clock(cell, table.decimal_comma)) {
            times.push_back(*seconds);
            ++clocks;
        } else if (const auto number = parse_number(cell, table.decimal_comma)) {
            times.push_back(*number);
        } else {
            throw InputError(cell_place(table, row, column) + ": '" + printable(cell) +
                             "' is not a time: expected a number or H:MM:SS");
        }
    }
    const std::string& name = table.header[column];
    // Clock times count only when every cell is one; a mix is refused.
    if (clocks > 0 && clocks < static_cast<int>(times.size()))
        throw InputError(table.source + ": column '" + printable(name) +
                         "' mixes clock times (H:MM:SS) and numbers: expected one or the other");
    if (clocks > 0) {
        unit = *time_unit("s");
        return times;
    }
    const Labelled label = split_label(name);
    // A header that is a unit alone ("min") names the unit of its times.
    const std::string written = !label.unit.empty()     ? label.unit
                                : time_unit(label.name) ? label.name
                                                        : "";
    if (!written.empty()) {
        const auto u = time_unit(written);
        if (!u)
            throw InputError(header_place(table) + ": column '" + printable(name) +
                             "': unknown time unit '" + printable(written) +
                             "': expected s, min or h");
        unit = *u;
    } else if (options.time_unit) {
        unit = *options.time_unit;
    } else {
        throw InputError(header_place(table) + ": column '" + printable(name) +
                         "' has no unit: write it in the header ('Time (s)') or give "
                         "--time-unit");
    }
    return times;
}

std::optional<double> read_value(const Table& table, const Record& row, std::size_t column,
                                 SourceCurve& curve) {
    const std::string& cell = row.fields[column];
    // A number is returned as it is. A missing-value mark is recorded in curve.left_out with its
    // place and reason, and any other content is refused.
    if (const auto value = parse_number(cell, table.decimal_comma)) return value;
    if (const auto reason = missing_reason(cell)) {
        curve.left_out.push_back(
            {table.places + " " + std::to_string(line_of(row, column)), *reason});
        return std::nullopt;
    }
    throw InputError(cell_place(table, row, column) + ": '" + printable(cell) +
                     "' is not a number");
}

}  // namespace formats
