#include "model/enzyme_inactivation_curve.h"

#include <cmath>

#include "model/michaelis_menten_curve.h"

namespace {

// Below this |x| the closed form of phi'(x) would lose more than 1e-14 of itself to
// cancellation (its numerator is about -x^2/2), so the series is summed instead; 14 of its
// terms leave less than a part in 1e20 there.
constexpr double SERIES_BELOW = 0.1;
constexpr int SERIES_TERMS = 14;

// phi'(x) = sum over n >= 1 of (-1)^n n x^(n-1) / (n + 1)! = -1/2 + x/3 - x^2/8 + ...
double phi_slope_series(double x) {
    double power_over_factorial = 1.0;  // x^(n-1) / (n+1)!, from n = 1: 1/2!
    double sum = 0.0;
    double sign = -1.0;
    for (int n = 1; n <= SERIES_TERMS; ++n) {
        power_over_factorial = n == 1 ? 0.5 : power_over_factorial * x / (n + 1);
        sum += sign * n * power_over_factorial;
        sign = -sign;
    }
    return sum;
}

}  // namespace

WorkingTime working_time(double kd, double t) {
    const double x = kd * t;
    if (std::fabs(x) < SERIES_BELOW) {
        // theta = t phi(x) with phi(x) = -expm1(-x)/x, and phi(0) = 1.
        const double theta = x == 0.0 ? t : -std::expm1(-x) / kd;
        return {theta, t * t * phi_slope_series(x)};
    }
    // e^(-x) (1 + x) is 0 once the exponential underflows, however large 1 + x is.
    const double decay = std::exp(-x);
    const double decayed = decay == 0.0 ? 0.0 : decay * (1.0 + x);
    return {-std::expm1(-x) / kd, (decayed - 1.0) / (kd * kd)};
}

void enzyme_inactivation_curve(const double* k, double s0, const double* times, int n,
                               SubstratePoint* out, bool derivatives) {
    const double km = k[0], vmax = k[1], kd = k[2];
    for (int i = 0; i < n; ++i) {
        const double t = times[i];
        if (!time_in_domain(t)) {
            set_undefined(out[i]);
            continue;
        }
        const WorkingTime theta = working_time(kd, t);
        michaelis_menten_point(km, vmax, s0, theta.theta, out[i], derivatives);
        if (!derivatives) continue;
        // michaelis_menten_point gave dS/dtheta as the rate.
        const double ds_dtheta = out[i].ds_dt;
        // Once S is used up the factors of theta may be infinite (a rising activity over a long
        // time); the derivatives are 0 with S.
        if (ds_dtheta == 0.0) {
            out[i].ds_dk[2] = out[i].ds_dt = 0.0;
            continue;
        }
        out[i].ds_dk[2] = ds_dtheta * theta.d_kd;
        out[i].ds_dt = ds_dtheta * std::exp(-kd * t);
    }
}
