// Newton's iteration for a root of an increasing function known to lie in [lo, hi]: Boost's
// safeguarded Newton-Raphson, which halves toward the bracket's end whenever a step would leave
// it or two steps fail to shrink, so it converges from any guess inside the bracket.
#pragma once

#include <boost/math/tools/roots.hpp>
#include <cstdint>
#include <limits>

// The iteration stops once a step moves the root by less than 2^(1 - NEWTON_DIGITS) = 1.2e-10
// of itself: the convergence is quadratic, so that step leaves an error of the order of its
// square, 1.4e-20 of the root squared (at most 1e-14 of u = ln(S0/S) up to u = 745, where S0 e^-u
// leaves the doubles).
constexpr int NEWTON_DIGITS = 34;
// A bound on the work, so that no input can make the iteration run on: the brackets and guesses
// of the curves' solvers take a handful of steps.
constexpr std::uintmax_t NEWTON_MOST_STEPS = 200;

// f(x) returns the pair (value, derivative). The root, or NaN if the library reports an
// evaluation error (a bracket that holds no root, which rounding alone cannot make here).
template <class F>
double bracketed_newton(F f, double guess, double lo, double hi) {
    if (!(lo < hi)) return lo;  // the bracket is a point already
    std::uintmax_t steps = NEWTON_MOST_STEPS;
    try {
        return boost::math::tools::newton_raphson_iterate(f, guess, lo, hi, NEWTON_DIGITS, steps);
    } catch (const std::exception&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}
