#include "mechanism/derived_constants.h"

#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "mechanism/expressions.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The search for k_r's bracket doubles and halves its value at the optimum up to this many
// times each way (a factor of 2^64 either side).
constexpr int BRACKET_DOUBLINGS = 64;
// TOMS 748's iterations at most: it converges in a handful.
constexpr std::uintmax_t MOST_ROOT_ITERATIONS = 200;

// The variables of derived constants' expressions: every constant's symbol, then each derived
// constant's (a name no expression can write for an unnamed one, "kcat/Km").
std::vector<std::string> derived_variables(const Mechanism& m) {
    std::vector<std::string> names;
    for (const MechanismConstant& k : m.constants)
        names.push_back(k.symbol);
    for (const DerivedConstant& d : m.derived)
        names.push_back(d.symbol.empty() ? "__unnamed_" + std::to_string(names.size()) : d.symbol);
    return names;
}

// The derived constants up to `last`, compiled over the constants' symbols and the earlier
// derived constants' (named ones only: "kcat/Km" cannot be referred to), each assigned to its
// variable for the later ones.
struct DerivedEvaluator {
    const Mechanism& m;
    int last;
    CompiledExpressions expressions;

    static std::vector<std::string> texts(const Mechanism& m, int last) {
        std::vector<std::string> t;
        for (int d = 0; d <= last; ++d)
            t.push_back(m.derived[d].expression);
        return t;
    }

    static std::vector<int> targets(const Mechanism& m, int last) {
        std::vector<int> t;
        for (int d = 0; d <= last; ++d)
            t.push_back(m.size() + d);
        return t;
    }

    DerivedEvaluator(const Mechanism& mechanism, int last_)
        : m(mechanism),
          last(last_),
          expressions(derived_variables(mechanism), texts(mechanism, last_),
                      targets(mechanism, last_)) {}

    // Every derived constant up to `last` at the constants k.
    const double* all(const std::vector<double>& k) {
        std::copy(k.begin(), k.end(), expressions.variables());
        return expressions.evaluate();
    }

    // Derived constant `last` at the constants k.
    double operator()(const std::vector<double>& k) { return all(k)[last]; }

    // dg/dk_j by central differences.
    double partial(std::vector<double> k, int j) {
        const double x = k[j];
        const double h = DERIVATIVE_STEP * (x != 0.0 ? std::fabs(x) : 1.0);
        k[j] = x + h;
        const double up = (*this)(k);
        k[j] = x - h;
        const double down = (*this)(k);
        return (up - down) / (2.0 * h);
    }
};

// Whether derived constant d depends on constant j, directly or through earlier derived ones.
bool depends_on(const Mechanism& m, int d, int j) {
    std::vector<std::string> used;
    expression_fault(m.derived[d].expression, derived_variables(m), &used);
    for (const std::string& u : used) {
        if (u == m.constants[j].symbol) return true;
        for (int e = 0; e < d; ++e)
            if (!m.derived[e].symbol.empty() && u == m.derived[e].symbol && depends_on(m, e, j))
                return true;
    }
    return false;
}

// k_r such that g = target, searched outwards from k[r] (its value at the optimum).
double solve_replaced(DerivedEvaluator& g, std::vector<double> k, int r, double anchor,
                      double target) {
    auto h = [&](double z) {
        k[r] = z;
        return g(k) - target;
    };
    if (!(anchor > 0.0) || !std::isfinite(anchor)) anchor = 1.0;
    const double at_anchor = h(anchor);
    if (at_anchor == 0.0) return anchor;
    double lo = anchor, f_lo = at_anchor, hi = anchor, f_hi = at_anchor;
    bool found = false;
    for (int i = 0; i < BRACKET_DOUBLINGS && !found; ++i) {
        const double up = hi * 2.0, f_up = h(up);
        if (std::isfinite(f_up) && std::isfinite(f_hi) && (f_up > 0.0) != (f_hi > 0.0)) {
            lo = hi;
            f_lo = f_hi;
            hi = up;
            f_hi = f_up;
            found = true;
            break;
        }
        hi = up;
        f_hi = f_up;
        const double down = lo / 2.0, f_down = h(down);
        if (std::isfinite(f_down) && std::isfinite(f_lo) && (f_down > 0.0) != (f_lo > 0.0)) {
            hi = lo;
            f_hi = f_lo;
            lo = down;
            f_lo = f_down;
            found = true;
            break;
        }
        lo = down;
        f_lo = f_down;
    }
    if (!found) return NaN;
    if (f_lo == 0.0) return lo;
    if (f_hi == 0.0) return hi;
    try {
        std::uintmax_t iterations = MOST_ROOT_ITERATIONS;
        const auto [a, b] = boost::math::tools::toms748_solve(
            h, lo, hi, f_lo, f_hi, boost::math::tools::eps_tolerance<double>(), iterations);
        return 0.5 * (a + b);
    } catch (const std::exception&) {
        return NaN;
    }
}

}  // namespace

int fitted_position(const Mechanism& m, int constant) {
    for (std::size_t j = 0; j < m.fitted.size(); ++j)
        if (m.fitted[j] == constant) return static_cast<int>(j);
    return -1;
}

ConstantValues constants_at(const Mechanism& m, const std::vector<double>& theta) {
    ConstantValues out;
    for (const MechanismConstant& k : m.constants)
        out.k.push_back(k.value);
    for (std::size_t j = 0; j < m.fitted.size(); ++j)
        out.k[m.fitted[j]] = theta[j];
    if (m.replacing < 0) return out;
    // theta holds D at the replaced constant's place; that constant is solved for.
    const int r = m.replaced;
    const double target = out.k[r];
    DerivedEvaluator g(m, m.replacing);
    out.solved = r;
    out.k[r] = solve_replaced(g, out.k, r, m.constants[r].value, target);
    out.d_solved.assign(m.fitted.size(), NaN);
    if (!std::isfinite(out.k[r])) {
        out.defined = false;
        return out;
    }
    const double g_r = g.partial(out.k, r);
    for (std::size_t j = 0; j < m.fitted.size(); ++j)
        out.d_solved[j] = m.fitted[j] == r ? 1.0 / g_r : -g.partial(out.k, m.fitted[j]) / g_r;
    for (double d : out.d_solved)
        out.defined = out.defined && std::isfinite(d);
    return out;
}

std::vector<double> derived_values(const Mechanism& m, const std::vector<double>& k) {
    std::vector<double> values;
    if (m.derived.empty()) return values;
    DerivedEvaluator g(m, static_cast<int>(m.derived.size()) - 1);
    const double* all = g.all(k);
    return std::vector<double>(all, all + m.derived.size());
}

Mechanism with_derived(const Mechanism& m, int derived, const std::vector<double>& k) {
    const DerivedConstant& d = m.derived.at(static_cast<std::size_t>(derived));
    if (m.replacing >= 0) throw std::invalid_argument("a derived constant is already fitted");
    // D's scope: per group where it depends on a constant fitted per group.
    std::vector<int> depends;
    bool per_group = false;
    for (int j : m.fitted)
        if (depends_on(m, derived, j)) {
            depends.push_back(j);
            per_group = per_group || m.constants[j].scope == ConstantScope::PER_GROUP;
        }
    if (depends.empty())
        throw std::invalid_argument("derived constant " + d.name +
                                    " depends on no fitted constant: it is held");
    DerivedEvaluator g(m, derived);
    const double value = g(k);
    int best = -1;
    double best_elasticity = 0.0;
    for (int j : depends) {
        const ConstantScope scope = per_group ? ConstantScope::PER_GROUP : ConstantScope::SHARED;
        if (m.constants[j].scope != scope) continue;
        const double elasticity = std::fabs(g.partial(k, j) * k[j] / value);
        if (std::isfinite(elasticity) && elasticity > best_elasticity) {
            best = j;
            best_elasticity = elasticity;
        }
    }
    if (best < 0)
        throw std::invalid_argument("derived constant " + d.name +
                                    " does not move with any fitted constant of its scope here");
    Mechanism out = m;
    out.replacing = derived;
    out.replaced = best;
    // k_r's search starts from its value here, the fit's optimum.
    out.constants[best].value = k[best];
    return out;
}
