/*
 * Flags pairs of consecutive numeric cells in one column whose magnitudes differ by about a factor
 * of 1000, returning one message per pair and leaving the values themselves alone.
 */
#include "formats/value_jumps.h"

#include <algorithm>
#include <cmath>

#include "formats/table_cells.h"
#include "formats/units.h"

namespace formats {

namespace {

struct Read {
    double value;
    int line;
    std::string format;
};

std::string format_text(const Read& r, const std::string& places) {
    const std::string where = places + " " + std::to_string(r.line);
    if (r.format == "text") return where + " text";
    return where + " a number formatted '" + r.format + "'";
}

}  // namespace

std::vector<std::string> value_jumps(const Table& table, std::size_t column) {
    std::vector<Read> reads;
    // Cells that do not parse are skipped, so a gap does not break a pair: the two numbers around
    // it are compared.
    for (const Record& row : table.rows)
        if (const auto v = parse_number(row.fields[column], table.decimal_comma))
            reads.push_back(
                {*v, line_of(row, column), column < row.formats.size() ? row.formats[column] : ""});
    if (reads.size() < 2) return {};
    double largest = 0.0;
    for (const Read& r : reads)
        largest = std::max(largest, std::fabs(r.value));
    const double floor = JUMP_FLOOR * largest;
    std::vector<std::string> found;
    for (std::size_t i = 1; i < reads.size(); ++i) {
        const Read &a = reads[i - 1], &b = reads[i];
        const double small = std::min(std::fabs(a.value), std::fabs(b.value));
        const double large = std::max(std::fabs(a.value), std::fabs(b.value));
        // Pairs holding a zero, and pairs whose larger magnitude is below a tenth of the column's
        // largest, are passed over.
        if (!(small > 0.0) || large < floor) continue;
        const double ratio = large / small;
        // Kept when the ratio lies between 1000 / 3.16 (about 316) and 3160: 1044 after 1.041
        // gives about 1003.
        if (ratio < JUMP_RATIO / JUMP_SPREAD || ratio > JUMP_RATIO * JUMP_SPREAD) continue;
        const bool up = std::fabs(b.value) > std::fabs(a.value);
        std::string text = table.places + " " + std::to_string(b.line) + ": " +
                           brief_number(b.value) + " after " + brief_number(a.value) + " (" +
                           table.places + " " + std::to_string(a.line) + "), about " +
                           (up ? "1000 times it" : "a thousandth of it");
        // The cells' formats are added only when both have one.
        if (!a.format.empty() && !b.format.empty())
            text += " (" + format_text(a, table.places) + ", " + format_text(b, table.places) + ")";
        found.push_back(text + ": a decimal point read as a thousands separator? check the cells");
    }
    return found;
}

}  // namespace formats
