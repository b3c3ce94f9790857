// A mechanism's species over time, with their forward sensitivities, by SUNDIALS CVODES:
//
//   dy/dt = f(y, k, t),            y(0) = y0(p),
//   d/dt dy/dp = f_y dy/dp + f_p,   dy/dp(0) = dy0/dp,
//
// by the variable-order, variable-step BDF method (stiff: an enzyme's complexes settle in
// a fraction of a second while the substrate takes minutes), Newton's method with a dense
// linear solver and our f_y, the sensitivities corrected after the state (CV_STAGGERED) with
// our f_y ys + f_p, and held to the same error control. Mass action gives f_y and f_p written
// out; rate expressions by four-point central differences of muParser's values, good to about
// 1e-12 (CVODES's own two-point quotients, good to the square root of the tolerance, make the
// sensitivities' error control take thousands of steps). The error allowed per step is
// MECHANISM_RELATIVE_TOLERANCE of each value and MECHANISM_ABSOLUTE_TOLERANCE of the largest
// initial concentration: the values then lie within about MECHANISM_VALUE_ERROR of that
// concentration of the exact curve, the sensitivities within about 1e-8 of theirs
// (tests/mechanism).
//
// A pure function: every evaluation makes its own integrator and parsers, so any thread may run
// any mechanism. A run that needs more than MECHANISM_MOST_STEPS steps between two times asked,
// or that the integrator cannot carry on (a rate that is no number), gives NaN from there on.
#pragma once

#include <vector>

#include "mechanism/mechanism.h"

constexpr double MECHANISM_RELATIVE_TOLERANCE = 1e-10;
constexpr double MECHANISM_ABSOLUTE_TOLERANCE = 1e-12;
// How far, relative to the values, a solution is taken to lie from the exact curve: what the
// fit's convergence test allows for (model/law.h, Law::relative_error).
constexpr double MECHANISM_VALUE_ERROR = 1e-9;
constexpr long MECHANISM_MOST_STEPS = 100000;

// A quantity the sensitivities are taken by: a constant of the rates, and the species whose
// initial concentration it is (a constant that starts a species, or a curve's S0).
struct SensitivityParameter {
    int constant = -1;         // -1 where the rates do not depend on it
    std::vector<int> species;  // d y_s(0) / d p = 1 for each of these
};

struct MechanismRun {
    std::vector<double> constants;                 // every constant of the mechanism
    std::vector<double> initial;                   // every species at time 0
    std::vector<SensitivityParameter> parameters;  // those the sensitivities are asked by
};

struct MechanismSolution {
    int species = 0, times = 0;
    std::vector<double> y;     // y[i * species + s]: species s at times[i]
    std::vector<double> rate;  // dy/dt, laid out as y (where asked)
    // dy/dp: sensitivity[(p * times + i) * species + s] (where asked)
    std::vector<double> sensitivity;
    bool defined = false;  // every value asked a number

    double at(int i, int s) const { return y[static_cast<std::size_t>(i * species + s)]; }
    double by(int p, int i, int s) const {
        return sensitivity[static_cast<std::size_t>((p * times + i) * species + s)];
    }
    double rate_at(int i, int s) const { return rate[static_cast<std::size_t>(i * species + s)]; }
};

// At times >= 0 in any order (a time < 0 or not finite is NaN); sensitivities by
// run.parameters where `sensitivities`, and dy/dt where `rates`.
MechanismSolution solve_mechanism(const Mechanism& mechanism, const MechanismRun& run,
                                  const std::vector<double>& times, bool sensitivities, bool rates);

// The rates dy/dt at y (one evaluation of the right-hand side), for checks and pictures.
std::vector<double> mechanism_rates(const Mechanism& mechanism,
                                    const std::vector<double>& constants,
                                    const std::vector<double>& y, double t);
