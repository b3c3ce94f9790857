// The curve of a law without an integrated form, integrated with its forward sensitivities:
//
//   dS/dt = f(S; S0, t, k),                 S(0) = S0,
//   d/dt dS/dk_j = f_S dS/dk_j + f_kj,       dS/dk_j(0) = 0,
//   d/dt dS/dS0  = f_S dS/dS0  + f_S0,       dS/dS0(0)  = 1,
//
// the partial derivatives of f from the law's rate by forward-mode differentiation (Law's
// rate_jet). Boost.Odeint's Dormand-Prince 5(4) method with error control and dense output
// steps as far as the error allows and interpolates at the times asked: the cost grows with
// the steps the curve's shape needs, not with a fixed step. The state is scaled to be
// dimensionless (S/S0, k_j (dS/dk_j)/S0, dS/dS0), so one pair of tolerances holds for every
// component, and so is the time (t over the last time asked), so no step leaves the doubles.
//
// The substrate does not fall below 0: the rate is taken at S >= 0. A rate of 0/0, which only
// Km = 0 makes (at S = 0, or at S0 for the product-driven law), is its limit as Km falls to 0:
// 0. The derivatives are those of a smooth curve: at Km = 0, where S runs out in a finite time,
// only the integrated forms give them right after that time; where a partial derivative of the
// rate is not a double (Vmax/Km beyond 1e308), they are NaN.
//
// Any law can be integrated so, whatever its form: the tests run the laws with integrated forms
// through it as well. A curve that needs more than ODE_MOST_STEPS steps (a rate that is stiff
// over a very long span) gives NaN from there on, never an endless computation.
#pragma once

#include "model/substrate_point.h"

// The error allowed per step, absolute and relative, of the scaled state: tight enough that the
// interpolated values stay within 1e-10 of S0 of the exact curve.
constexpr double ODE_ABSOLUTE_TOLERANCE = 1e-13;
constexpr double ODE_RELATIVE_TOLERANCE = 1e-13;
constexpr long ODE_MOST_STEPS = 2000000;

// The curve at n times in any order, constants in the domain; a time < 0 or not finite gives
// NaN. The order of the times is one allocation per curve.
void ode_curve(const Law& law, const double* k, double s0, const double* times, int n,
               SubstratePoint* out, bool derivatives);
