// The substrate of one progress curve at the times asked, exactly (to about 1e-13 S0, far
// below any measurement), with its derivatives by the law's constants, S0 and the time:
//
//   S(t; k, S0),  dS/dk_j,  dS/dS0,  dS/dt = law_rate(S, S0, t).
//
// Each law is solved by its integrated form where it has one (model/law.h), so the cost grows
// with the number of times asked, never with their span or the time unit: t(S) is written
// out and solved for S by a bracketed, safeguarded Newton iteration in ln S, and the
// derivatives follow from t(S) by implicit differentiation,
//
//   F(S; k, S0) = t  =>  dS/dk_j = -(dF/dk_j) / (dF/dS),   dS/dS0 = -(dF/dS0) / (dF/dS).
//
// A law without one is integrated with its sensitivities by an error-controlled method
// (model/ode_curve.h). Pure functions of their arguments: safe on any thread.
#pragma once

#include "model/law.h"
#include "model/substrate_point.h"

// times: n model times from the start of the reaction (t = 0 at S0), in any order, each
// >= 0. k: the law's constants. Outside the law's domain (Km < 0, Vmax < 0, a divisor <= 0,
// S0 <= 0, a time < 0 or not finite) the values are NaN. Km = 0 is the zero-order limit,
// S = max(S0 - Vmax t, 0) for Michaelis-Menten. Without `derivatives` only s is filled.
void substrate_curve(const Law& law, const double* k, double s0, const double* times, int n,
                     SubstratePoint* out, bool derivatives = true);
