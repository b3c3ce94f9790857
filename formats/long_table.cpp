/*
 * Reads a long-layout table, where each row holds one read (a time, a value and the curve it
 * belongs to), into a Dataset of curves. Headers get roles through role_of and columns_of.
 * is_long_table uses those roles to recognise the layout. read_long_table groups rows into curves
 * by their curve columns (or S0 columns), finds each curve's S0, sorts the curves by S0 and builds
 * their points. Values have the blank column's mean subtracted and are divided by the signal per
 * concentration when that option is set, and every error is thrown as InputError naming the header
 * or cell.
 */
#include "formats/long_table.h"

#include <algorithm>
#include <map>
#include <set>

#include "formats/table_cells.h"
#include "formats/wide_table.h"

namespace formats {

namespace {

enum class Role { other, time, value, curve, s0 };

// Only the label's name part is looked up, so a header such as "concentration (uM)" counts as a
// value column. Any name not in the map is Role::other and is ignored.
Role role_of(const std::string& header) {
    static const std::map<std::string, Role> NAMES = {
        {"time", Role::time},        {"t", Role::time},
        {"value", Role::value},      {"concentration", Role::value},
        {"conc", Role::value},       {"substrate", Role::value},
        {"s", Role::value},          {"signal", Role::value},
        {"absorbance", Role::value}, {"fluorescence", Role::value},
        {"curve", Role::curve},      {"id", Role::curve},
        {"well", Role::curve},       {"sample", Role::curve},
        {"series", Role::curve},     {"name", Role::curve},
        {"replicate", Role::curve},  {"measurement", Role::curve},
        {"group", Role::curve},      {"s0", Role::s0},
        {"initial", Role::s0},       {"nominal", Role::s0}};
    const auto it = NAMES.find(split_label(header).name);
    return it == NAMES.end() ? Role::other : it->second;
}

struct Columns {
    std::vector<std::size_t> time, value, curve, s0;
};

// Collects column indices per role, in header order. A role may collect several columns, which
// callers then refuse or combine.
Columns columns_of(const Table& table) {
    Columns c;
    for (std::size_t i = 0; i < table.header.size(); ++i) {
        switch (role_of(table.header[i])) {
            case Role::time:
                c.time.push_back(i);
                break;
            case Role::value:
                c.value.push_back(i);
                break;
            case Role::curve:
                c.curve.push_back(i);
                break;
            case Role::s0:
                c.s0.push_back(i);
                break;
            case Role::other:
                break;
        }
    }
    return c;
}

// Gives nullopt when the header writes no unit. A written unit that concentration_unit does not
// know throws rather than being ignored.
std::optional<Unit> header_unit(const Table& table, std::size_t column) {
    const std::string written = split_label(table.header[column]).unit;
    if (written.empty()) return std::nullopt;
    const auto unit = concentration_unit(written);
    if (!unit)
        throw InputError(header_place(table) + ": column '" + table.header[column] +
                         "': unknown concentration unit '" + written + "'");
    return unit;
}

// Returns the header of the single column found and throws when there are two or more. found must
// not be empty, which is_long_table's test ensures for time and value.
std::string only(const Table& table, const std::vector<std::size_t>& found, const char* what) {
    if (found.size() > 1)
        throw InputError(header_place(table) + ": columns '" + table.header[found[0]] + "' and '" +
                         table.header[found[1]] + "' both name the " + what + ": expected one");
    return table.header[found[0]];
}

// The S0 of a curve from its S0 column: one value over all its rows.
std::optional<Concentration> s0_cell(const Table& table, std::size_t column,
                                     const std::vector<std::size_t>& rows) {
    // Every row's cell must parse and agree with the first in value and in unit name. So "10 uM"
    // in one row and "0.01 mM" in another is refused as differing, since units are compared by
    // name, not converted. rows is never empty here, because each key comes from a row.
    std::optional<Concentration> s0;
    for (std::size_t r : rows) {
        const std::string& cell = table.rows[r].fields[column];
        const auto c = parse_concentration(cell, table.decimal_comma);
        if (!c)
            throw InputError(cell_place(table, table.rows[r], column) + ": '" + cell +
                             "' is not a concentration");
        if (s0 && (c->value != s0->value ||
                   (c->unit ? c->unit->name : "") != (s0->unit ? s0->unit->name : "")))
            throw InputError(cell_place(table, table.rows[r], column) + ": S0 '" + cell +
                             "' differs from the curve's S0 above");
        s0 = c;
    }
    return s0;
}

}  // namespace

bool is_long_table(const Table& table) {
    const Columns c = columns_of(table);
    // A long table needs a time column, a value column and something naming the curves: either a
    // curve column, or an S0 column that can serve as the curve name.
    return !c.time.empty() && !c.value.empty() && (!c.curve.empty() || !c.s0.empty());
}

Dataset read_long_table(const Table& table, const TableOptions& options) {
    const Columns c = columns_of(table);
    // A long table carries its S0s in its own cells, so a --s0 list is refused.
    if (!options.s0.empty())
        throw InputError("--s0: " + table.source +
                         " is a long table: its S0s come from an S0 "
                         "column or the curve names");
    only(table, c.time, "time");
    const std::string value_name = only(table, c.value, "value");
    // Only refuses two or more S0 columns; with none, the S0s come from the curve names below.
    if (c.s0.size() > 1) only(table, c.s0, "S0");
    Dataset set{table.source, "table",       "", {}, table.notes, {}, table.header,
                table.format, table.regions, {}, {}};
    set.notes.push_back("long layout: times in '" + table.header[c.time[0]] + "', values in '" +
                        value_name + "'");
    const std::optional<std::size_t> blank = blank_column_of(table, options.blank_column);
    // A --blank name that matches no column is an error, not a silently missing blank.
    if (!options.blank_column.empty() && !blank)
        throw InputError(table.source + ": --blank: no column '" + options.blank_column + "'");
    if (blank) set.blank = blank_reads(table, *blank, set.notes);
    // The blank's mean is subtracted from every value read; the offset is 0 without a blank
    // column.
    const double offset = blank ? set.blank->mean : 0.0;
    Unit time_unit;
    // times is indexed by row, as times[r] below uses it, and read_times sets time_unit.
    const std::vector<double> times = read_times(table, c.time[0], options, time_unit);
    // Rows of each curve, curves in the order they first appear.
    std::vector<std::string> keys;
    std::map<std::string, std::vector<std::size_t>> rows_of;
    // The key joins the row's trimmed curve cells with spaces, e.g. well "A1" and replicate "2"
    // give "A1 2". With no curve column, the S0 cells are the key. rows_of lists each curve's
    // rows, and keys keeps the order of first appearance until the sort.
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::string key;
        for (std::size_t k : c.curve.empty() ? c.s0 : c.curve)
            key += (key.empty() ? "" : " ") + trimmed(table.rows[r].fields[k]);
        if (!rows_of.count(key)) keys.push_back(key);
        rows_of[key].push_back(r);
    }
    std::map<std::string, std::optional<Concentration>> s0_of;
    // Without an S0 column, a curve's name itself is parsed as its S0 (a name such as "10 uM"). A
    // name that is no concentration leaves the S0 nullopt.
    for (const std::string& key : keys)
        s0_of[key] = c.s0.empty() ? parse_concentration(key, table.decimal_comma)
                                  : s0_cell(table, c.s0[0], rows_of[key]);
    // Row order says nothing: curves go by S0 (in the units written), then by name.
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
        const auto& x = s0_of[a];
        const auto& y = s0_of[b];
        // Curves with an S0 come before those without one.
        if (x.has_value() != y.has_value()) return x.has_value();
        if (x && y) {
            // Each S0 is scaled by its unit's factor (1 when it has no unit), so differently
            // written units compare on one scale. Equal S0s, or two curves without one, fall back
            // to ordering by name.
            const double u = x->value * (x->unit ? x->unit->factor : 1.0);
            const double v = y->value * (y->unit ? y->unit->factor : 1.0);
            if (u != v) return u < v;
        }
        return a < b;
    });
    std::vector<std::optional<Concentration>> s0s;
    for (const std::string& key : keys)
        s0s.push_back(s0_of[key]);
    const std::optional<Unit> value_unit = header_unit(table, c.value[0]);
    const std::optional<Unit> s0_header = c.s0.empty() ? std::nullopt : header_unit(table, c.s0[0]);
    // signal is worked out from the options and the S0s, and is used only when signal_per_conc is
    // set.
    const std::optional<Unit> signal = signal_unit(options, s0s);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SourceCurve curve;
        curve.name = keys[i].empty() ? "(no name)" : keys[i];
        curve.column = value_name;
        curve.time = time_unit;
        curve.places = table.places;
        // Picks the curve's concentration unit: the signal unit when values are divided by a
        // signal per concentration, else the value header's unit, else --conc-unit. With none of
        // these the table is refused.
        const std::optional<Unit> unit = options.signal_per_conc ? signal
                                         : value_unit            ? value_unit
                                                                 : options.conc_unit;
        if (!unit)
            throw InputError(header_place(table) + ": column '" + value_name +
                             "' has no concentration unit: write it in the header "
                             "('concentration (uM)') or give --conc-unit");
        curve.conc = *unit;
        if (s0s[i]) {
            // An S0 cell's own unit wins over the S0 header's unit. The S0 is converted into the
            // curve's unit, and is kept as written when neither gives a unit.
            const std::optional<Unit> from = s0s[i]->unit ? s0s[i]->unit : s0_header;
            curve.nominal_s0 = from ? convert(s0s[i]->value, *from, *unit) : s0s[i]->value;
            curve.nominal_from =
                c.s0.empty() ? "curve name" : "column '" + table.header[c.s0[0]] + "'";
        }
        for (std::size_t r : rows_of[keys[i]]) {
            const auto v = read_value(table, table.rows[r], c.value[0], curve);
            // Rows for which read_value gives no value are skipped, so a curve can have fewer
            // points than rows.
            if (!v) continue;
            // E.g. a read of 1.2 with a blank mean of 0.2 and a signal per concentration of 0.5
            // gives (1.2 - 0.2) / 0.5 = 2.0.
            const double value =
                options.signal_per_conc ? (*v - offset) / *options.signal_per_conc : *v - offset;
            curve.points.push_back({times[r], value, table.rows[r].line});
        }
        set.curves.push_back(std::move(curve));
    }
    return set;
}

}  // namespace formats
