/*
 * Reads a free-text column header into an S0, named amounts and leftover words. tokens splits the
 * text and split_glued separates a number stuck to its unit. read_header_text then walks the
 * tokens: a number followed by an amount_unit closes an amount, named by the digit-free words just
 * before it, and every other token waits as a word. Among the molar amounts, S0 is the one named
 * as the substrate's, else the only one; several unnamed ones give `ambiguous`.
 */
#include "formats/header_text.h"

#include <cctype>

#include "formats/plate_wells.h"
#include "formats/units.h"

namespace formats {

namespace {

// Words that name the substrate's amount.
bool substrate_word(const std::string& word) {
    // Tokens keep their brackets because tokens does not split at them, so "[S]" arrives whole.
    const std::string w = lower_case(word);
    return w == "s0" || w == "s" || w == "[s]" || w == "[s]0" || w == "[s0]" || w == "substrate" ||
           w == "substrate:" || w == "s_0";
}

bool number_character(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',' || c == '+' ||
           c == '-';
}

// Splits at blanks, '=', ':', ';', brackets and parentheses; a ',' only where it is no decimal
// comma (between digits).
std::vector<std::string> tokens(std::string_view text, bool decimal_comma) {
    std::vector<std::string> out;
    std::string current;
    const auto flush = [&] {
        if (!current.empty()) out.push_back(current), current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // With a decimal comma, "2,5 mM" keeps "2,5" whole, but "mM, 2" splits. Without one, every
        // comma splits, so "2,5" gives "2" and "5".
        const bool digits_around = i > 0 && i + 1 < text.size() &&
                                   std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
                                   std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (c == ' ' || c == '\t' || c == '=' || c == ':' || c == ';' || c == '(' || c == ')' ||
            c == '{' || c == '}' || (c == ',' && !(decimal_comma && digits_around))) {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    // "[S]" stays a word; "[S]50uM" is rare enough to go unread.
    return out;
}

// "50uM" -> "50", "uM"; a token that is a number followed by letters only.
bool split_glued(const std::string& token, bool decimal_comma, std::string& number,
                 std::string& unit) {
    std::size_t end = 0;
    // parse_number decides whether the leading number characters read as a number. A token made
    // only of them, or starting with a letter, is not split.
    while (end < token.size() && number_character(token[end]))
        ++end;
    if (end == 0 || end == token.size()) return false;
    number = token.substr(0, end);
    unit = token.substr(end);
    return parse_number(number, decimal_comma) && amount_unit(unit);
}

}  // namespace

bool amount_unit(std::string_view text) {
    if (concentration_unit(text)) return true;
    std::string t = lower_case(text);
    // Both two-byte UTF-8 forms of mu become "u", so "µg/mL" is read as "ug/ml".
    for (const char* mu : {"\xC2\xB5", "\xCE\xBC"})
        for (std::size_t at = t.find(mu); at != std::string::npos; at = t.find(mu))
            t.replace(at, 2, "u");
    if (t == "%" || t == "%w/v" || t == "%v/v") return true;
    const std::size_t slash = t.find('/');
    if (slash == std::string::npos) return false;
    const std::string top = t.substr(0, slash), bottom = t.substr(slash + 1);
    // A unit passes as its base or as one prefix letter from the list plus the base: for "l", "ml"
    // and "dl" pass but "kl" does not.
    const auto prefixed = [](const std::string& u, const std::string& base, const char* prefixes) {
        if (u == base) return true;
        return u.size() == base.size() + 1 && u.compare(1, base.size(), base) == 0 &&
               std::string(prefixes).find(u[0]) != std::string::npos;
    };
    const bool mass = prefixed(top, "g", "kmunp") || prefixed(top, "u", "m");  // g, U (activity)
    return mass && (prefixed(bottom, "l", "mud") || bottom == "ml" || bottom == "ul");
}

HeaderText read_header_text(std::string_view header, bool decimal_comma) {
    std::vector<std::string> t;
    for (const std::string& token : tokens(header, decimal_comma)) {
        std::string number, unit;
        if (split_glued(token, decimal_comma, number, unit)) {
            t.push_back(number);
            t.push_back(unit);
        } else {
            t.push_back(token);
        }
    }
    struct Found {
        std::string name;
        double value;
        std::string unit;
        bool molar, named_substrate;
    };
    std::vector<Found> found;
    std::vector<std::string> words, pending;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto value = parse_number(t[i], decimal_comma);
        if (value && i + 1 < t.size() && amount_unit(t[i + 1])) {
            // The amount's name: the words just before it that hold no digit ("sodium
            // azide"); a word such as "Smp2" before them is the well's label, not the name.
            bool substrate = false;
            // The walk goes back over words without digits and over substrate words. For "Smp2
            // sodium azide 1 mM" the name is "sodium azide", and "Smp2" goes to the words.
            std::size_t first = pending.size();
            while (first > 0 &&
                   (pending[first - 1].find_first_of("0123456789") == std::string::npos ||
                    substrate_word(pending[first - 1])))
                --first;
            words.insert(words.end(), pending.begin(), pending.begin() + first);
            std::string name;
            for (std::size_t k = first; k < pending.size(); ++k) {
                // Substrate words mark the amount and stay out of its name, so "substrate 0.1 mM"
                // gives an unnamed amount marked as the substrate's.
                if (substrate_word(pending[k])) {
                    substrate = true;
                } else {
                    name += (name.empty() ? "" : " ") + pending[k];
                }
            }
            found.push_back(
                {name, *value, t[i + 1], concentration_unit(t[i + 1]).has_value(), substrate});
            pending.clear();
            ++i;
            continue;
        }
        // A well's name is the well's, not a word of the header.
        if (canonical_well(t[i])) continue;
        pending.push_back(t[i]);
    }
    words.insert(words.end(), pending.begin(), pending.end());
    HeaderText out;
    std::optional<std::size_t> s0;
    std::size_t molar = 0;
    // Only molar amounts can be S0, so a substrate word before "5 mg/ml" marks nothing here. When
    // several are named, the first one wins.
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (!found[k].molar) continue;
        ++molar;
        if (found[k].named_substrate && !s0) s0 = k;
    }
    // For "Acarbose 0 mg/ml substrate 0.1 mM" there is one molar amount, named, so S0 is 0.1 mM
    // and Acarbose 0 mg/ml stays an amount.
    if (!s0 && molar == 1)
        for (std::size_t k = 0; k < found.size(); ++k)
            if (found[k].molar) s0 = k;
    // When this happens, s0 stays empty and every amount, the molar ones included, still goes to
    // `amounts`.
    if (!s0 && molar > 1)
        for (const Found& f : found)
            if (f.molar)
                out.ambiguous +=
                    (out.ambiguous.empty() ? "" : ", ") + number_text(f.value) + " " + f.unit;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Found& f = found[k];
        if (s0 && k == *s0) {
            out.s0 = Concentration{f.value, concentration_unit(f.unit)};
            // The substrate's own name ("NADH 50 uM") is one of the header's words.
            if (!f.name.empty()) words.insert(words.begin(), f.name);
        } else {
            out.amounts.push_back({f.name.empty() ? "amount" : f.name, f.value, f.unit});
        }
    }
    for (const std::string& w : words)
        out.words += (out.words.empty() ? "" : " ") + w;
    return out;
}

}  // namespace formats
