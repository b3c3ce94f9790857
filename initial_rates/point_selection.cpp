/*
 * Parses the command-line options that choose a curve's points: a time window, a first-N count,
 * per-curve exclusion lists and a signal ceiling. The helpers trim spaces and tabs and refuse
 * partial or out-of-range numbers. On failure each parser writes a one-line error quoting the
 * offending text after clean_utf8 has replaced what cannot be shown.
 */
#include "initial_rates/point_selection.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "text/utf8_text.h"

bool CurveExclusion::holds(int point) const {
    // Ranges include both ends and may overlap; a point inside any one of them holds.
    for (const auto& r : ranges)
        if (point >= r.first && point <= r.second) return true;
    return false;
}

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    // Only spaces and tabs are stripped, and an all-blank text becomes empty.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool number(const std::string& text, double& value) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    // errno is cleared so that ERANGE can only come from this call. end must reach the terminator,
    // so '3x' is refused, and '1e999' is refused as out of range.
    errno = 0;
    value = std::strtod(t.c_str(), &end);
    return *end == '\0' && errno != ERANGE && std::isfinite(value);
}

bool whole_number(const std::string& text, long& value) {
    const std::string t = trimmed(text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Nine digits stay under a billion, within long's range on any platform, before strtol runs.
    if (t.size() > 9) return false;  // beyond any curve's points
    value = std::strtol(t.c_str(), nullptr, 10);
    return true;
}

std::string printable(const std::string& text) {
    return clean_utf8(text, '?');
}

// "3", "5-7", "0,2-4": appended to ranges.
bool point_list(const std::string& text, std::vector<std::pair<int, int>>& ranges,
                std::string& error) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item = trimmed(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        const std::size_t dash = item.find('-');
        long from = 0, to = 0;
        // A lone number becomes a one-point range, so '3' gives (3, 3). whole_number accepts
        // digits only, so '-3' fails at its empty left side instead of being read as negative.
        const bool ok = dash == std::string::npos
                            ? whole_number(item, from) && (to = from, true)
                            : whole_number(item.substr(0, dash), from) &&
                                  whole_number(item.substr(dash + 1), to) && from <= to;
        // Bounding to alone suffices because from <= to; '5-7' gives (5, 7).
        if (!ok || to >= MOST_POINT_NUMBER) {
            error = "'" + printable(item) +
                    "' is no point number (0, 1, ...) or range of them (A-B with A <= B)";
            return false;
        }
        ranges.emplace_back(static_cast<int>(from), static_cast<int>(to));
        // A trailing comma leaves an empty last item, which fails as no number.
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

bool parse_window(const std::string& text, TimeWindow& window, std::string& error) {
    const std::size_t comma = text.find(',');
    // Only the first comma splits, so in '1,2,3' the right side '2,3' is not a number and the text
    // is refused.
    if (comma == std::string::npos || !number(text.substr(0, comma), window.from) ||
        !number(text.substr(comma + 1), window.to) || !(window.from < window.to)) {
        error = "option --window takes T0,T1: two times, T0 < T1, not '" + printable(text) + "'";
        return false;
    }
    return true;
}

bool parse_first(const std::string& text, int& first, std::string& error) {
    long n = 0;
    if (!whole_number(text, n) || n < 2 || n >= MOST_POINT_NUMBER) {
        error = "option --first takes a number of points, 2 or more, not '" + printable(text) + "'";
        return false;
    }
    first = static_cast<int>(n);
    return true;
}

bool parse_exclusions(const std::string& text, std::vector<CurveExclusion>& exclusions,
                      std::string& error) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t semicolon = text.find(';', start);
        const std::string item = trimmed(text.substr(
            start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
        // The last colon splits, so a curve name containing colons stays whole; an item starting
        // with ':' names no curve.
        const std::size_t colon = item.rfind(':');
        std::string list_error;
        CurveExclusion e;
        if (colon == std::string::npos || colon == 0 ||
            !point_list(item.substr(colon + 1), e.ranges, list_error)) {
            error = "option --exclude takes CURVE:POINTS[;CURVE:POINTS...], POINTS as 3,5-7" +
                    (list_error.empty() ? ", not '" + printable(item) + "'" : ": " + list_error);
            return false;
        }
        e.curve = trimmed(item.substr(0, colon));
        exclusions.push_back(std::move(e));
        // A trailing semicolon leaves an empty item, which has no colon and fails.
        if (semicolon == std::string::npos) return true;
        start = semicolon + 1;
    }
}

bool parse_signal_ceiling(const std::string& text, double& ceiling, std::string& error) {
    // Any finite number is accepted, negative or zero included.
    if (!number(text, ceiling)) {
        error = "option --max-signal takes the detector's ceiling, a number, not '" +
                printable(text) + "'";
        return false;
    }
    return true;
}
