// Michaelis-Menten with a first-order loss of enzyme activity, dS/dt = -Vmax e^(-kd t) S/(Km + S):
// the activity left is e^(-kd t), so the curve is Michaelis-Menten's at the time the enzyme has
// worked at full activity,
//
//   theta(t) = integral of e^(-kd t') dt' from 0 to t = (1 - e^(-kd t)) / kd = t phi(kd t),
//   phi(x) = (1 - e^(-x)) / x,
//
// with theta = t at kd = 0 and kd < 0 an activity that rises. Km, Vmax and S0 enter as in
// Michaelis-Menten at theta; the rest by the chain rule:
//
//   dS/dkd = (dS/dtheta) t^2 phi'(kd t),   dS/dt = (dS/dtheta) e^(-kd t),
//
// phi'(x) = (e^(-x) (1 + x) - 1) / x^2, summed as a series near x = 0 where that cancels.
#pragma once

#include "model/substrate_point.h"

// theta(t) and d theta / d kd.
struct WorkingTime {
    double theta;
    double d_kd;
};
WorkingTime working_time(double kd, double t);

// The curve at n times, k = {Km, Vmax, kd} in the domain; a time < 0 or not finite gives NaN.
void enzyme_inactivation_curve(const double* k, double s0, const double* times, int n,
                               SubstratePoint* out, bool derivatives);
