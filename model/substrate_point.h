// One point of a substrate's progress curve with its derivatives: what every exact solution of
// a law (model/michaelis_menten_curve.h, model/integrated_form.h, model/ode_curve.h, ...)
// returns, and what the model's residuals are made of.
#pragma once

#include <cmath>

#include "model/law.h"

struct SubstratePoint {
    double s = 0.0;                        // S(t)
    double ds_dk[MAX_LAW_CONSTANTS] = {};  // dS/dk_j, j in the law's order
    double ds_ds0 = 0.0;                   // dS/dS0
    double ds_dt = 0.0;                    // dS/dt, the rate at t
};

// A point that cannot be computed: NaN throughout.
void set_undefined(SubstratePoint& out);

// Whether t can be the time of a point: finite and >= 0.
inline bool time_in_domain(double t) {
    return t >= 0.0 && std::isfinite(t);
}
