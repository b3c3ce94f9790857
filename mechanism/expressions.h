// A mechanism's expressions, parsed and compiled by muParser over one array of named
// variables. muParser's parser reads its variables through pointers and keeps its own stack, so
// a parser is never shared: each evaluation (one curve on one thread) compiles its own. One set
// of expressions is one parser ("v = (...), (...), (...)", each helper assigned to its
// variable as it goes; several where that would pass muParser's length of an expression),
// which halves the cost of compiling them one by one: about 40 us for the
// full scheme's seven, against 300 us to 2 ms for a curve's integration
// (bench/mechanism_bench.cpp).
//
// Names in a file may carry a minus sign before digits (k-1, the backward constant of reaction
// 1); muParser reads names of letters, digits and '_' only, so such a name is handed to it as a
// symbol of those ("k_minus_1"), wherever it stands as a word of its own. `k - 1`, with
// spaces, stays k minus 1.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Longest name, and longest expression, a file may write (muParser's own limits are 100 and
// 20,000 characters).
constexpr std::size_t MAX_NAME_LENGTH = 64;
constexpr std::size_t MAX_EXPRESSION_LENGTH = 4000;

// A name as muParser takes it: a letter or '_', then letters, digits and '_', at most
// MAX_NAME_LENGTH of them.
bool plain_name(const std::string& name);
// A name a file may give a constant: a plain name, or one with a minus sign and digits after
// it ("k-1").
bool constant_name(const std::string& name);
// muParser's own names (its functions and constants: exp, ln, _pi) and t, the time: no species
// or constant may take them.
bool reserved_name(const std::string& name);

// `text` with every name of `renames` that stands as a word of its own replaced by its symbol.
std::string with_symbols(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& renames);

// What muParser finds wrong with the expression over these variables ("" where nothing): an
// unknown name, a syntax fault, several expressions separated by commas, or an assignment.
// `used` receives the variables it reads.
std::string expression_fault(const std::string& expression,
                             const std::vector<std::string>& variables,
                             std::vector<std::string>* used = nullptr);

// The compiled expressions: variable i is read at variables()[i]; evaluate() computes every
// expression in order, expression e's value assigned to variable targets[e] where that is not
// -1 (so later expressions read it), and gives their values. For one thread: not copyable, its
// parser points into its own array.
class CompiledExpressions {
  public:
    // Every expression must be free of faults (expression_fault), else std::invalid_argument.
    // `targets` empty: none assigned.
    CompiledExpressions(const std::vector<std::string>& variables,
                        const std::vector<std::string>& expressions,
                        const std::vector<int>& targets = {});
    ~CompiledExpressions();
    CompiledExpressions(const CompiledExpressions&) = delete;
    CompiledExpressions& operator=(const CompiledExpressions&) = delete;

    double* variables() { return variables_.get(); }
    // The values of every expression (size()), NaN throughout where muParser fails.
    const double* evaluate();
    int size() const { return count_; }

  private:
    struct Parsers;
    std::unique_ptr<double[]> variables_;
    std::unique_ptr<Parsers> parsers_;
    std::vector<double> values_;  // evaluate()'s
    std::vector<double> failed_;  // NaN, size() of them
    int count_ = 0;
};
