// Places in a source as people read them in a list: consecutive lines (rows, samples) run
// together as a range with an en dash, numbers past 999 with thousands separators:
//
//   "line 12", "line 13", "line 40"   ->  "lines 12–13, line 40"
//   lines 12 to 8711                   ->  "lines 12–8,711"
//
// A place is "WORD N" (its word may hold blanks: "data/m0.csv line 3"); anything else is kept
// as it is.
#pragma once

#include <string>
#include <vector>

namespace formats {

// 8711 -> "8,711".
std::string grouped_number(long long n);
// "line 12", or "lines 12–8,711" ("row", "sample": any word, made plural with an s).
std::string place_range(const std::string& places, long long first, long long last);
// The places of a list, consecutive ones as ranges, in the order given.
std::string places_text(const std::vector<std::string>& places);

}  // namespace formats
