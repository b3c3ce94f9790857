/*
 * Reads a plate layout file, either a table of wells or plate grids, into a PlateLayout and
 * applies it to a Dataset's curves. read_plate_layout sniffs the bytes as workbook or text, tries
 * read_layout_grids first and otherwise falls back to rows_layout, which reads each row through
 * read_layout_cell into a LayoutEntry. Both paths end with index_entries, so find can use its
 * maps. apply_layout then matches each curve to an entry by well or by name and copies the entry's
 * S0, enzyme, measured kind and labels into it, or moves a standard's reads into set.standards. A
 * bad cell throws InputError naming source, line and column.
 */
#include "formats/plate_layout.h"

#include <cmath>
#include <set>
#include <unordered_set>

#include "formats/csv_records.h"
#include "formats/layout_grids.h"
#include "formats/plate_wells.h"
#include "formats/source_kind.h"
#include "formats/table_cells.h"
#include "formats/text_encoding.h"
#include "formats/workbook.h"

namespace formats {

namespace {

// One header of a rows layout: its role, its trimmed text, and the unit it writes for an amount
// column.
struct Column {
    LayoutRole role;
    std::string name;
    std::optional<Unit> unit;
};

// Builds the message prefix for a cell: "SOURCE:LINE: column 'NAME'".
std::string at(const std::string& source, int line, const std::string& column) {
    return source + ":" + std::to_string(line) + ": column '" + printable(column) + "'";
}

// A concentration cell: a number in the column's unit, or a number with its own unit.
void read_amount(const std::string& cell, const std::string& header,
                 const std::optional<Unit>& header_unit, const std::string& where,
                 const std::optional<Unit>& fallback, bool decimal_comma,
                 std::optional<double>& value, std::optional<Unit>& unit) {
    // A blank cell leaves value and unit untouched. The unit comes from the cell first, then the
    // column header, then --conc-unit. unit is set before value, and both only when the cell is
    // read, so this never sets value without a unit.
    if (trimmed(cell).empty()) return;
    const auto c = parse_concentration(cell, decimal_comma);
    if (!c)
        throw InputError(where + ": '" + printable(cell) +
                         "' is not a concentration: expected a number, with or without a unit");
    unit = c->unit ? c->unit : header_unit ? header_unit : fallback;
    if (!unit)
        throw InputError(where + ": '" + printable(cell) +
                         "' has no unit: write it in the header ('" + header +
                         " (uM)'), in the cell, or give --conc-unit");
    value = c->value;
}

void read_measured(const std::string& cell, const std::string& where, LayoutEntry& e) {
    const std::string text = lower_case(trimmed(cell));
    if (text.empty()) return;
    if (text == "substrate") {
        e.measured = Measured::SUBSTRATE;
        return;
    }
    // "product" with nothing after it means stoichiometry 1. Otherwise the text after "product"
    // must be a number above 0 and below 1e6, so "product 2" and "product2" are read, while
    // "products" or "product 0" throw.
    if (text.rfind("product", 0) == 0) {
        const std::string rest = trimmed(text.substr(7));
        const auto n = rest.empty() ? std::optional<double>(1.0) : parse_number(rest, false);
        if (n && *n > 0 && *n < 1e6) {
            e.measured = Measured::PRODUCT;
            e.stoichiometry = *n;
            return;
        }
    }
    throw InputError(where + ": '" + printable(cell) +
                     "': expected substrate, product, or product with its stoichiometry "
                     "('product 2')");
}

std::string column_or_name(const SourceCurve& c) {
    return c.column.empty() ? c.name : c.column;
}

// Moves the curve's points into the standard's reads, so the curve's data must not be used
// afterwards. e must hold a standard; read_amount sets its unit together with it.
StandardWell standard_well(SourceCurve& curve, const LayoutEntry& e) {
    StandardWell s;
    s.name = curve.name;
    s.well = curve.well;
    s.concentration = *e.standard;
    s.unit = *e.standard_unit;
    s.places = curve.places;
    s.reads = std::move(curve.points);
    s.fault = curve.fault;
    return s;
}

// The layout as a table: a header with a column `well`, a row per well.
PlateLayout rows_layout(const std::vector<Record>& records, const std::string& source,
                        const std::optional<Unit>& conc_unit, bool decimal_comma) {
    // Leading blank records are skipped, and the first non-blank record is the header.
    std::size_t first = 0;
    while (first < records.size() && records[first].blank())
        ++first;
    if (first == records.size())
        throw InputError(source + ": an empty layout: expected a header with a column 'well'");
    const Record& header = records[first];
    std::vector<Column> columns;
    std::optional<std::size_t> well;
    for (std::size_t c = 0; c < header.fields.size(); ++c) {
        const std::string name = trimmed(header.fields[c]);
        const LayoutRole role = layout_role(name);
        Column column{role, name, layout_column_unit(role, name, at(source, header.line, name))};
        if (column.role == LayoutRole::well) {
            // Exactly one header may have the well role ("well", "wells" or "column").
            if (well)
                throw InputError(at(source, header.line, name) +
                                 ": a second column naming the wells");
            well = c;
        }
        columns.push_back(column);
    }
    if (!well)
        throw InputError(source + ":" + std::to_string(header.line) +
                         ": no column 'well': expected one naming the data's wells or columns, "
                         "or plate grids (a row of column numbers 1 to 12, row letters A to H)");
    PlateLayout layout;
    layout.source = source;
    // A well comes once per plate: a `plate` column lets one layout describe several.
    std::optional<std::size_t> plate;
    // The last header spelled "plate", in any case, is the plate column. Its role is label, so it
    // is also kept as a label.
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (lower_case(columns[c].name) == "plate") plate = c;
    std::set<std::string> seen;
    for (std::size_t i = first + 1; i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.blank()) continue;
        LayoutEntry e;
        e.line = r.line;
        e.name = *well < r.fields.size() ? trimmed(r.fields[*well]) : "";
        if (e.name.empty())
            throw InputError(at(source, r.line, columns[*well].name) + ": no well named");
        e.well = canonical_well(e.name).value_or("");
        // The duplicate key is the plate cell plus a tab, followed by the canonical well, or by
        // the name when it is no well. So the same well on two plates is accepted, while A1 and
        // A01 on one plate count as one well when canonical_well maps both to A1.
        const std::string on_plate =
            plate && *plate < r.fields.size() ? trimmed(r.fields[*plate]) + "\t" : "";
        if (!seen.insert(on_plate + (e.well.empty() ? e.name : e.well)).second)
            throw InputError(at(source, r.line, columns[*well].name) + ": '" + printable(e.name) +
                             "' comes a second time");
        // Fields missing from a short row are read as empty cells.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].role == LayoutRole::well) continue;
            read_layout_cell(columns[c].role, columns[c].name, columns[c].unit,
                             c < r.fields.size() ? r.fields[c] : "",
                             at(source, r.line, columns[c].name), conc_unit, decimal_comma, e);
        }
        layout.entries.push_back(std::move(e));
    }
    // A header with only blank records below it is refused.
    if (layout.entries.empty())
        throw InputError(source + ":" + std::to_string(header.line) +
                         ": a header but no wells below it");
    return layout;
}

}  // namespace

LayoutRole layout_role(const std::string& header) {
    const std::string name = split_label(header).name;
    // Names are compared after split_label, so "s0 (uM)" has the s0 role; any name not listed here
    // becomes a group label.
    if (name == "well" || name == "wells" || name == "column") return LayoutRole::well;
    if (name == "s0" || name == "substrate" || name == "s0 nominal") return LayoutRole::s0;
    if (name == "enzyme" || name == "e0" || name == "e") return LayoutRole::enzyme;
    if (name == "measured") return LayoutRole::measured;
    if (name == "standard") return LayoutRole::standard;
    return LayoutRole::label;
}

std::optional<Unit> layout_column_unit(LayoutRole role, const std::string& header,
                                       const std::string& where) {
    const std::string unit = split_label(header).unit;
    const bool amount =
        role == LayoutRole::s0 || role == LayoutRole::enzyme || role == LayoutRole::standard;
    // Only s0, enzyme and standard headers carry a unit. A unit written on any other header is
    // ignored, not checked.
    if (!amount || unit.empty()) return std::nullopt;
    const auto u = concentration_unit(unit);
    if (!u) throw InputError(where + ": unknown concentration unit '" + printable(unit) + "'");
    return u;
}

void read_layout_cell(LayoutRole role, const std::string& header,
                      const std::optional<Unit>& header_unit, const std::string& cell,
                      const std::string& where, const std::optional<Unit>& conc_unit,
                      bool decimal_comma, LayoutEntry& e) {
    switch (role) {
        case LayoutRole::well:
            break;
        case LayoutRole::s0:
            read_amount(cell, header, header_unit, where, conc_unit, decimal_comma, e.s0,
                        e.s0_unit);
            break;
        case LayoutRole::enzyme:
            read_amount(cell, header, header_unit, where, conc_unit, decimal_comma, e.enzyme,
                        e.enzyme_unit);
            break;
        case LayoutRole::measured:
            read_measured(cell, where, e);
            break;
        case LayoutRole::standard:
            read_amount(cell, header, header_unit, where, conc_unit, decimal_comma, e.standard,
                        e.standard_unit);
            // The negated test refuses NaN and infinities as well as negative values.
            if (e.standard && !(*e.standard >= 0.0 && std::isfinite(*e.standard)))
                throw InputError(where + ": '" + printable(cell) +
                                 "': a standard's concentration is 0 or above");
            break;
        case LayoutRole::label:
            // A cell under an empty header is dropped. Every other cell is kept trimmed, even when
            // empty, in column order.
            if (!header.empty()) e.labels.push_back({header, trimmed(cell)});
            break;
    }
}

const LayoutEntry* PlateLayout::find(const std::string& well, const std::string& name) const {
    const std::string n = trimmed(name);
    // Without an index, a linear search gives the same answer the maps would: first a well match
    // over all entries, then a match on the trimmed name. Once built, the maps hold positions in
    // entries, so index_entries must run again after entries change.
    if (by_well_.empty() && by_name_.empty()) {
        if (!well.empty())
            for (const LayoutEntry& e : entries)
                if (e.well == well) return &e;
        for (const LayoutEntry& e : entries)
            if (e.name == n) return &e;
        return nullptr;
    }
    // The well is looked up as given; only the name is trimmed.
    if (!well.empty())
        if (const auto at = by_well_.find(well); at != by_well_.end()) return &entries[at->second];
    const auto at = by_name_.find(n);
    return at == by_name_.end() ? nullptr : &entries[at->second];
}

void PlateLayout::index_entries() {
    by_well_.clear();
    by_name_.clear();
    // The first entry of a well or name wins, as the search in order would find it.
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Entries without a canonical well can be reached only by name. Every entry is indexed by
        // name, including those that have a well.
        if (!entries[k].well.empty()) by_well_.emplace(entries[k].well, k);
        by_name_.emplace(entries[k].name, k);
    }
}

PlateLayout read_plate_layout(const std::string& bytes, const std::string& source,
                              const std::optional<Unit>& conc_unit, const std::string& sheet) {
    const SniffedSource sniffed = sniff_source(bytes, source);
    std::vector<LayoutPart> parts;
    if (sniffed.kind == SourceKind::workbook) {
        WorkbookSheets book = read_workbook_sheets(bytes, source, sheet, sheet.empty());
        for (WorkbookSheet& s : book.sheets)
            parts.push_back({s.where, s.name, std::move(s.records), false});
    } else if (sniffed.kind == SourceKind::text) {
        if (!sheet.empty())
            throw InputError("--layout-sheet: " + source + " is text, not a workbook");
        require_text(sniffed.decoded.text, source);
        // A text layout with no sniffed separator is read as comma-separated. Any other separator,
        // a semicolon say, makes its numbers use the decimal comma.
        char separator = sniff_separator(sniffed.decoded.text);
        if (!separator) separator = ',';
        parts.push_back(
            {source, "", split_records(sniffed.decoded.text, separator), separator != ','});
    } else {
        throw InputError(source + ": " + kind_name(sniffed.kind) +
                         ", not a layout: expected a table (CSV) or a workbook (.xlsx)");
    }
    // Grids are tried first, over all parts. Only when none are found is the first part read as a
    // table of wells.
    if (auto grids = read_layout_grids(parts, source, conc_unit)) {
        grids->index_entries();
        return *grids;
    }
    // No grid: the (first) part is a table of wells.
    PlateLayout layout = rows_layout(parts.front().records, parts.front().where, conc_unit,
                                     parts.front().decimal_comma);
    // Messages inside rows_layout name the part's place, but the layout itself is named by the
    // file.
    layout.source = source;
    layout.index_entries();
    return layout;
}

std::optional<PlateLayout> well_assignment_layout(const std::string& bytes,
                                                  const std::string& source,
                                                  const std::optional<Unit>& conc_unit) {
    WorkbookSheets book = read_workbook_sheets(bytes, source, "", true);
    for (WorkbookSheet& s : book.sheets) {
        // The sheet name is matched trimmed and in lower case. The first such sheet decides, so a
        // matching sheet without grids returns nullopt without looking at later sheets.
        if (lower_case(trimmed(s.name)) != "well assignment") continue;
        auto layout =
            read_layout_grids({{s.where, s.name, std::move(s.records), false}}, s.where, conc_unit);
        if (layout) {
            layout->description += " (the workbook's own plate map)";
            layout->index_entries();
        }
        return layout;
    }
    return std::nullopt;
}

void apply_layout(const PlateLayout& layout, Dataset& set,
                  const std::function<bool(const SourceCurve&)>& chosen) {
    // Wells the layout names that the data lack (an empty edge of the plate, a well never
    // read) are said at once; a layout naming none of the data's is another plate's.
    std::unordered_set<std::string> wells, names;
    // wells and names hold every way a curve may be addressed. wells gets the wells of the headers
    // and curves; names gets the trimmed headers and each curve's column, or its name when it has
    // no column.
    for (const std::string& column : set.columns) {
        wells.insert(well_of_header(column));
        names.insert(trimmed(column));
    }
    for (const SourceCurve& c : set.curves) {
        wells.insert(c.well);
        names.insert(column_or_name(c));
    }
    std::vector<std::string> missing;
    // An entry is missing when neither its well nor its name is among the data's.
    for (const LayoutEntry& e : layout.entries)
        if (!((!e.well.empty() && wells.count(e.well)) || names.count(e.name)))
            missing.push_back(e.well.empty() ? e.name : e.well);
    // When every entry is missing, the layout is taken as another plate's and refused; a partial
    // miss only becomes a note.
    if (missing.size() == layout.entries.size())
        throw InputError(layout.source + ": none of its " + std::to_string(missing.size()) +
                         " wells (" + printable(wells_text(missing)) + ") is a column of " +
                         set.source);
    if (!missing.empty())
        set.notes.push_back("layout " + layout.source + ": " + std::to_string(missing.size()) +
                            (missing.size() == 1 ? " well" : " wells") + " not in " + set.source +
                            ", no curve for " + (missing.size() == 1 ? "it" : "them") + ": " +
                            wells_text(missing));
    std::vector<SourceCurve> kept;
    for (SourceCurve& curve : set.curves) {
        // A curve the layout does not name is kept only when chosen says so. Otherwise it is
        // recorded in curves_left_out with the reason.
        const LayoutEntry* e = layout.find(curve.well, column_or_name(curve));
        if (e == nullptr) {
            if (chosen(curve)) {
                kept.push_back(std::move(curve));
            } else {
                set.curves_left_out.push_back("'" + curve.name + "': not in the layout " +
                                              layout.source);
            }
            continue;
        }
        if (e->standard) {
            // A standard's well leaves the curves: its reads move into set.standards and the curve
            // is not kept.
            set.standards.push_back(standard_well(curve, *e));
            continue;
        }
        // The layout's S0 replaces one taken from a curve name or a table column, but not one
        // already set from --s0 or a layout. It is converted into the curve's concentration unit
        // when the layout gives a unit.
        if (e->s0 && curve.nominal_from != "layout" && curve.nominal_from != "--s0") {
            curve.nominal_s0 = e->s0_unit ? convert(*e->s0, *e->s0_unit, curve.conc) : *e->s0;
            curve.nominal_from = "layout";
        }
        if (e->enzyme) {
            curve.enzyme = e->enzyme;
            curve.enzyme_unit = *e->enzyme_unit;
        }
        if (e->measured) {
            curve.measured = *e->measured;
            curve.stoichiometry = e->stoichiometry;
        }
        // The layout's labels and amounts are appended after the curve's own.
        curve.labels.insert(curve.labels.end(), e->labels.begin(), e->labels.end());
        curve.amounts.insert(curve.amounts.end(), e->amounts.begin(), e->amounts.end());
        kept.push_back(std::move(curve));
    }
    set.curves = std::move(kept);
    // The note counts all layout entries, including those that matched no curve.
    set.notes.push_back("layout " + layout.source + ": " + std::to_string(layout.entries.size()) +
                        " wells" + (layout.description.empty() ? "" : ", " + layout.description));
}

}  // namespace formats
