/*
 * Converts well names between text and row and column places on a plate of up to 32 rows and 48
 * columns. place_of is the only parser and name_of the only printer, so every function here reads
 * wells through them: canonical_well round-trips a name, and wells_text merges runs of names along
 * a row. well_of_header finds the well a column header names, while parse_well_list and covers
 * read and match option lists of wells, blocks and column names.
 */
#include "formats/plate_wells.h"

#include <cctype>

#include "formats/dataset.h"
#include "formats/table_cells.h"

namespace formats {

namespace {

constexpr int MAX_ROWS = 32;     // a 1536-well plate: A-Z, AA-AF
constexpr int MAX_COLUMNS = 48;  // and 48 columns

struct Place {
    int row = 0;     // from 1
    int column = 0;  // from 1
};

// Accepts one capital, or two capitals starting with "A", then an optional single space, then 1 to
// 3 digits with nothing after. For example, "A01" gives row 1, column 1, and "AF48" gives 32 and
// 48. "AG1" (row 33), "A0001", "B" and "a1" are rejected.
std::optional<Place> place_of(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && i < 2 && text[i] >= 'A' && text[i] <= 'Z')
        ++i;
    if (i == 0) return std::nullopt;
    const int row = i == 1 ? text[0] - 'A' + 1 : 26 + text[1] - 'A' + 1;
    if (i == 2 && text[0] != 'A') return std::nullopt;
    if (i < text.size() && text[i] == ' ') ++i;
    const std::size_t digits = i;
    int column = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - digits < 3)
        column = column * 10 + (text[i++] - '0');
    if (i == digits || i != text.size()) return std::nullopt;
    if (row > MAX_ROWS || column < 1 || column > MAX_COLUMNS) return std::nullopt;
    return Place{row, column};
}

// The inverse of place_of, without zero padding: row 27 and column 5 give "AA5".
std::string name_of(const Place& p) {
    std::string row = p.row <= 26 ? std::string(1, static_cast<char>('A' + p.row - 1))
                                  : "A" + std::string(1, static_cast<char>('A' + p.row - 27));
    return row + std::to_string(p.column);
}

}  // namespace

// Names of consecutive columns in one row merge into one item: "B7", "C1", "C2", "C3" give B7,
// then a block from C1 to C3. Wells print in canonical form, and names that are no wells print as
// given.
std::string wells_text(const std::vector<std::string>& names) {
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    for (std::size_t i = 0; i < names.size();) {
        const auto first = place_of(names[i]);
        std::size_t next = i + 1;
        if (first) {
            Place last = *first;
            for (; next < names.size(); ++next) {
                const auto p = place_of(names[next]);
                if (!p || p->row != last.row || p->column != last.column + 1) break;
                last = *p;
            }
            add(last.column == first->column ? name_of(*first)
                                             : name_of(*first) + "\xE2\x80\x93" + name_of(last));
        } else {
            add(names[i]);
        }
        i = next;
    }
    return text;
}

std::optional<std::string> canonical_well(std::string_view text) {
    const std::string t = trimmed(text);
    const auto p = place_of(t);
    if (!p) return std::nullopt;
    return name_of(*p);
}

// Tries three readings in order: the whole header, the text inside the last parentheses, then the
// text before the first " (". For example, "Un0001 (A01)" gives "A1". "A1 (2.5 uM)" fails the
// parentheses reading, then gives "A1" from its prefix.
std::string well_of_header(std::string_view header) {
    const std::string h = trimmed(header);
    if (const auto w = canonical_well(h)) return *w;
    const std::size_t open = h.rfind('(');
    if (open != std::string::npos && !h.empty() && h.back() == ')')
        if (const auto w = canonical_well(h.substr(open + 1, h.size() - open - 2))) return *w;
    const std::size_t first_open = h.find(" (");
    if (first_open != std::string::npos)
        if (const auto w = canonical_well(h.substr(0, first_open))) return *w;
    return "";
}

// Splits the list on commas and skips empty items. Each item is a well, a block of two wells
// around a dash, or otherwise a column name: "my-sample" has no well on either side, so it stays a
// name. A block with only one well end throws. The loop runs through start == size, so a trailing
// comma yields an empty item that is skipped.
std::vector<WellItem> parse_well_list(const std::string& list, const std::string& option) {
    std::vector<WellItem> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        WellItem item;
        item.text = trimmed(list.substr(start, end - start));
        start = end + 1;
        if (item.text.empty()) continue;
        const std::size_t dash = item.text.find('-');
        if (const auto w = canonical_well(item.text)) {
            item.first = item.last = *w;
        } else if (dash != std::string::npos) {
            const auto a = canonical_well(item.text.substr(0, dash));
            const auto b = canonical_well(item.text.substr(dash + 1));
            if (a && b) {
                item.first = *a;
                item.last = *b;
            } else if (a || b) {
                throw InputError(option + ": '" + item.text +
                                 "': expected a block of wells such as A1-A12");
            }
        }
        items.push_back(item);
    }
    if (items.empty()) throw InputError(option + ": expected wells or column names");
    return items;
}

// A block covers the rectangle between its ends in either order, so "B12-A1" covers A5. A name
// item matches the trimmed column name exactly.
bool covers(const WellItem& item, const std::string& well, const std::string& name) {
    if (!item.first) return trimmed(name) == item.text;
    if (well.empty()) return false;
    const auto p = place_of(well), a = place_of(*item.first), b = place_of(*item.last);
    const auto between = [](int v, int x, int y) {
        return v >= std::min(x, y) && v <= std::max(x, y);
    };
    return p && a && b && between(p->row, a->row, b->row) &&
           between(p->column, a->column, b->column);
}

}  // namespace formats
