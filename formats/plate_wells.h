// Wells of a plate: a row letter (A-Z, then AA-AF on a 1536-well plate) and a column number
// (1-48), written "A1", "A01" or "A 2". A column header names a well when it is one, when it
// ends with one in parentheses ("Un0001 (A01)"), or when it starts with one before a
// parenthesis ("A1 (2.5 uM)").
//
// A list of wells, as --wells and --exclude take it: items separated by commas, each a well,
// a block "A1-B12" (rows A to B, columns 1 to 12), or a column's name as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// "A1" for "A01", "a 1" is no well (row letters are capitals).
std::optional<std::string> canonical_well(std::string_view text);
// Wells as a list, runs along a row as blocks: "B7, C1–C12" (names that are no wells as given).
std::string wells_text(const std::vector<std::string>& names);
// The well a column header names, or "".
std::string well_of_header(std::string_view header);

struct WellItem {
    std::string text;                        // as given
    std::optional<std::string> first, last;  // a well or a block; none: a column name
};
// Throws InputError "OPTION: 'ITEM': ..." for a block whose ends are not wells.
std::vector<WellItem> parse_well_list(const std::string& list, const std::string& option);

// Whether the item covers the well (for a block) or is the well or the name.
bool covers(const WellItem& item, const std::string& well, const std::string& name);

}  // namespace formats
