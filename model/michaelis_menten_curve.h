// Michaelis-Menten's progress curve in closed form. Integrating dS/dt = -Vmax S / (Km + S),
//
//   F(S) = Km ln(S0/S) + S0 - S - Vmax t = 0   =>   S = Km W((S0/Km) e^((S0 - Vmax t)/Km)),
//
// W the principal branch of Lambert's function. Where the argument would overflow, W is found
// from the logarithm y of the argument (w + ln w = y); where it would underflow, W(x) = x to
// rounding and S = S0 e^((S0 - Vmax t)/Km). Km = 0 is the zero-order limit S = max(S0 - Vmax t,
// 0). The derivatives follow from F by implicit differentiation, with q = S / (Km + S):
//
//   dS/dKm = ln(S0/S) q,   dS/dVmax = -t q,   dS/dS0 = q (Km + S0) / S0,   dS/dt = -Vmax q,
//
// and ln(S0/S) taken from the logarithmic form where S underflows.
#pragma once

#include "model/substrate_point.h"

// The substrate after tau = Vmax t, and ln(S0/S) (+infinity once it is used up, which only
// Km = 0 or an underflow reaches). Km >= 0, S0 > 0, tau >= 0.
struct MichaelisMentenSolution {
    double s;
    double log_ratio;
};
MichaelisMentenSolution michaelis_menten_solution(double km, double s0, double tau);

// W0(z), the principal branch of Lambert's function, for z >= -1/e; NaN outside, never an
// exception.
double lambert_w0_or_nan(double z);

// One point of the curve at time t (finite, >= 0) of constants in the domain. ds_dk holds
// dS/dKm and dS/dVmax; ds_dt is the rate at t.
void michaelis_menten_point(double km, double vmax, double s0, double t, SubstratePoint& out,
                            bool derivatives);

// The curve at n times, k = {Km, Vmax} in the domain; a time < 0 or not finite gives NaN.
void michaelis_menten_curve(const double* k, double s0, const double* times, int n,
                            SubstratePoint* out, bool derivatives);
