/*
 * Checks and compiles muParser expressions. plain_name, constant_name and reserved_name vet names,
 * with_symbols rewrites dashed names to their symbols, and expression_fault test-parses one
 * expression over variables held at 1.0. CompiledExpressions joins many expressions into
 * comma-separated runs bound to one array it owns. A caller writes the variables through
 * variables(), then calls evaluate(), which runs each parser in order; an assignment in an earlier
 * expression updates the shared array, which later expressions in the same run or the next then
 * read.
 */
#include "mechanism/expressions.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace {

bool name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// An '=' that is not part of ==, <=, >= or !=: muParser would assign to a variable.
bool assigns(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') continue;
        const char before = i > 0 ? text[i - 1] : ' ';
        const char after = i + 1 < text.size() ? text[i + 1] : ' ';
        if (after == '=') {
            ++i;
            continue;
        }
        if (before != '<' && before != '>' && before != '!' && before != '=') return true;
    }
    return false;
}

// A parser over `variables`, each read at values[i], with the expression set.
void define(mu::Parser& parser, const std::vector<std::string>& variables, double* values,
            const std::string& expression) {
    // muParser keeps the pointers values + i, not the numbers, so the array must outlive the
    // parser, and each Eval reads whatever was last written there.
    for (std::size_t i = 0; i < variables.size(); ++i)
        parser.DefineVar(variables[i], values + i);
    parser.SetExpr(expression);
}

}  // namespace

bool plain_name(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME_LENGTH || !name_start(name[0])) return false;
    for (char c : name)
        if (!name_char(c)) return false;
    return true;
}

bool constant_name(const std::string& name) {
    if (name.size() > MAX_NAME_LENGTH) return false;
    const std::size_t minus = name.find('-');
    if (minus == std::string::npos) return plain_name(name);
    // Example: "k-1" passes (plain "k", then the digit "1"); "k-", "k-1a" and "-1" fail.
    if (!plain_name(name.substr(0, minus)) || minus + 1 == name.size()) return false;
    for (std::size_t i = minus + 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool reserved_name(const std::string& name) {
    if (name == "t") return true;
    // A fresh parser's tables hold its built-in functions and constants, so the reserved set
    // follows the muParser that is linked.
    const mu::Parser parser;
    return parser.GetFunDef().count(name) > 0 || parser.GetConst().count(name) > 0;
}

std::string with_symbols(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& renames) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        // A name starts where the character before is no name character.
        if (name_start(text[i]) && (i == 0 || !name_char(text[i - 1]))) {
            // The first rename that matches a whole word wins: "k-1" in "k-1*S" becomes its
            // symbol, while "k-10" is left alone because the character after "k-1" is a name
            // character.
            for (const auto& [name, symbol] : renames) {
                const std::size_t end = i + name.size();
                if (text.compare(i, name.size(), name) == 0 &&
                    (end == text.size() || !name_char(text[end]))) {
                    out += symbol;
                    i = end;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

std::string expression_fault(const std::string& expression,
                             const std::vector<std::string>& variables,
                             std::vector<std::string>* used) {
    if (assigns(expression)) return "an '=' inside an expression (muParser would assign with it)";
    if (expression.size() > MAX_EXPRESSION_LENGTH)
        return "an expression longer than " + std::to_string(MAX_EXPRESSION_LENGTH) + " characters";
    std::vector<double> values(variables.size(), 1.0);
    try {
        mu::Parser parser;
        define(parser, variables, values.data(), expression);
        // Eval compiles the text, so unknown names and syntax faults surface as muParser
        // exceptions, and the exception's message becomes the result.
        parser.Eval();
        // More than one result would break the count of one result per expression that evaluate()
        // checks for each run.
        if (parser.GetNumResults() != 1) return "several expressions separated by ','";
        if (used != nullptr) {
            used->clear();
            for (const auto& [name, where] : parser.GetUsedVar())
                used->push_back(name);
        }
        // As CompiledExpressions will compile it, within parentheses.
        mu::Parser within;
        define(within, variables, values.data(), "(" + expression + ")");
        within.Eval();
    } catch (const mu::Parser::exception_type& e) {
        return e.GetMsg();
    }
    return "";
}

// The parsers, each a run of the expressions: the first `first[p]` to the next's.
struct CompiledExpressions::Parsers {
    std::vector<mu::Parser> parsers;
    std::vector<int> first;
};

CompiledExpressions::CompiledExpressions(const std::vector<std::string>& variables,
                                         const std::vector<std::string>& expressions,
                                         const std::vector<int>& targets)
    : variables_(new double[variables.size() + 1]()),
      parsers_(new Parsers),
      values_(expressions.size()),
      failed_(expressions.size(), std::numeric_limits<double>::quiet_NaN()),
      count_(static_cast<int>(expressions.size())) {
    // The expressions joined by commas, a new run wherever muParser's length would be passed.
    std::vector<std::string> runs;
    for (std::size_t e = 0; e < expressions.size(); ++e) {
        std::string part;
        if (!targets.empty() && targets[e] >= 0) part = variables[targets[e]] + " = ";
        part += "(" + expressions[e] + ")";
        // Each part is "(expr)", or "name = (expr)" where targets[e] is 0 or more. Example: for
        // parts a, b and c, where a and b fit together but adding c would reach MaxLenExpression,
        // the runs are "a, b" and "c" and first is {0, 2}.
        if (runs.empty() || runs.back().size() + 2 + part.size() >=
                                static_cast<std::size_t>(mu::MaxLenExpression)) {
            runs.push_back(part);
            parsers_->first.push_back(static_cast<int>(e));
        } else {
            runs.back() += ", " + part;
        }
    }
    parsers_->parsers.resize(runs.size());
    try {
        for (std::size_t p = 0; p < runs.size(); ++p) {
            define(parsers_->parsers[p], variables, variables_.get(), runs[p]);
            parsers_->parsers[p].Eval();  // compiles it to muParser's bytecode now
        }
    } catch (const mu::Parser::exception_type& e) {
        // A fault in any run is rethrown as std::invalid_argument carrying muParser's message.
        throw std::invalid_argument(e.GetMsg());
    }
}

CompiledExpressions::~CompiledExpressions() = default;

const double* CompiledExpressions::evaluate() {
    // Called from the integrator's C callbacks: nothing may be thrown through them.
    try {
        const std::size_t runs = parsers_->parsers.size();
        for (std::size_t p = 0; p < runs; ++p) {
            const int first = parsers_->first[p];
            // Run p yields the expressions from first[p] up to first[p+1], or up to count_ for the
            // last run; any other number of results returns the NaN array.
            const int last = p + 1 < runs ? parsers_->first[p + 1] : count_;
            int n = 0;
            const double* values = parsers_->parsers[p].Eval(n);
            if (n != last - first) return failed_.data();
            std::copy(values, values + n, values_.begin() + first);
        }
        return values_.data();
    } catch (const mu::Parser::exception_type&) {
        return failed_.data();
    }
}
