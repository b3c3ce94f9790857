/*
 * Recognises a plate reader's text export from its first few non-empty lines and turns one kinetic
 * read into a Table: a time column, a header, rows whose cells keep their source lines, notes, and
 * regions listing the parts left unread. read_plate_text_export splits only the first
 * LINES_TELLING tab-separated records to look at the opening field. For a known export it splits
 * the whole text again, by tabs or by commas, and hands it to read_softmax, read_gen5 or
 * read_mars. For any other text it returns nullopt so the text can be read as a plain table.
 * Errors are thrown as InputError, prefixed "source:line" where a line is known.
 */
#include "formats/plate_text_exports.h"

#include <algorithm>
#include <cmath>

#include "formats/csv_records.h"
#include "formats/place_ranges.h"
#include "formats/plate_wells.h"
#include "formats/table_cells.h"
#include "formats/text_encoding.h"

namespace formats {

namespace {

// Fields of SoftMax Pro's "Plate:" line, counted from 0; fluorescence inserts one field after
// the read mode, moving the later ones by one.
// Lines read to tell an export from a plain table: exports say what they are at once, after
// at most a few empty lines.
constexpr std::size_t LINES_TELLING = 20;
// A 1536-well plate: 32 rows of 48 wells.
constexpr std::size_t PLATE_ROWS = 32, PLATE_COLUMNS = 48;

// Positions of fields on the Plate: line, counted from 0. WAVELENGTH_COUNT, WAVELENGTHS, FIRST_ROW
// and ROW_COUNT are read with read_softmax's fluorescence shift added; the others are read as they
// stand.
constexpr std::size_t PLATE_NAME = 1, PLATE_FORMAT = 3, READ_TYPE = 4, READ_MODE = 5, DATA_TYPE = 6,
                      WAVELENGTH_COUNT = 14, WAVELENGTHS = 15, FIRST_ROW = 19, ROW_COUNT = 20;

// Past the end of the record it returns a reference to a static empty string, so callers can index
// short records freely; that reference stays valid for the life of the program.
const std::string& field(const Record& r, std::size_t i) {
    static const std::string NONE;
    return i < r.fields.size() ? r.fields[i] : NONE;
}

// Counts fields up to the last non-blank one, so trailing empty cells do not count: {"A", "", " "}
// gives 1, and an all-blank record gives 0.
std::size_t width_of(const Record& r) {
    std::size_t width = r.fields.size();
    while (width > 0 && trimmed(r.fields[width - 1]).empty())
        --width;
    return width;
}

// Returns records.size() when every record is blank, which the caller takes to mean "nothing to
// recognise".
std::size_t first_filled(const std::vector<Record>& records) {
    std::size_t i = 0;
    while (i < records.size() && records[i].blank())
        ++i;
    return i;
}

// Builds the "source:line" prefix of error messages, e.g. "run.txt" and 12 give "run.txt:12".
std::string line_text(const std::string& source, int line) {
    return source + ":" + std::to_string(line);
}

// Rows of a table with a known header: each padded to the header's width; a wider one is an
// error; a last row the file ends inside is left out, and said.
void add_rows(Table& t, const std::vector<Record>& records, std::size_t from, std::size_t to,
              bool ends_inside_row) {
    // The header's width already excludes trailing blank header cells, because new_table stops at
    // width_of(header).
    const std::size_t width = t.header.size();
    for (std::size_t i = from; i < to; ++i) {
        Record row = records[i];
        // Only trailing blank fields beyond the header are forgiven: with a 5-wide header, a row
        // of 7 fields whose last two are empty passes, but a non-blank 6th field throws.
        if (width_of(row) > width)
            throw InputError(line_text(t.source, row.line) + ": " + std::to_string(width_of(row)) +
                             " fields, but the header has " + std::to_string(width));
        // This applies only to the very last record of the whole file, when the text has no final
        // line end and the row is short; a last row with all its fields is kept even without a
        // line end.
        if (ends_inside_row && i + 1 == records.size() && row.fields.size() < width) {
            t.notes.push_back("line " + std::to_string(row.line) +
                              ": the file ends inside this row (" +
                              std::to_string(row.fields.size()) + " of " + std::to_string(width) +
                              " fields, no line end): cut off, not read");
            continue;
        }
        // Pads a short row with empty cells and drops the blank cells beyond the header, so every
        // kept row is exactly header-wide.
        row.fields.resize(width);
        for (std::string& f : row.fields)
            f = trimmed(f);
        t.rows.push_back(std::move(row));
    }
}

// Trims the header cells and stops at the last non-blank one. decimal_comma is stored as given;
// both callers in this file pass true.
Table new_table(const std::string& source, const Record& header, bool decimal_comma) {
    Table t;
    t.source = source;
    t.decimal_comma = decimal_comma;
    t.header_line = header.line;
    for (std::size_t c = 0; c < width_of(header); ++c)
        t.header.push_back(trimmed(header.fields[c]));
    return t;
}

// True when the text stops without a final \n or \r, meaning its last row may be truncated; empty
// text gives false.
bool ends_inside_row(const std::string& text) {
    return !text.empty() && text.back() != '\n' && text.back() != '\r';
}

// --- SoftMax Pro --------------------------------------------------------------------------

std::string plate_row_name(int index) {
    return index < 26 ? std::string(1, static_cast<char>('A' + index))
                      : "A" + std::string(1, static_cast<char>('A' + index - 26));
}

bool block_end(const Record& r) {
    return trimmed(field(r, 0)) == "~End";
}

// What a run of lines after a block's reads holds, for the list of what was not read.
std::string after_reads(const Record& first, const std::string& plate) {
    // A first field that parse_clock accepts marks another timed grid. Two blank leading fields
    // mark the per-well reduced values. Anything else gets the generic description.
    if (parse_clock(field(first, 0), true))
        return "the reads of plate '" + plate + "' at its other wavelengths";
    if (trimmed(field(first, 0)).empty() && trimmed(field(first, 1)).empty())
        return "the reduced data of plate '" + plate + "' (a value per well)";
    return "lines of plate '" + plate + "' after its reads";
}

// The runs of lines between `from` and the block's end, each a part not read.
void note_runs_after_reads(Table& t, const std::vector<Record>& records, std::size_t from,
                           const std::string& plate) {
    // Walks runs of non-blank lines separated by blank lines until "~End" or the last record. Each
    // run becomes one region, spanning its first line to its last, and is described from its first
    // line.
    std::size_t i = from;
    while (i < records.size() && !block_end(records[i])) {
        if (records[i].blank()) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        while (i < records.size() && !records[i].blank() && !block_end(records[i]))
            ++i;
        // i stopped on a blank line, on "~End" or past the end, so records[i - 1] is the run's
        // last line.
        t.regions.push_back({place_range("line", records[first].line, records[i - 1].line),
                             after_reads(records[first], plate)});
    }
}

void read_time_format(Table& t, const std::vector<Record>& records, std::size_t header, bool cut,
                      const std::string& plate) {
    // The reads are the non-blank lines under the header up to the first blank line or "~End".
    // Everything after them, up to "~End", is listed as not read.
    std::size_t end = header + 1;
    while (end < records.size() && !records[end].blank() && !block_end(records[end]))
        ++end;
    // The `cut` flag only takes effect if these rows run to the last record of the file.
    add_rows(t, records, header + 1, end, cut);
    note_runs_after_reads(t, records, end, plate);
}

// Per read a grid of plate rows; the time and temperature on the first line that has them.
// `plate_rows`: the rows of a read's grid as the Plate: line gives them (0: unknown, then the
// first grid's lines); lines beyond them without a time are a reduced grid ending the block.
void read_plate_format(Table& t, const std::vector<Record>& records, std::size_t header,
                       std::size_t first_row, std::size_t plate_rows, const std::string& plate) {
    // Field 2 onward of the header, up to its first blank cell, must each be a whole plate column
    // number from 1 to 48. For example, "1 … 12" gives numbers 1 to 12, and "1.5" or "0" throws.
    const Record& h = records[header];
    std::vector<int> numbers;  // plate columns of the first grid
    for (std::size_t c = 2; c < h.fields.size() && !trimmed(h.fields[c]).empty(); ++c) {
        const auto n = parse_number(h.fields[c], false);
        if (!n || *n < 1 || *n > 48 || *n != std::floor(*n))
            throw InputError(line_text(t.source, h.line) + ": column " + std::to_string(c + 1) +
                             ": '" + printable(h.fields[c]) + "' is not a plate column number");
        numbers.push_back(static_cast<int>(*n));
        // The check comes after the push, so the 49th column throws.
        if (numbers.size() > PLATE_COLUMNS)
            throw InputError(line_text(t.source, h.line) + ": more than " +
                             std::to_string(PLATE_COLUMNS) + " plate columns in the first grid");
    }
    // Groups the lines after the header into blocks separated by blank lines, stopping at "~End".
    // Each block is one read's grid, or a reduced grid.
    std::size_t i = header + 1;
    std::vector<std::vector<const Record*>> blocks;
    // A grid line counts as timed when its first field is non-blank; only the first line of a
    // read's grid carries the time.
    const auto timed = [](const Record* r) { return !trimmed(field(*r, 0)).empty(); };
    while (i < records.size() && !block_end(records[i])) {
        if (records[i].blank()) {
            ++i;
            continue;
        }
        std::vector<const Record*> block;
        for (; i < records.size() && !records[i].blank() && !block_end(records[i]); ++i)
            block.push_back(&records[i]);
        // When the Plate: line gave no usable row count, the first timed block sets it; a timed
        // 8-line grid makes plate_rows 8.
        if (plate_rows == 0 && timed(block.front())) plate_rows = block.size();
        // A reduced grid printed straight after the last read's grid, no empty line between.
        if (plate_rows > 0 && block.size() > plate_rows && timed(block.front()) &&
            std::none_of(block.begin() + static_cast<std::ptrdiff_t>(plate_rows), block.end(),
                         timed)) {
            t.regions.push_back({place_range("line", block[plate_rows]->line, block.back()->line),
                                 "the reduced-data grid of plate '" + plate + "'"});
            block.resize(plate_rows);
        }
        // A block still longer than 32 lines means reads ran together with no blank line between
        // them.
        if (block.size() > PLATE_ROWS)
            throw InputError(line_text(t.source, block.front()->line) + ": a read of " +
                             std::to_string(block.size()) + " lines, more than a plate's " +
                             std::to_string(PLATE_ROWS) +
                             " rows: expected an empty line after "
                             "each read's grid");
        blocks.push_back(block);
    }
    // The header is sized by the longest block, and it must fit below first_row. For example, a
    // first_row of 24 with grids of 8 rows ends at row 32 and passes, while grids of 9 rows throw.
    std::size_t rows = 0;
    for (const auto& b : blocks)
        rows = std::max(rows, b.size());
    if (first_row + rows > PLATE_ROWS)
        throw InputError(line_text(t.source, h.line) + ": grids of " + std::to_string(rows) +
                         " rows from row " + std::to_string(first_row + 1) +
                         ": more than a plate's " + std::to_string(PLATE_ROWS));
    // Builds the header row-major from "Time", the header's second field, and one column per grid
    // row and plate column. With first_row 0, numbers 1 to 12 and 2 rows, the columns run A1 to
    // A12, then B1 to B12.
    t.header = {"Time", trimmed(field(h, 1))};
    for (std::size_t r = 0; r < rows; ++r)
        for (int n : numbers)
            t.header.push_back(plate_row_name(static_cast<int>(first_row + r)) + std::to_string(n));
    // Each block becomes one row, whose line is the block's first line. The time and temperature
    // come from the first line in the block with a non-blank first field. field_lines records the
    // source line of every cell.
    for (const auto& block : blocks) {
        Record read;
        read.line = block.front()->line;
        read.fields.assign(t.header.size(), "");
        read.field_lines.assign(t.header.size(), read.line);
        for (const Record* line : block)
            if (!trimmed(field(*line, 0)).empty() && read.fields[0].empty()) {
                read.fields[0] = trimmed(field(*line, 0));
                read.fields[1] = trimmed(field(*line, 1));
                read.field_lines[0] = read.field_lines[1] = line->line;
            }
        // A block with no time anywhere is a reduced grid: it is listed as not read and adds no
        // row.
        if (read.fields[0].empty()) {
            t.regions.push_back(
                {place_range("line", block.front()->line, block.back()->line),
                 "the reduced-data grid of plate '" + plate + "' (a grid without a time)"});
            continue;
        }
        for (std::size_t r = 0; r < block.size(); ++r)
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                const std::size_t c = 2 + r * numbers.size() + k;
                read.fields[c] = trimmed(field(*block[r], 2 + k));
                read.field_lines[c] = block[r]->line;
            }
        t.rows.push_back(std::move(read));
    }
    t.header_line = h.line;
}

// A block's kind and name, for the list of what was not read.
std::string block_text(const Record& r) {
    // Builds the region description of an unread block from its kind, its name field and, for
    // plates, its read type and data type.
    const std::string kind = trimmed(field(r, 0));
    const std::string name = trimmed(field(r, PLATE_NAME));
    if (kind == "Group:") return "Group: '" + name + "' (a table of results)";
    if (kind == "Note:") return "a Note: block";
    const std::string data = lower_case(trimmed(field(r, DATA_TYPE)));
    const std::string read = lower_case(trimmed(field(r, READ_TYPE)));
    return "plate '" + name + "' (" + (read.empty() ? "a" : read) + " read" +
           (data == "reduced" ? ", reduced data" : "") + ")";
}

// Scans the blocks that start with "Plate:", "Group:" or "Note:", counting plates. The first
// kinetic Plate: block whose data type is not "reduced" is chosen. Every other block is kept as a
// region in `before` or `after`, depending on whether it comes before or after the chosen one.
Table read_softmax(const std::vector<Record>& records, const std::string& source, bool cut) {
    std::size_t plate = 0;
    std::optional<std::size_t> chosen;
    std::vector<LeftOut> before, after;  // blocks not read, before and after the one read
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string kind = trimmed(field(records[i], 0));
        if (kind != "Plate:" && kind != "Group:" && kind != "Note:") continue;
        std::size_t end = i;
        // A block runs to its "~End" line, or to the last record when there is none. Setting i to
        // end skips the block's body, so lines inside it are never taken for block starts.
        while (end + 1 < records.size() && !block_end(records[end]))
            ++end;
        if (kind == "Plate:") ++plate;
        // A plate's raw kinetic reads (data type Raw or Both); a block of reduced data only
        // holds no time course.
        if (kind == "Plate:" && !chosen && trimmed(field(records[i], READ_TYPE)) == "Kinetic" &&
            lower_case(trimmed(field(records[i], DATA_TYPE))) != "reduced") {
            chosen = i;
        } else {
            (chosen ? after : before)
                .push_back({place_range("line", records[i].line, records[end].line),
                            block_text(records[i])});
        }
        i = end;
    }
    if (plate == 0)
        throw InputError(source +
                         ": a SoftMax Pro export without a Plate: block (only Group: or Note: "
                         "blocks): no readings to read");
    if (!chosen)
        throw InputError(source + ": a SoftMax Pro export of " + std::to_string(plate) +
                         " plate blocks, none of a kinetic read (" + trimmed(field(records[0], 0)) +
                         "): no time course to read");
    const Record& p = records[*chosen];
    // Fluorescence Plate: lines carry one extra field after the read mode, so the shifted fields
    // read below (wavelength count, wavelengths, first row and row count) sit one place later.
    const std::size_t shift = trimmed(field(p, READ_MODE)) == "Fluorescence" ? 1 : 0;
    const std::string format = trimmed(field(p, PLATE_FORMAT));
    const std::string name = trimmed(field(p, PLATE_NAME));
    // The header is the line directly under Plate:, so there must be one.
    if (*chosen + 1 >= records.size())
        throw InputError(line_text(source, p.line) + ": a Plate: line and nothing below it");
    // The header set here stands for the time format; read_plate_format replaces it with its own
    // header.
    Table t = new_table(source, records[*chosen + 1], true);
    const std::string wavelengths = trimmed(field(p, WAVELENGTHS + shift));
    std::string note = "SoftMax Pro text export: plate '" + name + "' (line " +
                       std::to_string(p.line) + "), " + format + ", " +
                       lower_case(trimmed(field(p, READ_MODE))) +
                       (wavelengths.empty() ? "" : " at " + wavelengths + " nm");
    const auto count = parse_number(field(p, WAVELENGTH_COUNT + shift), false);
    if (count && *count > 1)
        note += "; of its " + number_text(*count) + " wavelengths the first is read";
    t.notes.push_back(note);
    t.format = "SoftMax Pro text export";
    if (format == "PlateFormat") {
        // Reads a shifted field as a whole number from 1 to 32, or 0 when it is missing or
        // invalid. For ROW_COUNT, 0 means unknown, so read_plate_format learns the count from the
        // first timed grid. A missing first row defaults to row A (index 0).
        const auto whole = [&](std::size_t at) -> std::size_t {
            const auto n = parse_number(field(p, at + shift), false);
            return n && *n >= 1 && *n <= PLATE_ROWS && *n == std::floor(*n)
                       ? static_cast<std::size_t>(*n)
                       : 0;
        };
        // The Plate: line's first row counts from 1; here it is turned into an index counted from
        // 0.
        const std::size_t first_row = whole(FIRST_ROW) > 0 ? whole(FIRST_ROW) - 1 : 0;
        read_plate_format(t, records, *chosen + 1, first_row, whole(ROW_COUNT), name);
    } else if (format == "TimeFormat") {
        read_time_format(t, records, *chosen + 1, cut, name);
    } else {
        throw InputError(line_text(t.source, p.line) + ": plate format '" + printable(format) +
                         "': expected TimeFormat or PlateFormat");
    }
    if (t.rows.empty())
        throw InputError(line_text(t.source, t.header_line) + ": a header but no reads below it");
    // In the order of the file: the blocks before, the chosen block's own parts, the rest.
    t.regions.insert(t.regions.begin(), before.begin(), before.end());
    t.regions.insert(t.regions.end(), after.begin(), after.end());
    t.time_column = 0;
    return t;
}

// --- Gen5 ---------------------------------------------------------------------------------

// The Layout grid: per well its Well ID ("SPL1", "BLK") and Conc/Dil.
void read_gen5_layout(Table& t, const std::vector<Record>& records, std::size_t from) {
    // `from` is the "Layout" line. The next line holds the grid's column numbers. Each later line,
    // up to a blank one, holds a row letter, the values, and its last non-blank field, which names
    // what the values are.
    std::size_t i = from + 1;
    if (i >= records.size()) return;
    const Record& numbers = records[i];
    std::vector<std::string> conc_wells;
    for (++i; i < records.size() && !records[i].blank(); ++i) {
        const Record& r = records[i];
        const std::size_t w = width_of(r);
        if (w == 0) continue;
        const std::string kind = trimmed(r.fields[w - 1]);
        const std::string letter = trimmed(field(r, 0));
        // Starts at 1 and stops before w - 1, skipping the row letter and the closing kind cell.
        for (std::size_t c = 1; c + 1 < w; ++c) {
            const std::string value = trimmed(r.fields[c]);
            // Normalises the column number by making a well of it and keeping what follows the row
            // letter: "01" becomes "A01", then "A1", then "1". A header cell that is not a column
            // number makes the value skipped.
            const auto column = canonical_well("A" + trimmed(field(numbers, c)));
            if (value.empty() || !column) continue;
            // A Conc/Dil line belongs to the row letter of the line above it.
            std::string row = letter;
            // Lines without a letter take the nearest first field above them. The search never
            // goes above the Layout line, and that line's own text yields no well.
            for (std::size_t k = i; row.empty() && k > from; --k)
                row = trimmed(field(records[k - 1], 0));
            const auto well = canonical_well(row + column->substr(1));
            if (!well) continue;
            // well_labels collects (kind, value) pairs per canonical well, so one well can carry
            // both a Well ID and a Conc/Dil.
            t.well_labels[*well].push_back({kind, value});
            if (kind == "Conc/Dil") conc_wells.push_back(*well);
        }
    }
    if (!conc_wells.empty())
        t.notes.push_back("Layout: Conc/Dil of " + std::to_string(conc_wells.size()) +
                          " wells kept as labels, not as S0 (they carry no unit): give S0 with "
                          "--s0 or --layout");
}

// Matches a kinetic table header: "Time" first, at least three fields, and a second field starting
// with "t" or "T", such as "T° 340".
bool gen5_table_header(const Record& r) {
    return trimmed(field(r, 0)) == "Time" && width_of(r) >= 3 &&
           lower_case(field(r, 1)).rfind("t", 0) == 0;
}

// One pass notes the last "Layout" line and every kinetic table header. The label of each table is
// the first field of the nearest non-blank line above it. The first table whose label does not
// start with "blank" (in any case) is read; every other table's label is listed.
Table read_gen5(const std::vector<Record>& records, const std::string& source, bool cut) {
    std::optional<std::size_t> header;
    std::string label;
    std::vector<std::string> others;
    std::optional<std::size_t> layout;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (trimmed(field(records[i], 0)) == "Layout" && width_of(records[i]) == 1) layout = i;
        if (!gen5_table_header(records[i])) continue;
        // The read label stands above the table, an empty line between.
        std::size_t k = i;
        while (k > 0 && records[k - 1].blank())
            --k;
        const std::string name = k > 0 ? trimmed(field(records[k - 1], 0)) : "";
        if (!header && lower_case(name).rfind("blank", 0) != 0) {
            header = i;
            label = name;
        } else {
            others.push_back("'" + name + "'");
        }
    }
    if (!header)
        throw InputError(source +
                         ": a Gen5 export without a kinetic table ('Time', 'T° ...', wells): "
                         "no time course to read");
    Table t = new_table(source, records[*header], true);
    t.format = "Gen5 text export";
    t.notes.push_back("Gen5 text export: the table of read '" + label + "' (line " +
                      std::to_string(records[*header].line) + ")");
    if (!others.empty()) {
        std::string list;
        for (const std::string& o : others)
            list += (list.empty() ? "" : ", ") + o;
        t.notes.push_back("other reads not read: " + list);
    }
    // The table runs to the first blank line or the last record.
    std::size_t end = *header + 1;
    while (end < records.size() && !records[end].blank())
        ++end;
    // A run stopped early leaves its planned reads as 0:00:00 with empty cells.
    std::size_t kept = end;
    // Drops trailing lines whose time parses to exactly zero and that have at most two fields. A
    // time that fails to parse stops the drop, and the first line under the header is always kept.
    while (kept > *header + 2) {
        const Record& r = records[kept - 1];
        if (parse_clock(field(r, 0), true) != 0.0 || width_of(r) > 2) break;
        --kept;
    }
    if (kept < end)
        t.notes.push_back("lines " + std::to_string(records[kept].line) + "-" +
                          std::to_string(records[end - 1].line) +
                          ": reads planned but not taken (0:00:00, no values), not read");
    add_rows(t, records, *header + 1, kept, cut);
    // The layout is read after the rows, so its labels apply to the read table.
    if (layout) read_gen5_layout(t, records, *layout);
    t.time_column = 0;
    if (t.rows.empty())
        throw InputError(line_text(t.source, t.header_line) + ": a header but no reads below it");
    return t;
}

// --- MARS ---------------------------------------------------------------------------------

// "1 h 15 min", "0 h ", "30 s" -> minutes.
std::optional<double> mars_minutes(const std::string& label) {
    double minutes = 0;
    bool any = false;
    std::size_t i = 0;
    const std::string t = trimmed(label);
    while (i < t.size()) {
        while (i < t.size() && t[i] == ' ')
            ++i;
        std::size_t j = i;
        while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '.'))
            ++j;
        const auto value = parse_number(t.substr(i, j - i), false);
        while (j < t.size() && t[j] == ' ')
            ++j;
        std::size_t k = j;
        while (k < t.size() && std::isalpha(static_cast<unsigned char>(t[k])))
            ++k;
        const std::string unit = t.substr(j, k - j);
        if (!value) return std::nullopt;
        const auto u = time_unit(unit);
        if (!u) return std::nullopt;
        // The ending position k is past j, which is past i, so each pass moves on and the loop
        // ends.
        minutes += *value * u->factor / 60.0;
        any = true;
        i = k;
    }
    if (!any) return std::nullopt;
    return minutes;
}

// The first "Well Row" line with "Content" in its third field is the table's header, and the times
// must be on the line directly under it. The number of reads is the header's width less its three
// leading columns.
Table read_mars(const std::vector<Record>& records, const std::string& source) {
    std::optional<std::size_t> top;
    for (std::size_t i = 0; i + 1 < records.size() && !top; ++i)
        if (trimmed(field(records[i], 0)) == "Well Row" &&
            trimmed(field(records[i], 2)) == "Content")
            top = i;
    if (!top)
        throw InputError(source +
                         ": a MARS export without a table view ('Well Row, Well Col, Content, "
                         "Raw Data (...)'): export the table view of the kinetic read");
    const Record& times = records[*top + 1];
    if (trimmed(field(times, 2)) != "Time")
        throw InputError(
            line_text(source, times.line) +
            ": expected the reads' times under the table view's header (',,Time,0 h ,...')");
    const std::size_t reads = width_of(records[*top]) - 3;
    Table t;
    t.source = source;
    t.header_line = records[*top].line;
    t.header = {"Time (min)"};
    std::vector<double> minutes;
    for (std::size_t k = 0; k < reads; ++k) {
        const auto m = mars_minutes(field(times, 3 + k));
        if (!m)
            throw InputError(line_text(t.source, times.line) + ": column " + std::to_string(4 + k) +
                             ": '" + printable(field(times, 3 + k)) +
                             "' is not a time: expected '1 h 15 min'");
        minutes.push_back(*m);
    }
    std::vector<const Record*> wells;
    // Well lines run from two below the header to the first blank line. Each must name a well in
    // its first two fields and becomes one column, titled "content (well)", or the bare well when
    // the content is empty.
    for (std::size_t i = *top + 2; i < records.size() && !records[i].blank(); ++i) {
        const Record& r = records[i];
        const auto well = canonical_well(trimmed(field(r, 0)) + trimmed(field(r, 1)));
        if (!well)
            throw InputError(line_text(t.source, r.line) + ": '" + printable(field(r, 0)) + "', '" +
                             printable(field(r, 1)) +
                             "' is not a well (row letter, column number)");
        if (width_of(r) > 3 + reads)
            throw InputError(line_text(t.source, r.line) + ": " + std::to_string(width_of(r)) +
                             " fields, but the header has " + std::to_string(3 + reads));
        const std::string content = trimmed(field(r, 2));
        t.header.push_back(content.empty() ? *well : content + " (" + *well + ")");
        wells.push_back(&r);
    }
    // Turns the table so each read is a row. The first cell is the read's minutes, taken from the
    // times line; then comes each well's value at field 3 + k. field_lines points each value back
    // to its well's line.
    for (std::size_t k = 0; k < reads; ++k) {
        Record read;
        read.line = times.line;
        read.fields = {number_text(minutes[k])};
        read.field_lines = {times.line};
        for (const Record* w : wells) {
            read.fields.push_back(trimmed(field(*w, 3 + k)));
            read.field_lines.push_back(w->line);
        }
        t.rows.push_back(std::move(read));
    }
    t.format = "MARS table view";
    t.notes.push_back("MARS table view (line " + std::to_string(t.header_line) +
                      "): " + std::to_string(wells.size()) + " wells, " + std::to_string(reads) +
                      " reads; times printed to the minute, so good to 30 s");
    t.time_column = 0;
    // Zero reads comes from a header with only its three leading columns.
    if (t.rows.empty() || wells.empty())
        throw InputError(line_text(t.source, t.header_line) +
                         ": a table view without wells or reads");
    return t;
}

// Matches on the trimmed first field of each record, so leading spaces do not hide a line.
bool has_line_starting(const std::vector<Record>& records, const std::string& start) {
    for (const Record& r : records)
        if (trimmed(field(r, 0)).rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

std::optional<Table> read_plate_text_export(const std::string& text, const std::string& source,
                                            const TableOptions&) {
    // The first lines tell an export: a plain table is split into records once, later.
    const std::vector<Record> head = split_records(text, '\t', LINES_TELLING);
    const std::size_t first = first_filled(head);
    // If the first 20 lines are all blank, nothing marks an export, so the text is treated as a
    // plain table.
    if (first == head.size()) return std::nullopt;
    const std::string opening = trimmed(field(head[first], 0));
    // Taken from the raw text, so a file without a final line end marks its last row as possibly
    // truncated.
    const bool cut = ends_inside_row(text);
    const bool softmax = opening.rfind("##BLOCKS=", 0) == 0;
    // The second marker may appear anywhere in the text, but only at the start of a line.
    const bool gen5 =
        opening == "Software Version" && text.find("\nProcedure Details") != std::string::npos;
    if (softmax || gen5) {
        const std::vector<Record> tabbed = split_records(text, '\t');
        return softmax ? read_softmax(tabbed, source, cut) : read_gen5(tabbed, source, cut);
    }
    if (opening.rfind("Results of Photometric", 0) == 0)
        throw InputError(source +
                         ": a SkanIt text report ('Results of Photometric...', 'Iteration: n'): "
                         "it holds no times; export the kinetic results with their times "
                         "(the Excel report)");
    // Both markers are needed, and the comma split must also yield a "Well Row" line; otherwise
    // the text falls through to the plain table.
    if ((opening.rfind("User:", 0) == 0 || opening.rfind("Test name:", 0) == 0) &&
        text.find("\nWell Row,") != std::string::npos) {
        const std::vector<Record> commas = split_records(text, ',');
        if (has_line_starting(commas, "Well Row")) return read_mars(commas, source);
    }
    return std::nullopt;
}

}  // namespace formats
