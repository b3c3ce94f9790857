/*
 * Reads a spreadsheet workbook, a zip of XML parts, into the table the other readers frame. The
 * package's root relationships lead to the workbook part, and its own relationships give the sheet
 * parts, the shared-string table and the cell styles. These are loaded once and shared through a
 * SheetContext. Each chosen sheet's rows become records of trimmed cell texts, with numbers styled
 * as dates or times rewritten as text. read_workbook_table then rebuilds a Magellan kinetic sheet
 * itself or tags Gen5, SkanIt and Spark sheets before framing, and read_workbook turns that table
 * into a dataset.
 */
#include "formats/workbook.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "formats/plate_wells.h"
#include "formats/table_cells.h"
#include "formats/table_reader.h"
#include "formats/text_encoding.h"
#include "formats/xml_part.h"
#include "formats/zip_archive.h"

namespace formats {

namespace {

constexpr std::size_t MAX_COLUMNS = 16384;  // XFD, the last column a sheet has
constexpr double SECONDS_PER_DAY = 86400;
// Times are shown to the microsecond: a day fraction carries about 1e-11 s of rounding.
constexpr double CLOCK_RESOLUTION = 1e6;
constexpr double LAST_DAY = 2958466;  // 9999-12-31 + 1 in the 1900 system

// How a numeric cell is shown, decided from its number format: a custom code or a built-in id.
// Only number leaves the value as written.
enum class Style { number, date, time, elapsed, date_time };

// ---- parts and relationships ----

std::string folder_of(const std::string& part) {
    // Keeps the trailing slash so a relative target can be appended directly: "xl/workbook.xml"
    // gives "xl/", and a part at the root gives "".
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// A relationship's target, relative to the folder of the part it belongs to, or absolute.
std::string resolve(const std::string& from_part, const std::string& target) {
    // A leading slash makes the target absolute, so the folder of from_part plays no part.
    if (!target.empty() && target[0] == '/') return entry_name(target);
    std::string path = folder_of(from_part) + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits on '/', dropping empty and '.' segments and letting '..' remove the segment before
    // it; a '..' with nothing before it is dropped. The <= also handles the last segment, which is
    // empty when the path ends in '/'. Example: from "xl/workbook.xml", "worksheets/sheet1.xml"
    // gives "xl/worksheets/sheet1.xml" and "../docProps/app.xml" gives "docProps/app.xml".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string p = path.substr(start, end - start);
        if (p == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!p.empty() && p != ".") {
            parts.push_back(p);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// A part's relationships sit in a _rels folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and the empty part name gives "_rels/.rels", the package's own
// relationships.
std::string rels_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos
               ? "_rels/" + part + ".rels"
               : part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
}

// Relationship id -> (type, target part).
std::map<std::string, std::pair<std::string, std::string>> relationships(
    const ZipArchive& zip, const std::string& part, const std::string& source) {
    std::map<std::string, std::pair<std::string, std::string>> found;
    const std::string rels = rels_of(part);
    // A part without a relationships entry yields an empty map, not an error; the callers then
    // fall back or report the missing id.
    if (zip.find(rels).empty()) return found;
    pugi::xml_document doc;
    parse_xml(doc, zip.read(rels), source + ": " + rels);
    for (const pugi::xml_node& r : children_named(doc.document_element(), "Relationship"))
        found[attribute(r, "Id")] = {attribute(r, "Type"), resolve(part, attribute(r, "Target"))};
    return found;
}

std::string workbook_part(const ZipArchive& zip, const std::string& source) {
    // The map is ordered by id, so the first officeDocument type in id order wins; comparing only
    // the type's last 14 characters accepts any namespace prefix before it.
    for (const auto& [id, rel] : relationships(zip, "", source))
        if (rel.first.size() >= 14 &&
            rel.first.compare(rel.first.size() - 14, 14, "officeDocument") == 0)
            return rel.second;
    // With no root relationships or no such type, the usual workbook location is tried.
    return "xl/workbook.xml";
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// ---- strings ----

// "_x000D_" is a CR, "_x005F_" an underscore that would start such a sequence.
std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape takes seven characters: '_x', four hex digits and '_'. A shorter run at the
        // end of the text or non-hex digits are copied as they are.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            const std::string hex = text.substr(i + 2, 4);
            if (hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
                const unsigned code = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
                // The code is written as UTF-8: one byte below 0x80, two below 0x800 (0x00E9
                // becomes C3 A9), else three; four hex digits cap it at 0xFFFF.
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                // Skips the rest of the sequence; the loop's ++i then passes the closing
                // underscore.
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A string item: a plain <t>, or rich-text runs <r><t>; phonetic runs <rPh> are skipped.
std::string string_item(const pugi::xml_node& si) {
    std::string text;
    // Only direct <t> children and the <t> of each <r> are kept, so phonetic runs and run
    // properties add nothing; escapes are undone once, on the joined text.
    for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
        const std::string name = local_name(c);
        if (name == "t") text += c.text().get();
        if (name == "r") text += child_named(c, "t").text().get();
    }
    return unescaped(text);
}

std::vector<std::string> shared_strings(const ZipArchive& zip, const std::string& part,
                                        const std::string& source) {
    std::vector<std::string> strings;
    // With no shared-string part the table stays empty, so any cell that refers to a shared string
    // later fails its index check in cell_text.
    if (part.empty() || zip.find(part).empty()) return strings;
    pugi::xml_document doc;
    parse_xml(doc, zip.read(part), source + ": " + part);
    for (const pugi::xml_node& si : children_named(doc.document_element(), "si"))
        strings.push_back(string_item(si));
    return strings;
}

// ---- styles ----

Style style_of_code(const std::string& code) {
    // Scans the code one character at a time, skipping quoted literals, the character after a
    // backslash, underscore or asterisk, and bracketed sections. A bracket counts only when it
    // holds h, m and s alone ([h], [mm], [ss]), and then marks an elapsed time.
    bool date = false, time = false, month_or_minute = false, elapsed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
        if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            if (end == std::string::npos) break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown as it is, or pads
        } else if (c == '[') {
            const std::size_t end = code.find(']', i);
            if (end == std::string::npos) break;
            const std::string inside = lower_case(code.substr(i + 1, end - i - 1));
            if (!inside.empty() && inside.find_first_not_of("hms") == std::string::npos) {
                elapsed = time = true;
            }
            i = end;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'm') {
            month_or_minute = true;
        }
    }
    // An m counts as minutes only when the code also has an h or s. So "m/d/yyyy" is a date,
    // "mm:ss" a time and "[h]:mm:ss" elapsed, while "General" and "0.00E+00" stay numbers.
    if (month_or_minute && !time) date = true;
    // Elapsed is checked first so that durations beyond a day are not wrapped to a clock time.
    if (elapsed) return Style::elapsed;
    if (date && time) return Style::date_time;
    if (date) return Style::date;
    if (time) return Style::time;
    return Style::number;
}

// Ids without a custom numFmt are classed by fixed ranges; an unknown id counts as a number, so
// its value is shown as written.
Style builtin_style(int id) {
    if (id >= 14 && id <= 17) return Style::date;
    if (id >= 18 && id <= 21) return Style::time;
    if (id == 22) return Style::date_time;
    if (id == 45 || id == 47) return Style::time;
    if (id == 46) return Style::elapsed;
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return Style::date;
    return Style::number;
}

// The codes of the built-in number formats a plate's numbers carry; others by their id.
std::string builtin_code(int id) {
    static const std::map<int, const char*> CODES = {{0, "General"},   {1, "0"},
                                                     {2, "0.00"},      {3, "#,##0"},
                                                     {4, "#,##0.00"},  {9, "0%"},
                                                     {10, "0.00%"},    {11, "0.00E+00"},
                                                     {12, "# ?/?"},    {13, "# ?\?/?\?"},
                                                     {14, "m/d/yyyy"}, {20, "h:mm"},
                                                     {21, "h:mm:ss"},  {22, "m/d/yyyy h:mm"},
                                                     {45, "mm:ss"},    {46, "[h]:mm:ss"},
                                                     {47, "mm:ss.0"},  {48, "##0.0E+0"},
                                                     {49, "@"}};
    const auto it = CODES.find(id);
    // Ids missing from the table get a descriptive placeholder instead of a code, so cell_format
    // still names them.
    return it != CODES.end() ? it->second : "built-in format " + std::to_string(id);
}

// One entry per cellXfs xf, in document order: a cell's s attribute indexes this list. The
// defaults match a cell with no style.
struct CellFormat {
    Style style = Style::number;
    std::string code = "General";
};

std::vector<CellFormat> cell_styles(const ZipArchive& zip, const std::string& part,
                                    const std::string& source) {
    std::vector<CellFormat> styles;
    if (part.empty() || zip.find(part).empty()) return styles;
    pugi::xml_document doc;
    parse_xml(doc, zip.read(part), source + ": " + part);
    const pugi::xml_node root = doc.document_element();
    std::map<int, std::string> custom;
    for (const pugi::xml_node& f : children_named(child_named(root, "numFmts"), "numFmt"))
        custom[f.attribute("numFmtId").as_int()] = attribute(f, "formatCode");
    for (const pugi::xml_node& xf : children_named(child_named(root, "cellXfs"), "xf")) {
        const int id = xf.attribute("numFmtId").as_int();
        const auto it = custom.find(id);
        styles.push_back(it != custom.end() ? CellFormat{style_of_code(it->second), it->second}
                                            : CellFormat{builtin_style(id), builtin_code(id)});
    }
    return styles;
}

// ---- cells ----

// Days since 1899-12-30 (or 1904-01-01) to a civil date.
std::string date_text(double days, bool date1904, bool with_time) {
    // Only the whole days pick the date; the fraction is the clock time appended when with_time is
    // set.
    const double whole = std::floor(days);
    // The 1904 shift moves a 1904-system serial onto the 1900-system count. Worked: day 25569
    // gives z = 719468, era = 4, doe = 135080, yoe = 369, doy = 306, mp = 10, so d = 1, m = 1 and
    // y = 369 + 1600 + 1 = 1970, that is 1970-01-01.
    long z = static_cast<long>(whole) + (date1904 ? 1462 : 0) - 25569 + 719468;  // to 1970 epoch
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so January and February fall in the next year, which the (m <=
    // 2) term adds to y.
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2);
    char text[96];
    std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", y, m, d);
    std::string out = text;
    if (with_time) out += " " + clock_text(days - whole, false);
    return out;
}

// Bijective base 26 from a 0-based column: 0 gives A, 25 Z, 26 AA. For 27, c = 28 yields B, then c
// = 1 puts A in front, giving AB.
std::string column_letters(std::size_t column) {
    std::string letters;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters;
}

// "B12" -> column 1 (from 0); nullopt when the reference is not a cell's.
std::optional<std::size_t> column_of(const std::string& ref) {
    std::size_t column = 0, i = 0;
    // Reads at most four upper-case letters and ignores the digits after them. Lower case or no
    // letters give nullopt. "AB3" gives 1*26+2 = 28, returned as 27; anything past 16384 (XFD) is
    // refused.
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4)
        column = column * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
    if (i == 0 || column > MAX_COLUMNS) return std::nullopt;
    return column - 1;
}

// Holds references to the workbook-wide string and style tables, so it must not outlive the
// vectors in read_workbook_sheets; where begins every error message.
struct SheetContext {
    const std::vector<std::string>& strings;
    const std::vector<CellFormat>& styles;
    bool date1904;
    std::string where;
};

std::string cell_text(const pugi::xml_node& c, const SheetContext& x, const std::string& ref) {
    const std::string type = attribute(c, "t");
    const std::string value = child_named(c, "v").text().get();
    // A shared-string index must be a whole number inside the table; 2.5, -1 or an index equal to
    // the table's size throws, with the table size in the message.
    if (type == "s") {
        const auto index = parse_number(value, false);
        if (!index || *index < 0 || *index >= static_cast<double>(x.strings.size()) ||
            *index != std::floor(*index))
            throw InputError(x.where + ", cell " + ref + ": shared string " + printable(value) +
                             " is not in the table of " + std::to_string(x.strings.size()));
        return x.strings[static_cast<std::size_t>(*index)];
    }
    if (type == "inlineStr") return string_item(child_named(c, "is"));
    // Formula strings, error cells and cells of type d keep their written value, with escapes
    // undone.
    if (type == "str" || type == "e" || type == "d") return unescaped(value);
    if (type == "b") return value == "1" ? "TRUE" : "FALSE";
    if (value.empty()) return "";
    const auto number = parse_number(value, false);
    // A value that does not parse as a number is returned as written.
    if (!number) return value;
    // A missing or out-of-range s attribute falls back to number, so the value is shown as
    // written.
    const std::size_t s = static_cast<std::size_t>(c.attribute("s").as_uint());
    const Style style = s < x.styles.size() ? x.styles[s].style : Style::number;
    // Beyond 31 December 9999 no date or duration is meant: the number is shown as it is.
    if (*number < 0 || *number >= LAST_DAY || style == Style::number) return value;
    switch (style) {
        // A time style keeps only the day's fraction, so 1.5 shows as 12:00:00; elapsed keeps
        // whole days, so 1.25 shows as 30:00:00.
        case Style::time:
            return clock_text(*number - std::floor(*number), false);
        case Style::elapsed:
            return clock_text(*number, true);
        case Style::date:
            return date_text(*number, x.date1904, false);
        case Style::date_time:
            return date_text(*number, x.date1904, true);
        case Style::number:
            break;
    }
    return value;
}

// How the sheet shows a cell's value: "text", "boolean", "error", or a number's format code.
std::string cell_format(const pugi::xml_node& c, const SheetContext& x) {
    // Types s, inlineStr and str are text whatever their style; only numeric cells consult the
    // style's code, with General for no s or an out-of-range one.
    const std::string type = attribute(c, "t");
    if (type == "s" || type == "inlineStr" || type == "str") return "text";
    if (type == "b") return "boolean";
    if (type == "e") return "error";
    const std::size_t s = static_cast<std::size_t>(c.attribute("s").as_uint());
    return s < x.styles.size() ? x.styles[s].code : "General";
}

// The sheet's rows as records: a run of missing rows is one blank record.
std::vector<Record> sheet_records(const std::string& xml, const SheetContext& x) {
    pugi::xml_document doc;
    parse_xml(doc, xml, x.where);
    const pugi::xml_node data = child_named(doc.document_element(), "sheetData");
    std::vector<Record> records;
    std::size_t cells = 0;
    // next_row is the row number expected next; a row without r takes it, so unnumbered rows count
    // on from the last.
    long next_row = 1;
    for (const pugi::xml_node& row : children_named(data, "row")) {
        const long r = row.attribute("r") ? row.attribute("r").as_int() : next_row;
        // Rows must ascend and stay within 1048576; a repeated or earlier row number throws.
        if (r < next_row || r > 1048576)
            throw InputError(x.where + ": row " + std::to_string(r) + " out of order");
        // A gap of any size becomes one empty record carrying the first missing row's number, so
        // later stages see a break without one record per missing row.
        if (r > next_row) records.push_back({static_cast<int>(next_row), {}, {}, {}});
        Record record{static_cast<int>(r), {}, {}, {}};
        std::size_t next_column = 0;
        for (const pugi::xml_node& c : children_named(row, "c")) {
            const std::string ref = attribute(c, "r");
            std::optional<std::size_t> column =
                ref.empty() ? std::optional(next_column) : column_of(ref);
            if (!column || *column < next_column)
                throw InputError(x.where + ": cell '" + printable(ref) + "' in row " +
                                 std::to_string(r) +
                                 ": expected a cell reference after the one before");
            // The budget counts skipped columns too: cells A1 and D1 add 1 and then 3, since D1
            // first pads fields with empty strings up to three.
            cells += *column + 1 - record.fields.size();
            if (cells > MAX_SHEET_CELLS)
                throw InputError(x.where + ": more than " + std::to_string(MAX_SHEET_CELLS) +
                                 " cells: too large a sheet for a plate's data");
            record.fields.resize(*column);
            record.fields.push_back(trimmed(
                cell_text(c, x, ref.empty() ? column_letters(*column) + std::to_string(r) : ref)));
            // formats is padded in step with fields, so both hold one entry per column.
            record.formats.resize(*column);
            record.formats.push_back(cell_format(c, x));
            next_column = *column + 1;
        }
        records.push_back(std::move(record));
        next_row = r + 1;
    }
    return records;
}

// ---- recognised sheets ----

bool any_cell(const std::vector<Record>& records, const std::string& text, std::size_t column) {
    // Matches the whole cell in one column only; rows too short for that column are skipped.
    for (const Record& r : records)
        if (column < r.fields.size() && r.fields[column] == text) return true;
    return false;
}

// Matches a prefix in any cell of any row.
bool any_cell_starting(const std::vector<Record>& records, const std::string& start) {
    for (const Record& r : records)
        for (const std::string& f : r.fields)
            if (f.rfind(start, 0) == 0) return true;
    return false;
}

// "Monday, January 15, 2024: 10:32:37 / 30 sec / 30.0°C" -> 30, "30.0°C".
std::optional<std::pair<double, std::string>> magellan_cycle(const std::string& cell) {
    // Needs two ' / ' separators, with a number followed by the word sec between them. The number
    // becomes the time in seconds, and everything after the second separator is kept as the
    // temperature text; any other cell gives nullopt, which is how such a sheet is recognised.
    const std::size_t a = cell.find(" / ");
    if (a == std::string::npos) return std::nullopt;
    const std::size_t b = cell.find(" / ", a + 3);
    if (b == std::string::npos) return std::nullopt;
    const std::string elapsed = trimmed(cell.substr(a + 3, b - a - 3));
    const std::size_t blank = elapsed.find(' ');
    if (blank == std::string::npos || trimmed(elapsed.substr(blank)) != "sec") return std::nullopt;
    const auto seconds = parse_number(elapsed.substr(0, blank), false);
    if (!seconds) return std::nullopt;
    return std::pair{*seconds, trimmed(cell.substr(b + 3))};
}

Table magellan_table(const std::vector<Record>& records, const std::string& source) {
    // Each cycle line becomes one row, its time and temperature in the first two columns; wells
    // are then appended as further columns.
    Table t;
    t.source = source;
    t.places = "row";
    t.header = {"Time (s)", "Temperature"};
    std::vector<int> cycle_rows;
    for (const Record& r : records)
        if (!r.fields.empty())
            if (const auto cycle = magellan_cycle(r.fields[0])) {
                t.rows.push_back(
                    {r.line, {number_text(cycle->first), cycle->second}, {r.line, r.line}, {}});
                cycle_rows.push_back(r.line);
            }
    const std::size_t cycles = t.rows.size();
    // front() has an entry because read_workbook_table calls this only after some first cell
    // parsed as a cycle.
    t.header_line = cycle_rows.front();
    // Rows of a well name followed by one value per cycle, several wells to a row.
    for (const Record& r : records) {
        std::size_t c = 0;
        while (c < r.fields.size()) {
            const std::string& name = r.fields[c];
            // Cells that are not well names are passed over, so labels and empty cells between
            // blocks do not matter.
            if (!canonical_well(name)) {
                ++c;
                continue;
            }
            // The well needs all its values after it: with 3 cycles, a name at c needs cells c+1
            // to c+3, so fields.size() must exceed c + 3.
            if (c + cycles >= r.fields.size())
                throw InputError(source + ":" + std::to_string(r.line) + ": well '" +
                                 printable(name) + "' has fewer values than the " +
                                 std::to_string(cycles) + " cycles");
            t.header.push_back(name);
            for (std::size_t k = 0; k < cycles; ++k) {
                // The k-th value after the name goes to cycle k's row; field_lines records the
                // sheet row it came from.
                t.rows[k].fields.push_back(r.fields[c + 1 + k]);
                t.rows[k].field_lines.push_back(r.line);
                // formats is padded to the fields before it, so each row keeps one format per
                // field even when the source row had fewer.
                t.rows[k].formats.resize(t.rows[k].fields.size() - 1);
                t.rows[k].formats.push_back(c + 1 + k < r.formats.size() ? r.formats[c + 1 + k]
                                                                         : "");
            }
            // Jumps past the name and its values, so a value that reads as a well name is not
            // taken as one.
            c += cycles + 1;
        }
    }
    // Two header columns means only time and temperature: no well was found.
    if (t.header.size() == 2)
        throw InputError(source + ": a Magellan sheet of " + std::to_string(cycles) +
                         " cycles but no well followed by its values");
    t.time_column = 0;
    t.notes.push_back("Magellan kinetic sheet: " + std::to_string(cycles) +
                      " cycles (times in s from "
                      "the cycle lines), " +
                      std::to_string(t.header.size() - 2) + " wells");
    return t;
}

// Gen5 leaves the first time (0:00:00) empty.
void gen5_first_time(Table& t) {
    // Only a column headed exactly Time with an empty first cell is filled, and each fill adds a
    // note.
    for (std::size_t c = 0; c < t.header.size(); ++c) {
        if (t.header[c] != "Time" || t.rows.empty() || !t.rows[0].fields[c].empty()) continue;
        t.rows[0].fields[c] = "0:00:00";
        t.notes.push_back("row " + std::to_string(t.rows[0].line) +
                          ": the first time is empty, as Gen5 writes 0:00:00: read as 0:00:00");
    }
}

}  // namespace

std::string clock_text(double days, bool elapsed) {
    // Rounds to the microsecond first, so a fraction stored a hair below a second lands on it. A
    // clock time wraps at a day, while an elapsed one keeps counting hours, so 1.25 days elapsed
    // gives 30:00:00.
    double seconds = std::round(days * SECONDS_PER_DAY * CLOCK_RESOLUTION) / CLOCK_RESOLUTION;
    if (!elapsed) seconds = std::fmod(seconds, SECONDS_PER_DAY);
    const long whole = static_cast<long>(std::floor(seconds));
    const double fraction = seconds - static_cast<double>(whole);
    char text[64];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    std::string out = text;
    // Fractional seconds follow with trailing zeros removed: 1.25 s gives 0:00:01.25, and whole
    // seconds get no decimal point.
    if (fraction > 0) {
        std::snprintf(text, sizeof text, "%.6f", fraction);
        std::string digits = text + 1;  // ".250000"
        while (digits.back() == '0')
            digits.pop_back();
        out += digits;
    }
    return out;
}

WorkbookSheets read_workbook_sheets(const std::string& bytes, const std::string& source,
                                    const std::string& sheet, bool every) {
    const ZipArchive zip(bytes, source);
    const std::string workbook = workbook_part(zip, source);
    pugi::xml_document book;
    parse_xml(book, zip.read(workbook), source + ": " + workbook);
    const pugi::xml_node root = book.document_element();
    // The 1904 date system is on when workbookPr says 1 or true; date_text then shifts every date
    // serial by it.
    const bool date1904 =
        std::string(child_named(root, "workbookPr").attribute("date1904").value()) == "1" ||
        std::string(child_named(root, "workbookPr").attribute("date1904").value()) == "true";
    const auto rels = relationships(zip, workbook, source);
    const std::vector<pugi::xml_node> sheets = children_named(child_named(root, "sheets"), "sheet");
    if (sheets.empty()) throw InputError(source + ": " + workbook + ": a workbook without sheets");
    std::vector<const pugi::xml_node*> chosen;
    std::string names;
    for (const pugi::xml_node& s : sheets) {
        names += (names.empty() ? "'" : ", '") + printable(attribute(s, "name")) + "'";
        // With no sheet name, every keeps all sheets and otherwise only the first; with a name,
        // only the first sheet so named is taken. Every name is still gathered for the error
        // message.
        const bool wanted = sheet.empty() ? every || chosen.empty()
                                          : chosen.empty() && attribute(s, "name") == sheet;
        // chosen points into sheets, which lives until the end of this function.
        if (wanted) chosen.push_back(&s);
    }
    if (chosen.empty())
        throw InputError(source + ": no sheet '" + printable(sheet) + "'; its sheets: " + names);
    std::string strings_part, styles_part;
    // The string and style parts are found by the ending of their relationship type. If several
    // match, the last in id order wins; if none does, the tables stay empty.
    for (const auto& [id, r] : rels) {
        if (ends_with(r.first, "/sharedStrings")) strings_part = r.second;
        if (ends_with(r.first, "/styles")) styles_part = r.second;
    }
    const std::vector<std::string> strings = shared_strings(zip, strings_part, source);
    const std::vector<CellFormat> styles = cell_styles(zip, styles_part, source);
    WorkbookSheets out;
    // count is the number of sheets in the workbook, not of those read, so callers can say which
    // of how many was used.
    out.count = sheets.size();
    for (const pugi::xml_node* s : chosen) {
        const std::string name = attribute(*s, "name");
        const auto rel = rels.find(attribute(*s, "id"));
        if (rel == rels.end())
            throw InputError(source + ": sheet '" + printable(name) + "' has no part in " +
                             rels_of(workbook));
        const std::string where = source + " (sheet '" + printable(name) + "')";
        const SheetContext context{strings, styles, date1904, where};
        out.sheets.push_back({name, where, sheet_records(zip.read(rel->second.second), context)});
    }
    return out;
}

Table read_workbook_table(const std::string& bytes, const std::string& source,
                          const TableOptions& options) {
    // every is false, so book.sheets holds exactly one sheet: the named one or the first.
    WorkbookSheets book = read_workbook_sheets(bytes, source, options.sheet, false);
    WorkbookSheet& sheet = book.sheets.front();
    const std::string& name = sheet.name;
    const std::string where = sheet.where;
    TableText text;
    text.source = where;
    text.records = std::move(sheet.records);
    text.places = "row";
    const std::string which =
        "workbook, sheet '" + name + "'" +
        (book.count > 1 ? " (" + std::string(options.sheet.empty() ? "the first" : "--sheet") +
                              " of " + std::to_string(book.count) + ")"
                        : "");
    Table table;
    const std::vector<Record>& cells = text.records;
    std::string maker;
    bool magellan = false;
    // A Magellan sheet is recognised by any first-column cell that parses as a cycle line, and
    // this takes precedence over the maker checks.
    for (const Record& r : cells)
        magellan = magellan || (!r.fields.empty() && magellan_cycle(r.fields[0]));
    if (magellan) {
        table = magellan_table(cells, where);
    } else {
        // Other makers are told apart by marker cells, Gen5 first. The maker names only the format
        // and a note, except that a Gen5 table also gets its empty first time filled after
        // framing.
        if (any_cell(cells, "Software Version", 0) && any_cell(cells, "Procedure Details", 0))
            maker = "Gen5 workbook";
        else if (any_cell(cells, "Measurement results", 0) || any_cell(cells, "avg. time [s]", 1))
            maker = "SkanIt report sheet";
        else if (any_cell_starting(cells, "Application: SparkControl") ||
                 any_cell_starting(cells, "Device: Spark") || any_cell_starting(cells, "Cycle Nr."))
            maker = "Tecan Spark result sheet";
        table = frame_table(std::move(text), options);
        if (maker == "Gen5 workbook") gen5_first_time(table);
    }
    table.places = "row";
    table.format = magellan ? "Magellan kinetic sheet" : maker.empty() ? "workbook" : maker;
    // The sheet description comes first, then the maker's note, then the notes from framing.
    std::vector<std::string> notes = {which};
    if (!maker.empty())
        notes.push_back(maker + ": the table at row " + std::to_string(table.header_line));
    notes.insert(notes.end(), table.notes.begin(), table.notes.end());
    table.notes = std::move(notes);
    return table;
}

Dataset read_workbook(const std::string& bytes, const std::string& source,
                      const TableOptions& options) {
    // Every curve is labelled with row places, as the table was, and the dataset's source is the
    // workbook's name rather than the sheet's where.
    Dataset set = read_framed_table(read_workbook_table(bytes, source, options), options);
    set.source = source;
    for (SourceCurve& c : set.curves)
        c.places = "row";
    return set;
}

}  // namespace formats
