// Laws whose integrated rate equation t(S) is written out, solved for S point by point. In
// u = ln(S0/S) >= 0 each reads
//
//   Vmax t = T(u; k, S0),   T(0) = 0,   T'(u) = (the rate's denominator) > 0,
//
//   product inhibition (k = Km, Vmax, Kp):
//     T = Km (1 + S0/Kp) u + (1 - Km/Kp) (S0 - S),              T' = Km (1 + (S0 - S)/Kp) + S
//   substrate inhibition (k = Km, Vmax, Ksi):
//     T = Km u + (S0 - S) + (S0^2 - S^2) / (2 Ksi),               T' = Km + S + S^2/Ksi
//
// T' runs monotonically from B = T'(0) to A = T'(infinity) (Km (1 + S0/Kp), Km), and
// T(u) - A u from 0 to R = lim (T(u) - A u) (S0 (1 - Km/Kp), S0 + S0^2/(2 Ksi)). So the root
// lies in a bracket known in advance,
//
//   tau/max(A, B) <= u <= tau/min(A, B),   (tau - max(R, 0))/A <= u <= (tau - min(R, 0))/A,
//
// tau = Vmax t (for Km = 0, A = 0: S is used up at tau = R, and u <= -ln(1 - tau/R) before),
// and a bracketed, safeguarded Newton iteration (model/bracketed_newton.h) finds it. It starts
// from the curve of the same A, R and B shaped as Michaelis-Menten's,
//
//   A u + R (1 - e^(-kappa u)) = tau,   kappa = (B - A)/R,
//
// solved by Lambert's W: product inhibition's own curve (kappa = 1: one step confirms it), and
// substrate inhibition's wherever one term of its denominator rules (kappa = 1 where Km + S
// does, 2 where S^2/Ksi does). When the times ascend, the root of the previous time raises the
// bracket's lower end, and substrate inhibition starts from the shaped curve of the rest of
// the curve from there. The cost is a few steps per point (1 for product inhibition, 2 to 4 for
// substrate inhibition), whatever the span. The derivatives follow from G = T(u; k, S0) - Vmax t
// = 0 by implicit differentiation, S = S0 e^(-u):
//
//   dS/dk_j = S (dT/dk_j) / T',   dS/dVmax = -S t / T',   dS/dS0 = S/S0 + S (dT/dS0) / T',
//   dS/dt = -Vmax S / T'.
//
// 1/Kp = 0 and 1/Ksi = 0 (a divisor of +infinity) give Michaelis-Menten.
#pragma once

#include "model/substrate_point.h"

// The curves at n times, constants in the domain; a time < 0 or not finite gives NaN.
void product_inhibition_curve(const double* k, double s0, const double* times, int n,
                              SubstratePoint* out, bool derivatives);
void substrate_inhibition_curve(const double* k, double s0, const double* times, int n,
                                SubstratePoint* out, bool derivatives);
