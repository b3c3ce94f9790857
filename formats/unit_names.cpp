/*
 * Parses a unit name into exponents of base kinds and a factor: unit_from_name turns the
 * multiplication marks into blanks and splits at each '/', add_part splits a part at blanks, and
 * add_factor looks each token up in the word list, first whole, then as a prefix plus a word that
 * takes prefixes. The first part counts with sign +1 and each part after a '/' with -1, so 'umole
 * / l min' gives mole 1, litre -1, second -1 and factor 1e-6 / 60. Any token it cannot read makes
 * the whole name nullopt.
 */
#include "formats/unit_names.h"

#include <array>
#include <cmath>
#include <vector>

#include "formats/table_cells.h"

namespace formats {

namespace {

// exponents gives the base kinds a word stands for, factor converts it to mole, litre, second or
// gram, and prefixable says whether a prefix may stand before it: 'ms' reads, 'mmin' does not.
struct Word {
    const char* text;
    std::map<std::string, double> exponents;
    double factor;
    bool prefixable;
};

const std::vector<Word>& words() {
    static const std::vector<Word> WORDS = {{"mole", {{"mole", 1}}, 1, true},
                                            {"mol", {{"mole", 1}}, 1, true},
                                            {"l", {{"litre", 1}}, 1, true},
                                            {"L", {{"litre", 1}}, 1, true},
                                            {"litre", {{"litre", 1}}, 1, true},
                                            {"liter", {{"litre", 1}}, 1, true},
                                            {"M", {{"mole", 1}, {"litre", -1}}, 1, true},
                                            {"s", {{"second", 1}}, 1, true},
                                            {"sec", {{"second", 1}}, 1, false},
                                            {"second", {{"second", 1}}, 1, false},
                                            {"seconds", {{"second", 1}}, 1, false},
                                            {"min", {{"second", 1}}, 60, false},
                                            {"minute", {{"second", 1}}, 60, false},
                                            {"minutes", {{"second", 1}}, 60, false},
                                            {"h", {{"second", 1}}, 3600, false},
                                            {"hr", {{"second", 1}}, 3600, false},
                                            {"hour", {{"second", 1}}, 3600, false},
                                            {"hours", {{"second", 1}}, 3600, false},
                                            {"g", {{"gram", 1}}, 1, true},
                                            {"gram", {{"gram", 1}}, 1, true},
                                            {"K", {{"kelvin", 1}}, 1, false},
                                            {"kelvin", {{"kelvin", 1}}, 1, false},
                                            {"C", {{"celsius", 1}}, 1, false},
                                            {"\xC2\xB0"
                                             "C",
                                             {{"celsius", 1}},
                                             1,
                                             false},
                                            {"celsius", {{"celsius", 1}}, 1, false},
                                            {"dimensionless", {}, 1, false},
                                            {"1", {}, 1, false}};
    return WORDS;
}

struct Prefix {
    const char* text;
    double factor;
};
// The two multi-byte spellings listed after 'u' share its factor of 1e-6.
constexpr std::array<Prefix, 10> PREFIXES = {{{"f", 1e-15},
                                              {"p", 1e-12},
                                              {"n", 1e-9},
                                              {"u", 1e-6},
                                              {"\xC2\xB5", 1e-6},
                                              {"\xCE\xBC", 1e-6},
                                              {"m", 1e-3},
                                              {"c", 1e-2},
                                              {"d", 1e-1},
                                              {"k", 1e3}}};

const Word* word_of(std::string_view text) {
    for (const Word& w : words())
        if (text == w.text) return &w;
    return nullptr;
}

// One factor: a word, or a prefix and a word that takes one.
bool add_factor(std::string_view token, double sign, UnitReading& reading) {
    double prefix = 1;
    // The whole token is tried first, so 'min' is minutes and 'mol' is mole rather than a prefix
    // and a word; a bare prefix such as 'm' matches nothing, since a prefix must leave at least
    // one character.
    const Word* w = word_of(token);
    if (!w)
        for (const Prefix& p : PREFIXES) {
            const std::string_view pt(p.text);
            if (token.size() > pt.size() && token.substr(0, pt.size()) == pt) {
                w = word_of(token.substr(pt.size()));
                // A prefix whose remainder is not a word, or is a word that takes no prefix, is
                // dropped and the next prefix tried: 'mM' ends as 'm' with 'M', factor 1e-3,
                // exponents mole 1 and litre -1.
                if (w && w->prefixable) {
                    prefix = p.factor;
                    break;
                }
                w = nullptr;
            }
        }
    if (!w) return false;
    for (const auto& [kind, exponent] : w->exponents) {
        reading.exponents[kind] += sign * exponent;
        // Kinds that cancel are erased, so 'mol / mol' leaves an empty map, the same as
        // 'dimensionless'.
        if (reading.exponents[kind] == 0) reading.exponents.erase(kind);
    }
    // A denominator factor divides: 'min' after '/' multiplies the factor by 60^-1.
    reading.factor *= std::pow(prefix * w->factor, sign);
    return true;
}

bool add_part(const std::string& part, double sign, UnitReading& reading) {
    std::size_t start = 0;
    bool any = false;
    while (start < part.size()) {
        while (start < part.size() && part[start] == ' ')
            ++start;
        std::size_t end = part.find(' ', start);
        if (end == std::string::npos) end = part.size();
        if (end > start) {
            if (!add_factor(std::string_view(part).substr(start, end - start), sign, reading))
                return false;
            any = true;
        }
        start = end;
    }
    // A part made only of blanks reads as no factor and fails, so a name starting or ending with
    // '/' is refused.
    return any;
}

}  // namespace

std::optional<UnitReading> unit_from_name(std::string_view name) {
    std::string text = trimmed(name);
    // Both multiplication marks become blanks, so 'mol*l' reads as 'mol l'.
    for (const char* times : {"*", "\xC2\xB7"})
        for (std::size_t at = text.find(times); at != std::string::npos; at = text.find(times))
            text.replace(at, std::string(times).size(), " ");
    if (text.empty()) return std::nullopt;
    UnitReading reading;
    std::size_t slash = text.find('/');
    if (!add_part(text.substr(0, slash), 1, reading)) return std::nullopt;
    while (slash != std::string::npos) {
        const std::size_t next = text.find('/', slash + 1);
        // With no further '/', npos as the length takes the rest of the text.
        if (!add_part(text.substr(slash + 1, next == std::string::npos ? next : next - slash - 1),
                      -1, reading))
            return std::nullopt;
        slash = next;
    }
    return reading;
}

}  // namespace formats
