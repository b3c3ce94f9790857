#include "mechanism/expressions.h"

#include <muParser.h>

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
    for (std::size_t i = 0; i < variables.size(); ++i)
        parser.DefineVar(variables[i], values + i);
    parser.SetExpr(expression);
}

}  // namespace

bool plain_name(const std::string& name) {
    if (name.empty() || !name_start(name[0])) return false;
    for (char c : name)
        if (!name_char(c)) return false;
    return true;
}

bool constant_name(const std::string& name) {
    const std::size_t minus = name.find('-');
    if (minus == std::string::npos) return plain_name(name);
    if (!plain_name(name.substr(0, minus)) || minus + 1 == name.size()) return false;
    for (std::size_t i = minus + 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool reserved_name(const std::string& name) {
    if (name == "t") return true;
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
    std::vector<double> values(variables.size(), 1.0);
    try {
        mu::Parser parser;
        define(parser, variables, values.data(), expression);
        parser.Eval();
        if (parser.GetNumResults() != 1) return "several expressions separated by ','";
        if (used != nullptr) {
            used->clear();
            for (const auto& [name, where] : parser.GetUsedVar())
                used->push_back(name);
        }
    } catch (const mu::Parser::exception_type& e) {
        return e.GetMsg();
    }
    return "";
}

struct CompiledExpressions::Parser {
    mu::Parser parser;
};

CompiledExpressions::CompiledExpressions(const std::vector<std::string>& variables,
                                         const std::vector<std::string>& expressions,
                                         const std::vector<int>& targets)
    : variables_(new double[variables.size() + 1]()),
      parser_(new Parser),
      failed_(expressions.size(), std::numeric_limits<double>::quiet_NaN()),
      count_(static_cast<int>(expressions.size())) {
    std::string all;
    for (std::size_t e = 0; e < expressions.size(); ++e) {
        if (e > 0) all += ", ";
        if (!targets.empty() && targets[e] >= 0) all += variables[targets[e]] + " = ";
        all += "(" + expressions[e] + ")";
    }
    try {
        define(parser_->parser, variables, variables_.get(), all.empty() ? "0" : all);
        parser_->parser.Eval();  // compiles it to muParser's bytecode now
    } catch (const mu::Parser::exception_type& e) {
        throw std::invalid_argument(e.GetMsg());
    }
}

CompiledExpressions::~CompiledExpressions() = default;

const double* CompiledExpressions::evaluate() {
    if (count_ == 0) return failed_.data();
    // Called from the integrator's C callbacks: nothing may be thrown through them.
    try {
        int n = 0;
        const double* values = parser_->parser.Eval(n);
        return n == count_ ? values : failed_.data();
    } catch (const mu::Parser::exception_type&) {
        return failed_.data();
    }
}
