/*
 * Reads a mechanism file into a Mechanism in two passes. lines_of splits the text into logical
 * lines, with comments removed and '\' continuations joined, and statement sorts each line into a
 * list by kind without resolving any names. read_text then resolves those lists in a fixed order:
 * constants first, so their symbols exist; then reactions or rate expressions, which create the
 * species; then initial values, derived constants and observations; and last the use check and the
 * fitted list. Every fault is an InputError naming the file and the first physical line of the
 * logical line.
 */
#include "mechanism/mechanism_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "formats/dataset.h"
#include "formats/text_encoding.h"
#include "mechanism/expressions.h"

namespace {

using formats::InputError;

// An observation must be linear in the species: its value at these points is compared with
// the linear form its values at 0 and the unit vectors give, to this relative tolerance.
constexpr double LINEAR_TOLERANCE = 1e-9;

// number is the first physical line of a statement that was continued with '\'.
struct Line {
    int number = 0;
    std::string text;     // trimmed, without its comment
    std::string comment;  // trimmed, without the '#'
};

// The first '=' that is not part of ==, <=, >= or !=; npos for none.
std::size_t lone_equals(const std::string& text) {
    // Example: in "a == b = c" the first '=' is followed by '=' and skipped together with it, so
    // the index of the '=' before c is returned.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') continue;
        const bool before = i > 0 && std::string("<>!=").find(text[i - 1]) != std::string::npos;
        const bool after = i + 1 < text.size() && text[i + 1] == '=';
        if (!before && !after) return i;
        if (after) ++i;
    }
    return std::string::npos;
}

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool starts_with_word(const std::string& text, const std::string& word) {
    return text.compare(0, word.size(), word) == 0 &&
           (text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '\t');
}

// "42" and "-1.5e-3", nothing else: no "inf", "nan", hex or trailing characters.
std::optional<double> number(const std::string& text) {
    // The character filter rejects "inf", "nan" and hex before from_chars runs; from_chars must
    // consume every character, and an out-of-range value such as 1e999 is refused through its
    // error code.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// One Reader reads one text: m and the statement lists accumulate and are never cleared. file is
// held by reference, so the caller's string must outlive the Reader, as it does in read_mechanism.
class Reader {
  public:
    explicit Reader(const std::string& file_) : file(file_) {}

    Mechanism read(const std::string& text);

  private:
    const std::string& file;
    Mechanism m;

    [[noreturn]] void fault(int line, const std::string& what) const {
        throw InputError(file + ":" + std::to_string(line) + ": " + what);
    }

    // ---- Lines ----

    std::vector<Line> lines_of(const std::string& text) const {
        std::vector<Line> lines;
        std::istringstream in(text);
        std::string raw;
        int number = 0;
        Line pending;
        bool continued = false;
        while (std::getline(in, raw)) {
            ++number;
            // A control character other than tab or CR faults before anything else on its line is
            // parsed.
            for (char c : raw)
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r')
                    fault(number, "a control character (byte " +
                                      std::to_string(static_cast<int>(c)) + "): expected text");
            // The comment starts at the first '#' outside double quotes.
            bool quoted = false;
            std::size_t hash = std::string::npos;
            for (std::size_t i = 0; i < raw.size(); ++i) {
                // Quotes toggle the state, so a '#' inside a column header such as "well #2" stays
                // part of the text.
                if (raw[i] == '"') quoted = !quoted;
                if (raw[i] == '#' && !quoted) {
                    hash = i;
                    break;
                }
            }
            std::string body = trimmed(raw.substr(0, hash));
            const std::string comment =
                hash == std::string::npos ? "" : trimmed(raw.substr(hash + 1));
            // Example: "constant k = 2 \" followed by "held" becomes the one line "constant k = 2
            // held", numbered by the first; the comment is kept from the first physical line that
            // has one.
            const bool continues = !body.empty() && body.back() == '\\';
            if (continues) body = trimmed(body.substr(0, body.size() - 1));
            if (!continued) {
                pending = Line{number, body, comment};
            } else {
                pending.text += (pending.text.empty() ? "" : " ") + body;
                if (pending.comment.empty()) pending.comment = comment;
            }
            continued = continues;
            // Lines whose text is empty (blank, or comment only) are dropped here, so statement
            // never receives an empty text.
            if (!continued && !pending.text.empty()) lines.push_back(pending);
        }
        if (continued) fault(number, "the last line ends in '\\': expected a line to continue it");
        return lines;
    }

    // ---- Statements, as written ----

    struct ConstantLine {
        Line line;
        std::string name, value, mark;
    };
    struct ReactionLine {
        Line line;
        std::string left, right, constants;
        bool reversible;
    };
    struct RateLine {
        Line line;
        std::string name;  // the helper's or the species'
        bool species;
        std::string expression;
    };
    struct DerivedLine {
        Line line;
        std::string name, expression;
    };
    struct InitialLine {
        Line line;
        std::string species, value;
    };
    struct ObserveLine {
        Line line;
        std::string what, expression;
    };

    std::vector<ConstantLine> constant_lines;
    std::vector<ReactionLine> reaction_lines;
    std::vector<RateLine> rate_lines;
    std::vector<DerivedLine> derived_lines;
    std::vector<InitialLine> initial_lines;
    std::vector<ObserveLine> observe_lines;

    // "NAME = REST" after a keyword; the name trimmed.
    std::pair<std::string, std::string> assignment(const Line& line, std::size_t from,
                                                   const std::string& expected) const {
        // The first '=' is taken rather than lone_equals: the name ends there, and the rest may
        // hold == or <=. Example: "rate v = Vm*S/(Km+S)" read from 4 gives ("v", "Vm*S/(Km+S)").
        const std::size_t equals = line.text.find('=', from);
        if (equals == std::string::npos) fault(line.number, "no '=': expected " + expected);
        const std::string name = trimmed(line.text.substr(from, equals - from));
        const std::string rest = trimmed(line.text.substr(equals + 1));
        if (name.empty() || rest.empty()) fault(line.number, "expected " + expected);
        return {name, rest};
    }

    void statement(const Line& line) {
        // Keywords are tried before the dX/dt and arrow forms, so "rate v = ..." is a rate even if
        // its text holds "->". starts_with_word needs a space or tab after the keyword, so
        // "titles" is not a title.
        const std::string& t = line.text;
        if (starts_with_word(t, "title")) {
            if (!m.title.empty()) fault(line.number, "a second title");
            m.title = trimmed(t.substr(5));
            if (m.title.empty()) fault(line.number, "an empty title: expected 'title TEXT'");
        } else if (starts_with_word(t, "constant")) {
            const auto [name, rest] =
                assignment(line, 8, "'constant NAME = VALUE [held | per group]'");
            // The value is everything up to the first blank and the trimmed rest is the mark, so
            // "2.5 per group" gives value "2.5" and mark "per group".
            const std::size_t space = rest.find_first_of(" \t");
            const std::string value = rest.substr(0, space);
            const std::string mark = space == std::string::npos ? "" : trimmed(rest.substr(space));
            constant_lines.push_back({line, name, value, mark});
        } else if (starts_with_word(t, "derived")) {
            const std::string rest = trimmed(t.substr(7));
            if (rest.empty()) fault(line.number, "expected 'derived NAME = EXPRESSION'");
            // "derived Km = EXPRESSION" and "derived kcat/Km = EXPRESSION" name it (a name
            // like Km can be used by later derived constants); "derived kcat/Km" is named as
            // written.
            const std::size_t equals = lone_equals(rest);
            // Without a lone '=', the name and the expression are the same text.
            if (equals == std::string::npos) {
                derived_lines.push_back({line, rest, rest});
            } else {
                const std::string name = trimmed(rest.substr(0, equals));
                const std::string expression = trimmed(rest.substr(equals + 1));
                if (name.empty() || expression.empty())
                    fault(line.number, "expected 'derived NAME = EXPRESSION'");
                derived_lines.push_back({line, name, expression});
            }
        } else if (starts_with_word(t, "initial")) {
            const auto [species, value] = assignment(line, 7, "'initial SPECIES = VALUE'");
            initial_lines.push_back({line, species, value});
        } else if (starts_with_word(t, "observe")) {
            const auto [what, expression] =
                assignment(line, 7, "'observe substrate|product|SPECIES = COMBINATION'");
            observe_lines.push_back({line, what, expression});
        } else if (starts_with_word(t, "rate")) {
            const auto [name, expression] = assignment(line, 4, "'rate NAME = EXPRESSION'");
            rate_lines.push_back({line, name, false, expression});
        } else if (t.size() > 1 && t[0] == 'd' && t.find("/dt") != std::string::npos &&
                   t.find("/dt") < t.find('=')) {
            // Example: "dES/dt = k1*E*S - k2*ES" gives the species "ES"; any text between "/dt"
            // and '=' faults.
            const std::size_t slash = t.find("/dt");
            const std::string species = trimmed(t.substr(1, slash - 1));
            const std::string between = trimmed(t.substr(slash + 3, t.find('=') - slash - 3));
            if (!between.empty()) fault(line.number, "expected 'dX/dt = EXPRESSION'");
            const std::string expression = trimmed(t.substr(t.find('=') + 1));
            if (species.empty() || expression.empty())
                fault(line.number, "expected 'dX/dt = EXPRESSION'");
            rate_lines.push_back({line, species, true, expression});
        } else if (t.find("->") != std::string::npos || t.find("<=>") != std::string::npos) {
            // The constants follow the first ':'. A "<=>" anywhere before it makes the reaction
            // reversible, and a second arrow of the same kind, or a "->" beside a "<=>", faults.
            const std::size_t colon = t.find(':');
            if (colon == std::string::npos)
                fault(line.number,
                      "a reaction without its constants: expected "
                      "'A + B <=> C : kf kb' or 'A -> B : k'");
            const std::string scheme = t.substr(0, colon);
            const bool reversible = scheme.find("<=>") != std::string::npos;
            const std::string arrow = reversible ? "<=>" : "->";
            const std::size_t at = scheme.find(arrow);
            if (at == std::string::npos)
                fault(line.number,
                      "no arrow before the ':': expected 'A + B <=> C : kf kb' or "
                      "'A -> B : k'");
            if (scheme.find(arrow, at + arrow.size()) != std::string::npos ||
                (reversible && scheme.find("->") != std::string::npos))
                fault(line.number, "more than one arrow: expected one reaction a line");
            reaction_lines.push_back({line, trimmed(scheme.substr(0, at)),
                                      trimmed(scheme.substr(at + arrow.size())),
                                      trimmed(t.substr(colon + 1)), reversible});
        } else {
            fault(line.number, "'" + formats::printable(t.substr(0, 40)) +
                                   "' is no statement: expected a reaction (A + B <=> C : kf kb, "
                                   "A -> B : k), 'dX/dt = ...', or a line starting with constant, "
                                   "derived, initial, observe, rate or title");
        }
    }

    // ---- Names ----

    std::map<std::string, std::string> kind_of_name;  // name -> what it names, for clashes

    // kind_of_name is one namespace shared by species, constants, rates, usable derived constants
    // and dashed symbols, so each name can be claimed only once; reserved names are refused first.
    void claim(const std::string& name, const std::string& kind, int line) {
        if (reserved_name(name))
            fault(line, "'" + name +
                            "' is muParser's own name (a function, a constant or t, "
                            "the time): choose another");
        const auto [at, fresh] = kind_of_name.emplace(name, kind);
        if (!fresh) fault(line, "'" + name + "' names both a " + at->second + " and a " + kind);
    }

    std::vector<std::pair<std::string, std::string>> renames;  // dashed names -> symbols

    // This runs only after every constant has been claimed, so a symbol never takes an existing
    // name. Example: with constants k-1 and k_minus_1, the symbol of k-1 is "k_minus_1_". The
    // rename pair lets with_symbols rewrite the dashed name in every expression read later.
    std::string symbol_for(const std::string& name) {
        if (plain_name(name)) return name;
        const std::size_t minus = name.find('-');
        std::string symbol = name.substr(0, minus) + "_minus_" + name.substr(minus + 1);
        while (kind_of_name.count(symbol) > 0)
            symbol += "_";
        kind_of_name.emplace(symbol, "symbol of " + name);
        renames.push_back({name, symbol});
        return symbol;
    }

    void read_constants() {
        for (const ConstantLine& c : constant_lines) {
            const int n = c.line.number;
            if (!constant_name(c.name))
                fault(n, "'" + formats::printable(c.name) +
                             "' is no constant's name: expected letters, digits and '_', "
                             "starting with a letter, and at most a minus sign before final "
                             "digits (k-1)");
            claim(c.name, "constant", n);
            MechanismConstant k;
            k.name = c.name;
            k.line = n;
            k.meaning = c.line.comment;
            const std::optional<double> value = number(c.value);
            if (!value)
                fault(n, "constant " + c.name + ": '" + formats::printable(c.value) +
                             "' is no number: expected 'constant NAME = VALUE [held | per group]'");
            k.value = *value;
            if (c.mark == "held")
                k.scope = ConstantScope::HELD;
            else if (c.mark == "per group")
                k.scope = ConstantScope::PER_GROUP;
            else if (!c.mark.empty())
                fault(n, "constant " + c.name + ": '" + formats::printable(c.mark) +
                             "' after the value: expected nothing, 'held' or 'per group'");
            // This is checked after the mark, because only held constants may keep 0 or a negative
            // start.
            if (k.scope != ConstantScope::HELD && !(k.value > 0.0))
                fault(n, "constant " + c.name + " starts at " + c.value +
                             ": a fitted constant starts above 0 (the fit moves it by factors); "
                             "hold it ('held') to keep 0 or a negative value");
            m.constants.push_back(k);
        }
        // Symbols are assigned in a second loop, after every constant has been claimed (see
        // symbol_for).
        for (MechanismConstant& k : m.constants)
            k.symbol = symbol_for(k.name);
    }

    int constant_of(const std::string& name, int line, const std::string& where) const {
        // The lookup is by name as written, so a reaction may cite "k-1" itself.
        const int k = m.constant_index(name);
        if (k < 0)
            fault(line, where + ": no constant '" + formats::printable(name) +
                            "': declare it with 'constant " + formats::printable(name) +
                            " = VALUE'");
        return k;
    }

    // ---- Mass action ----

    int species_named(const std::string& name, int line) {
        // A species is created at its first mention, in the order the species are met, and keeps
        // the default initial value (NUMBER, 0) until an initial line sets it.
        if (!plain_name(name))
            fault(line, "'" + formats::printable(name) +
                            "' is no species' name: expected letters, digits and '_', starting "
                            "with a letter or '_'");
        int s = m.species_index(name);
        if (s < 0) {
            claim(name, "species", line);
            m.species.push_back({name, {}});
            s = static_cast<int>(m.species.size()) - 1;
        }
        return s;
    }

    std::vector<ReactionSpecies> side(const std::string& text, int line) {
        std::vector<ReactionSpecies> out;
        if (text == "0") return out;  // nothing: a species made from nothing, or lost
        std::size_t from = 0;
        for (;;) {
            const std::size_t plus = text.find('+', from);
            std::string term = trimmed(text.substr(from, plus - from));
            // A coefficient is one leading digit, optionally followed by '*': "2 E", "2E" and
            // "2*E" all give E with 2, while "12 A" and "0 A" fault.
            std::size_t digits = 0;
            while (digits < term.size() && std::isdigit(static_cast<unsigned char>(term[digits])))
                ++digits;
            int coefficient = 1;
            if (digits > 0) {
                if (digits > 1 || term[0] == '0')
                    fault(line, "coefficient '" + term.substr(0, digits) + "': expected 1 to " +
                                    std::to_string(MAX_COEFFICIENT));
                coefficient = term[0] - '0';
                term = trimmed(term.substr(digits));
                if (!term.empty() && term[0] == '*') term = trimmed(term.substr(1));
            }
            if (term.empty())
                fault(line, "a missing species: expected 'A + 2 B', or 0 for nothing");
            const int s = species_named(term, line);
            auto same = std::find_if(out.begin(), out.end(),
                                     [s](const ReactionSpecies& r) { return r.species == s; });
            // A species named twice on one side is merged: "E + E" gives E with 2, capped at
            // MAX_COEFFICIENT.
            if (same != out.end()) {
                same->coefficient += coefficient;
                if (same->coefficient > MAX_COEFFICIENT)
                    fault(line, term + ": a coefficient above " + std::to_string(MAX_COEFFICIENT));
            } else {
                out.push_back({s, coefficient});
            }
            if (plus == std::string::npos) break;
            from = plus + 1;
        }
        return out;
    }

    void read_reactions() {
        for (const ReactionLine& r : reaction_lines) {
            const int n = r.line.number;
            Reaction reaction;
            reaction.line = n;
            // The text is rebuilt with single-spaced arrows for messages; both sides must be
            // written, with 0 standing for nothing.
            reaction.text = r.left + (r.reversible ? " <=> " : " -> ") + r.right;
            if (r.left.empty() || r.right.empty())
                fault(n, "a side of the reaction is empty: write 0 for nothing");
            reaction.left = side(r.left, n);
            reaction.right = side(r.right, n);
            if (reaction.left.empty() && reaction.right.empty())
                fault(n, "a reaction from nothing to nothing");
            std::istringstream names(r.constants);
            // The constants after ':' are split on whitespace; a reversible reaction needs exactly
            // two, forward then backward, and any other reaction exactly one.
            std::vector<std::string> k{std::istream_iterator<std::string>(names), {}};
            const std::size_t expected = r.reversible ? 2 : 1;
            if (k.size() != expected)
                fault(n, reaction.text + ": " + std::to_string(k.size()) +
                             " constants after ':': expected " +
                             (r.reversible ? "two (forward, backward)" : "one"));
            reaction.forward = constant_of(k[0], n, reaction.text);
            if (r.reversible) reaction.backward = constant_of(k[1], n, reaction.text);
            m.reactions.push_back(reaction);
        }
    }

    // ---- Rate expressions ----

    std::vector<std::string> constant_symbols() const {
        std::vector<std::string> symbols;
        for (const MechanismConstant& k : m.constants)
            symbols.push_back(k.symbol);
        return symbols;
    }

    // The expression in muParser's symbols, checked over `variables`; the names it reads.
    std::string compiled(const std::string& expression, const std::vector<std::string>& variables,
                         int line, const std::string& where, std::vector<std::string>* used) {
        // Dashed names are rewritten to their symbols before muParser sees the text; the message
        // quotes the expression as it was written.
        const std::string symbolic = with_symbols(expression, renames);
        const std::string fault_text = expression_fault(symbolic, variables, used);
        if (!fault_text.empty())
            fault(line, where + ": " + fault_text + " (in '" + formats::printable(expression) +
                            "'; names must be declared: species by an equation or an initial "
                            "value, constants by a 'constant' line)");
        return symbolic;
    }

    std::set<std::string> used_symbols;

    // Species come first from the equations, in order, then from initial lines naming a species
    // that has no equation. The variables are the species, the constant symbols and t; each helper
    // is appended once it has been read, so it is visible only to the lines after it and never to
    // itself.
    void read_rates() {
        // The species: those with an equation, then those only started.
        for (const RateLine& r : rate_lines)
            if (r.species) {
                // No species exists before this loop, so one found here can only come from an
                // earlier equation.
                if (m.species_index(r.name) >= 0)
                    fault(r.line.number, "a second equation for d" + r.name + "/dt");
                species_named(r.name, r.line.number);
            }
        for (const InitialLine& i : initial_lines)
            if (m.species_index(i.species) < 0) species_named(i.species, i.line.number);
        std::vector<std::string> variables;
        for (const MechanismSpecies& s : m.species)
            variables.push_back(s.name);
        for (const std::string& k : constant_symbols())
            variables.push_back(k);
        variables.push_back("t");
        for (const RateLine& r : rate_lines) {
            const int n = r.line.number;
            RateExpression e;
            e.name = r.name;
            e.line = n;
            e.text = r.line.text;
            if (r.species) {
                e.species = m.species_index(r.name);
            } else {
                if (!plain_name(r.name))
                    fault(n, "'" + formats::printable(r.name) +
                                 "' is no rate's name: expected "
                                 "letters, digits and '_'");
                claim(r.name, "rate", n);
            }
            std::vector<std::string> used;
            e.expression = compiled(r.expression, variables, n, e.text, &used);
            // used_symbols gathers every name the expressions read, for use by check_use.
            used_symbols.insert(used.begin(), used.end());
            if (!r.species) variables.push_back(r.name);  // later lines may use the helper
            m.rates.push_back(e);
        }
    }

    // ---- Initial values, derived constants, observations ----

    void read_initial() {
        // The alternatives are tried in order (S0, enzyme, column, a number, then a constant's
        // name), so a constant named S0 or enzyme cannot be cited as an initial value.
        for (const InitialLine& i : initial_lines) {
            const int n = i.line.number;
            const int s = m.species_index(i.species);
            // In mass action only reactions create species, so an initial line for any other name
            // faults; in the rate form, read_rates has already made this species.
            if (s < 0)
                fault(n, "initial " + formats::printable(i.species) +
                             ": no such species in the reactions");
            InitialValue& v = m.species[s].initial;
            if (v.line > 0)
                fault(n, "a second initial value of " + i.species + " (the first on line " +
                             std::to_string(v.line) + ")");
            v.line = n;
            const std::string& text = i.value;
            if (text == "S0") {
                v.kind = InitialKind::S0;
            } else if (text == "enzyme") {
                v.kind = InitialKind::ENZYME;
            } else if (starts_with_word(text, "column")) {
                std::string column = trimmed(text.substr(6));
                // Example: column "E0 (nM)" gives the header E0 (nM); one surrounding pair of
                // quotes is removed, and any other quote faults.
                if (column.size() >= 2 && column.front() == '"' && column.back() == '"')
                    column = column.substr(1, column.size() - 2);
                if (column.empty() || column.find('"') != std::string::npos)
                    fault(n, "expected 'column \"HEADER\"' naming a column of the plate's layout");
                v.kind = InitialKind::COLUMN;
                v.column = column;
            } else if (const std::optional<double> x = number(text)) {
                if (*x < 0.0) fault(n, "initial " + i.species + ": a concentration below 0");
                // A number leaves the kind at NUMBER, its default.
                v.number = *x;
            } else if (m.constant_index(text) >= 0) {
                v.kind = InitialKind::CONSTANT;
                v.constant = m.constant_index(text);
                // A constant that starts a species counts as used for check_use.
                used_symbols.insert(m.constants[v.constant].symbol);
            } else {
                fault(n, "initial " + i.species + " = '" + formats::printable(text) +
                             "': expected S0, enzyme, column \"HEADER\", a number or a constant");
            }
        }
    }

    void read_derived() {
        // variables start as the constant symbols and grow by the symbol of each usable derived
        // constant, so a derived constant may read the constants and the usable derived constants
        // before it.
        std::vector<std::string> variables = constant_symbols();
        std::set<std::string> names;
        for (const DerivedLine& d : derived_lines) {
            const int n = d.line.number;
            DerivedConstant c;
            c.name = d.name;
            c.text = d.line.text;
            c.line = n;
            // Duplicates are caught by a set of their own, because a name like kcat/Km is never
            // claimed.
            if (!names.insert(d.name).second) fault(n, "a second derived constant " + d.name);
            // Only a name expressions can hold is one later derived constants can use.
            const bool usable = constant_name(d.name);
            if (usable) claim(d.name, "derived constant", n);
            std::vector<std::string> used;
            c.expression = compiled(d.expression, variables, n, "derived " + d.name, &used);
            used_symbols.insert(used.begin(), used.end());
            if (usable) {
                c.symbol = symbol_for(d.name);
                variables.push_back(c.symbol);
            }
            m.derived.push_back(c);
        }
    }

    void read_observations() {
        // Observations are expressions of the species only: neither constants nor t are variables
        // here.
        std::vector<std::string> species;
        for (const MechanismSpecies& s : m.species)
            species.push_back(s.name);
        for (const ObserveLine& o : observe_lines) {
            const int n = o.line.number;
            // Each observed quantity may be declared only once.
            if (m.observation(o.what) != nullptr) fault(n, "a second 'observe " + o.what + "'");
            const std::string where = "observe " + o.what;
            const std::string expression = compiled(o.expression, species, n, where, nullptr);
            m.observations.push_back(linear_form(expression, species, n, where));
            m.observations.back().what = o.what;
            m.observations.back().text = o.line.text;
        }
        // A curve of the substrate reads, unless the file says otherwise, the species that
        // starts at S0, where one does.
        if (m.observation("substrate") != nullptr) return;
        int from_s0 = -1, count = 0;
        for (std::size_t s = 0; s < m.species.size(); ++s)
            if (m.species[s].initial.kind == InitialKind::S0) {
                from_s0 = static_cast<int>(s);
                ++count;
            }
        // When no species, or more than one, starts at S0, no default observation is made.
        if (count != 1) return;
        Observation o;
        o.what = "substrate";
        o.factor.assign(m.species.size(), 0.0);
        o.factor[from_s0] = 1.0;
        o.text = "observe substrate = " + m.species[from_s0].name;
        m.observations.push_back(o);
    }

    // offset + sum factor_i X_i, from the expression's values at 0 and at each unit vector;
    // checked at two further points.
    Observation linear_form(const std::string& expression, const std::vector<std::string>& species,
                            int line, const std::string& where) const {
        std::unique_ptr<CompiledExpressions> compiled;
        try {
            compiled = std::make_unique<CompiledExpressions>(species,
                                                             std::vector<std::string>{expression});
        } catch (const std::invalid_argument& e) {
            // fault throws, so compiled is always set once this block is passed.
            fault(line, where + ": " + e.what());
        }
        CompiledExpressions& e = *compiled;
        const int n = static_cast<int>(species.size());
        auto at = [&](const std::vector<double>& x) {
            std::copy(x.begin(), x.end(), e.variables());
            return e.evaluate()[0];
        };
        Observation o;
        // Example: "2*P + 0.1" over P gives offset 0.1 and factor 2, and at the check point P = 3
        // it reads 6.1, as the form predicts. "S*S" gives offset 0 and factor 1, but reads 9
        // against 3 at S = 3, and so faults.
        o.offset = at(std::vector<double>(n, 0.0));
        o.factor.assign(n, 0.0);
        for (int i = 0; i < n; ++i) {
            std::vector<double> x(n, 0.0);
            x[i] = 1.0;
            o.factor[i] = at(x) - o.offset;
        }
        for (double scale : {3.0, -7.5}) {
            std::vector<double> x(n);
            double linear = o.offset, size = std::fabs(o.offset);
            for (int i = 0; i < n; ++i) {
                // The check points differ from species to species, so a product such as S*P, which
                // is 0 at every unit vector, is nonzero here and faults.
                x[i] = scale * (1.0 + 0.37 * i);
                linear += o.factor[i] * x[i];
                size += std::fabs(o.factor[i] * x[i]);
            }
            const double value = at(x);
            // The tolerance is relative to the offset plus the absolute terms; a NaN or infinite
            // value also faults.
            if (!std::isfinite(value) || !std::isfinite(size) ||
                std::fabs(value - linear) > LINEAR_TOLERANCE * size)
                fault(line, where +
                                ": not a linear combination of the species "
                                "(expected blank + f1 * X1 + f2 * X2 ...)");
        }
        return o;
    }

    // Every constant, held or fitted, must be read by a rate, an initial value or a derived
    // constant (used_symbols), or be cited by a reaction; observations do not count, since they
    // read species only.
    void check_use() const {
        for (const MechanismConstant& k : m.constants) {
            bool used = used_symbols.count(k.symbol) > 0;
            for (const Reaction& r : m.reactions)
                used = used || m.constants[r.forward].name == k.name ||
                       (r.backward >= 0 && m.constants[r.backward].name == k.name);
            if (!used)
                fault(k.line, "constant " + k.name +
                                  " is used by no reaction, equation, initial value or derived "
                                  "constant: a fitted constant nothing depends on cannot be "
                                  "fitted; remove it");
        }
    }

    Mechanism read_text(const std::string& text) {
        if (text.size() > MAX_MECHANISM_BYTES)
            throw InputError(file + ": larger than " + std::to_string(MAX_MECHANISM_BYTES) +
                             " bytes: not a mechanism file");
        m.file = file;
        for (const Line& line : lines_of(text))
            statement(line);
        if (reaction_lines.empty() && rate_lines.empty())
            throw InputError(file +
                             ": no reaction and no rate expression: expected reactions "
                             "(E + S <=> ES : k1 k-1) or equations (dS/dt = ...)");
        // A file is either reactions or rate expressions; mixing the two faults at the first rate
        // line.
        if (!reaction_lines.empty() && !rate_lines.empty())
            fault(rate_lines.front().line.number,
                  "a rate expression in a file of reactions: write a mechanism either as "
                  "reactions (mass action) or as rate expressions");
        m.form =
            reaction_lines.empty() ? MechanismForm::RATE_EXPRESSIONS : MechanismForm::MASS_ACTION;
        // The order of these calls matters: constants come before reactions and rates so their
        // symbols and indices exist, species before initial values, initial values before
        // observations so the default substrate can find the S0 species, and all of them before
        // check_use.
        read_constants();
        if (m.form == MechanismForm::MASS_ACTION)
            read_reactions();
        else
            read_rates();
        read_initial();
        read_derived();
        read_observations();
        check_use();
        // fitted lists every constant that is not held, whether shared or per group, in the order
        // written.
        for (std::size_t k = 0; k < m.constants.size(); ++k)
            if (m.constants[k].scope != ConstantScope::HELD)
                m.fitted.push_back(static_cast<int>(k));
        if (m.title.empty()) m.title = file;
        return m;
    }
};

Mechanism Reader::read(const std::string& text) {
    return read_text(text);
}

}  // namespace

Mechanism read_mechanism(const std::string& text, const std::string& file) {
    // Each text gets a fresh Reader, since a Reader's state only accumulates.
    Reader reader(file);
    return reader.read(text);
}

Mechanism read_mechanism_file(const std::string& path) {
    // The file is read in binary, in 64 KiB chunks; reading stops once the text passes
    // MAX_MECHANISM_BYTES, so read_text refuses an oversized file without it being read whole.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path + ": cannot be read");
    std::string text;
    char buffer[65536];
    // in.read fails on the last partial chunk, but gcount still holds the bytes it read, and these
    // are appended before the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > MAX_MECHANISM_BYTES) break;
    }
    return read_mechanism(text, path);
}
