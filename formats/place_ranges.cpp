#include "formats/place_ranges.h"

#include <optional>

namespace formats {

namespace {

const char* const EN_DASH = "\xE2\x80\x93";

struct Place {
    std::string word;  // "line", "data/m0.csv line"
    long long number;
};

// "line 12" -> {"line", 12}; nullopt when the text does not end in a whole number.
std::optional<Place> split_place(const std::string& text) {
    const std::size_t blank = text.rfind(' ');
    if (blank == std::string::npos || blank == 0 || blank + 1 == text.size()) return std::nullopt;
    const std::string digits = text.substr(blank + 1);
    // At most 15 digits keeps stoll within long long, and signs are rejected.
    if (digits.size() > 15 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return Place{text.substr(0, blank), std::stoll(digits)};
}

}  // namespace

std::string grouped_number(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Commas go in from the right every three digits: 1234567 first gets one before the last
    // three, "1234,567", then one more, "1,234,567".
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return (n < 0 ? "-" : "") + digits;
}

std::string place_range(const std::string& places, long long first, long long last) {
    if (first == last) return places + " " + grouped_number(first);
    return places + "s " + grouped_number(first) + EN_DASH + grouped_number(last);
}

std::string places_text(const std::vector<std::string>& places) {
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    for (std::size_t i = 0; i < places.size();) {
        const auto first = split_place(places[i]);
        if (!first) {
            add(places[i++]);
            continue;
        }
        long long last = first->number;
        std::size_t next = i + 1;
        for (; next < places.size(); ++next) {
            const auto p = split_place(places[next]);
            if (!p || p->word != first->word || p->number != last + 1) break;
            last = p->number;
        }
        add(place_range(first->word, first->number, last));
        i = next;
    }
    return text;
}

}  // namespace formats
