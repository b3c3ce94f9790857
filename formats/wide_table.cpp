/*
 * Reads a wide table, one time column and one curve per other column, into a Dataset.
 * read_wide_table picks the time column, an optional blank column whose mean is subtracted from
 * every value, and sorts the remaining columns into curve columns or columns passed over with a
 * note. column_s0 then finds each curve's nominal S0, the concentration unit follows from the
 * options, the header and that S0, and each row's value is read, offset by the blank and divided
 * by the signal factor when one is given. A fault found while reading a curve column is stored on
 * that curve instead of failing the table.
 */
#include "formats/wide_table.h"

#include <cmath>

#include "formats/header_text.h"
#include "formats/plate_layout.h"
#include "formats/plate_wells.h"
#include "formats/table_cells.h"
#include "formats/text_encoding.h"
#include "formats/value_jumps.h"

namespace formats {

namespace {

// Matches only whole words, with a non-alphanumeric character or an end on each side: 'run time'
// holds 'time', 'runtime' does not; every occurrence is tried in turn.
bool has_word(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
        const std::size_t end = at + word.size();
        const bool ends =
            end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end]));
        if (starts && ends) return true;
    }
    return false;
}

// Counter names are ruled out first; then exact unit words such as 'min', the name 't', and a name
// starting with 'time' or holding it as a word.
bool time_name(const std::string& header) {
    const std::string name = split_label(header).name;
    if (counter_name(header)) return false;
    for (const char* unit_word : {"min", "minutes", "sec", "seconds", "hours"})
        if (name == unit_word) return true;
    return name == "t" || name.rfind("time", 0) == 0 || has_word(name, "time");
}

// "Temperature(°C)", "Temp. [°C]", "T° 340" (the degree sign may arrive as any one character).
bool temperature_name(const std::string& header) {
    const std::string name = lower_case(trimmed(header));
    if (name.rfind("temp", 0) == 0) return true;
    // Otherwise the name must be 't', one character that is neither letter, digit nor blank, then
    // its end or a blank: 'T° 340' passes, 't1' and 'tx' do not, and a name under three bytes
    // never does.
    if (name.size() < 3 || name[0] != 't') return false;
    std::size_t next = 1;
    const auto b = static_cast<unsigned char>(name[1]);
    if (b < 0x80) {
        if (std::isalnum(b) || b == ' ') return false;
        next = 2;
    } else {
        next = 2;
        while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80)
            ++next;
    }
    return next == name.size() || name[next] == ' ';
}

// from names where s0 came from, for nominal_from ('--s0', 'layout', a row label or 'header'), and
// is empty when none is found.
struct ColumnS0 {
    std::optional<Concentration> s0;
    std::string from;
    HeaderText text;  // what the header says in words: amounts and labels
};

// Sources are tried in a fixed order: --s0 by place among the curve columns, the layout entry for
// the header's well, the concentration row's cell, then the header as a whole, its label's unit
// part and its words. Header text is carried with the first three and the last so its labels still
// reach the curve; the two whole-header readings carry none.
ColumnS0 column_s0(const Table& table, std::size_t column, const TableOptions& options,
                   std::size_t place) {
    const std::string& header = table.header[column];
    if (!options.s0.empty()) {
        const auto s0 = parse_concentration(options.s0[place], false);
        if (!s0)
            throw InputError("--s0: '" + options.s0[place] +
                             "' is not a concentration: expected a number with or without a unit");
        return {s0, "--s0", read_header_text(header, table.decimal_comma)};
    }
    if (options.layout != nullptr)
        if (const LayoutEntry* e = options.layout->find(well_of_header(header), header))
            if (e->s0)
                return {Concentration{*e->s0, e->s0_unit}, "layout",
                        read_header_text(header, table.decimal_comma)};
    if (!table.s0_cells.empty() && !trimmed(table.s0_cells[column]).empty()) {
        // A cell that is not a number falls through to the header.
        const auto value = parse_number(table.s0_cells[column], table.decimal_comma);
        if (value)
            return {Concentration{*value, concentration_unit(split_label(table.s0_label).unit)},
                    "row '" + table.s0_label + "'", read_header_text(header, table.decimal_comma)};
    }
    const auto whole = parse_concentration(header, table.decimal_comma);
    if (whole) return {whole, "header", {}};
    const auto in_label = parse_concentration(split_label(header).unit, table.decimal_comma);
    if (in_label) return {in_label, "header", {}};
    HeaderText text = read_header_text(header, table.decimal_comma);
    if (text.s0) return {text.s0, "header", text};
    return {std::nullopt, "", text};
}

// A header's amounts and words as the curve's labels: "Acarbose (mg/ml)" = "0".
void take_header_labels(const HeaderText& text, SourceCurve& curve) {
    if (text.amounts.empty() && !text.s0) return;
    for (const NamedAmount& a : text.amounts) {
        curve.labels.push_back({a.name + " (" + a.unit + ")", number_text(a.value)});
        curve.amounts.push_back(a);
    }
    if (!text.words.empty()) curve.labels.push_back({"label", text.words});
}

std::size_t time_column_of(const Table& table) {
    if (table.time_column) return *table.time_column;
    for (std::size_t c = 0; c < table.header.size(); ++c)
        if (time_name(table.header[c])) return c;
    // With no time-named column, column 0 is taken unless it looks like a read counter, by its
    // name or by holding 0, 1, 2, ... or 1, 2, 3, ...; then the table is refused.
    if (counter_name(table.header[0]) || counts_up(table, 0))
        throw InputError(header_place(table) + ": no time column: column '" +
                         printable(table.header[0]) +
                         "' counts the reads (1, 2, 3, ...), and no column is named as a time "
                         "('Time (s)')");
    return 0;
}

}  // namespace

bool counter_name(const std::string& header) {
    std::string name = lower_case(trimmed(header));
    // Trailing dots and blanks go first, so 'No.' reads as 'no' and 'Cycle Nr.' starts with 'cycle
    // n'.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    for (const char* word : {"reading", "read", "reads", "cycle", "cycles", "iteration", "index",
                             "kinetic read", "read #", "#", "no", "nr", "n"})
        if (name == word) return true;
    return name.rfind("cycle n", 0) == 0 || name.rfind("reading ", 0) == 0;
}

// True only when every row parses and row r holds first + r with first 0 or 1: 1, 2, 3 counts up,
// 0, 2, 4 and 5, 6, 7 do not; fewer than two rows never count.
bool counts_up(const Table& table, std::size_t column) {
    if (table.rows.size() < 2) return false;
    std::optional<double> first;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto v = parse_number(table.rows[r].fields[column], table.decimal_comma);
        if (!v) return false;
        if (!first) first = *v;
        if (*first != 0 && *first != 1) return false;
        if (*v != *first + static_cast<double>(r)) return false;
    }
    return true;
}

BlankReads blank_reads(const Table& table, std::size_t column, std::vector<std::string>& notes) {
    // The throwaway curve only collects the cells without a value, whose count goes into the note.
    SourceCurve blank;
    BlankReads b;
    b.column = table.header[column];
    b.places = table.places;
    double sum = 0;
    for (const Record& row : table.rows)
        if (const auto v = read_value(table, row, column, blank)) {
            sum += *v;
            b.values.push_back(*v);
            b.where.push_back(line_of(row, column));
        }
    const std::size_t count = b.values.size();
    if (count == 0)
        throw InputError(table.source + ": blank column '" + printable(table.header[column]) +
                         "' holds no number");
    b.mean = sum / count;
    notes.push_back("blank column '" + table.header[column] + "': mean " + number_text(b.mean) +
                    " of " + std::to_string(count) + " cells, subtracted from every value" +
                    (blank.left_out.empty()
                         ? ""
                         : " (" + std::to_string(blank.left_out.size()) + " cells without value)"));
    return b;
}

std::optional<std::size_t> blank_column_of(const Table& table, const std::string& blank) {
    if (blank.empty()) return std::nullopt;
    // An exact match of the trimmed header comes first and the well reading is the fallback; an
    // empty name or no match gives nullopt, which the caller refuses.
    for (std::size_t c = 0; c < table.header.size(); ++c)
        if (trimmed(table.header[c]) == blank) return c;
    // A well ("B1") names the column of that well ("B01", "Blank1 (B01)"), when only one is.
    const auto well = canonical_well(blank);
    std::optional<std::size_t> found;
    if (!well) return found;
    for (std::size_t c = 0; c < table.header.size(); ++c)
        if (well_of_header(table.header[c]) == *well) {
            if (found)
                throw InputError(table.source + ": --blank " + printable(blank) + ": columns '" +
                                 printable(table.header[*found]) + "' and '" +
                                 printable(table.header[c]) +
                                 "' are both of that well: name one as written");
            found = c;
        }
    return found;
}

std::optional<Unit> signal_unit(const TableOptions& options,
                                const std::vector<std::optional<Concentration>>& s0s) {
    // --conc-unit wins; else the first S0 that carries a unit, in column order.
    if (options.conc_unit) return options.conc_unit;
    for (const auto& s0 : s0s)
        if (s0 && s0->unit) return s0->unit;
    return std::nullopt;
}

Dataset read_wide_table(const Table& table, const TableOptions& options) {
    Dataset set{table.source, "table",       "", {}, table.notes, {}, table.header,
                table.format, table.regions, {}, {}};
    // read_times sets time_unit, and times is indexed by row position below.
    const std::size_t time_column = time_column_of(table);
    Unit time_unit;
    const std::vector<double> times = read_times(table, time_column, options, time_unit);
    const std::optional<std::size_t> blank = blank_column_of(table, options.blank_column);
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < table.header.size(); ++c) {
        const std::string& name = table.header[c];
        // The order of tests decides: the blank goes silently, then temperature and counter names,
        // then an unnamed column is dropped if it counts the rows and refused otherwise.
        if (c == time_column) continue;
        if (blank && c == *blank) {
            continue;
        } else if (temperature_name(name)) {
            set.notes.push_back("column '" + name + "' (a temperature) not read");
        } else if (counter_name(name)) {
            set.notes.push_back("column '" + name + "' (a read counter) not read");
        } else if (trimmed(name).empty() && counts_up(table, c)) {
            set.notes.push_back("column " + std::to_string(c + 1) +
                                " (no name, counting the rows) not read");
        } else if (trimmed(name).empty()) {
            throw InputError(header_place(table) + ": column " + std::to_string(c + 1) +
                             " holds values but has no name in the header");
        } else {
            columns.push_back(c);
        }
    }
    set.notes.push_back("wide layout: times in column '" + table.header[time_column] + "', " +
                        std::to_string(columns.size()) + " curve columns");
    if (!options.blank_column.empty() && !blank)
        throw InputError(table.source + ": --blank: no column '" + options.blank_column + "'");
    // Checked before column_s0, which indexes options.s0 by a column's place among the curve
    // columns.
    if (!options.s0.empty() && options.s0.size() != columns.size())
        throw InputError("--s0: " + std::to_string(options.s0.size()) + " entries for " +
                         std::to_string(columns.size()) + " curve columns of " + table.source);
    if (blank) set.blank = blank_reads(table, *blank, set.notes);
    const double offset = blank ? set.blank->mean : 0.0;
    std::vector<ColumnS0> s0s;
    std::vector<std::optional<Concentration>> s0_values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        s0s.push_back(column_s0(table, columns[i], options, i));
        s0_values.push_back(s0s.back().s0);
    }
    const std::optional<Unit> signal = signal_unit(options, s0_values);
    // A blank's or an empty column's values are never used: it may go without a unit.
    std::optional<Unit> any_unit = options.conc_unit;
    // Used only for columns that are never read, so they need no unit of their own: --conc-unit,
    // else the first curve column whose S0 unit or header unit exists.
    for (std::size_t i = 0; i < columns.size() && !any_unit; ++i)
        any_unit = s0_values[i] && s0_values[i]->unit
                       ? s0_values[i]->unit
                       : concentration_unit(split_label(table.header[columns[i]]).unit);
    // A column is unused when blank_name accepts its header or every cell is empty.
    const auto unused = [&](std::size_t c) {
        if (blank_name(table.header[c])) return true;
        for (const Record& r : table.rows)
            if (!trimmed(r.fields[c]).empty()) return false;
        return true;
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::size_t c = columns[i];
        SourceCurve curve;
        curve.name = curve.column = table.header[c];
        curve.well = well_of_header(curve.name);
        if (const auto labels = table.well_labels.find(curve.well);
            !curve.well.empty() && labels != table.well_labels.end())
            curve.labels = labels->second;
        curve.time = time_unit;
        curve.places = table.places;
        if (options.measured) {
            curve.measured = *options.measured;
            curve.stoichiometry = options.stoichiometry;
        }
        take_header_labels(s0s[i].text, curve);
        // A fault of this column is the curve's, raised only if it is chosen.
        try {
            const std::optional<Concentration>& s0 = s0s[i].s0;
            if (!s0 && !s0s[i].text.ambiguous.empty() && !unused(c))
                throw InputError(header_place(table) + ": column '" + printable(curve.name) +
                                 "': several concentrations (" + s0s[i].text.ambiguous +
                                 ") and none named as the substrate's ('substrate 1 mM', "
                                 "'S0 = 1 mM'): give S0 with --s0 or --layout");
            const std::optional<Unit> in_header = concentration_unit(split_label(curve.name).unit);
            // With --signal-per-conc the signal's unit is used (and may be missing, which is
            // refused below); otherwise the header's unit, the S0's unit, then --conc-unit. Unused
            // columns fall back on any_unit or uM.
            std::optional<Unit> unit = options.signal_per_conc ? signal
                                       : in_header             ? in_header
                                       : s0 && s0->unit        ? s0->unit
                                                               : options.conc_unit;
            if (!unit && unused(c)) unit = any_unit ? any_unit : concentration_unit("uM");
            if (!unit)
                throw InputError(header_place(table) + ": column '" + printable(curve.name) +
                                 "': no concentration unit: give S0 with a unit in "
                                 "the header ('2.5 uM'), in --s0, or give --conc-unit");
            curve.conc = *unit;
            if (s0) {
                // An S0 of 2.5 uM in a mM curve becomes 0.0025; an S0 without a unit is taken as
                // already in the curve's unit.
                curve.nominal_s0 = s0->unit ? convert(s0->value, *s0->unit, *unit) : s0->value;
                curve.nominal_from = s0s[i].from;
            }
            if (options.signal_per_conc) {
                curve.signal_factor = options.signal_per_conc;
                curve.blank = offset;
            }
            for (std::size_t r = 0; r < table.rows.size(); ++r) {
                const auto v = read_value(table, table.rows[r], c, curve);
                if (!v) continue;
                // The blank is subtracted with or without a factor: a cell 0.55 with blank mean
                // 0.05 and factor 6.22 gives 0.5 / 6.22, about 0.080.
                const double value = options.signal_per_conc
                                         ? (*v - offset) / *options.signal_per_conc
                                         : *v - offset;
                curve.points.push_back({times[r], value, line_of(table.rows[r], c)});
            }
            // Jumps are judged on the raw cells, before the blank and the factor.
            curve.warnings = value_jumps(table, c);
        } catch (const InputError& e) {
            curve.fault = e.what();
            curve.points.clear();
            curve.left_out.clear();
        }
        set.curves.push_back(std::move(curve));
    }
    return set;
}

}  // namespace formats
