// A mechanism's constants from the values the fit moves, and its derived constants.
//
// The fit moves theta, one value per constant not held (Mechanism::fitted). Normally
// k[fitted[j]] = theta_j. A derived constant D = g(k) gets its own profile interval by being
// fitted in place of one base constant k_r (with_derived): theta then holds D where it held k_r,
// and k_r is solved for at each evaluation from
//
//   g(k) = D,   the other constants as theta gives them,
//
// by a bracketing search outwards from k_r's value at the fit's optimum and Alefeld, Potra and
// Shi's TOMS 748 (Boost.Math) to a few units of rounding. The implicit function theorem gives
// its derivatives,
//
//   dk_r/dD = 1 / g_r,   dk_r/dk_j = -g_j / g_r   (j != r),
//
// g_j = dg/dk_j by central differences (step DERIVATIVE_STEP of k_j). The two parametrisations
// describe the same curves, so the fit's optimum is the same, and the profile of D is that of
// the derived constant. The base constant replaced is the one D moves with most in relative
// terms, |d ln g / d ln k_j| (ties: the first written), among the fitted constants of D's own
// scope (per group where D depends on a constant per group, else shared): where g is monotonic
// in it (as (k-1 + kcat)/k1 is in k1), each D has one k_r.
#pragma once

#include <vector>

#include "mechanism/mechanism.h"

// The relative step of the central differences of g: about the cube root of the unit roundoff,
// which balances truncation against rounding.
constexpr double DERIVATIVE_STEP = 6e-6;

struct ConstantValues {
    std::vector<double> k;  // every constant of the mechanism
    // The constant solved for (Mechanism::replaced), -1 for none, and its derivatives by each
    // theta_j.
    int solved = -1;
    std::vector<double> d_solved;
    bool defined = true;  // false where no k_r gives g = D
};

ConstantValues constants_at(const Mechanism& mechanism, const std::vector<double>& theta);

// The value of every derived constant at the constants k; NaN where one is no number.
std::vector<double> derived_values(const Mechanism& mechanism, const std::vector<double>& k);

// The mechanism with derived constant `derived` fitted in place of a base constant (see above),
// chosen at the constants `k` (the fit's optimum), where k_r's search starts too. Throws
// std::invalid_argument where the derived constant depends on no fitted constant, or where it
// does not move with any fitted constant of its scope at k.
Mechanism with_derived(const Mechanism& mechanism, int derived, const std::vector<double>& k);

// The fitted position (index in Mechanism::fitted) of constant `constant`, -1 where it is held.
int fitted_position(const Mechanism& mechanism, int constant);
