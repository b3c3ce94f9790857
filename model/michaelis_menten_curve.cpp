#include "model/michaelis_menten_curve.h"

#include <algorithm>
#include <boost/math/special_functions/lambert_w.hpp>
#include <cmath>
#include <limits>
#include <utility>

#include "model/bracketed_newton.h"

namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();

// Beyond these logarithms of W's argument x = e^y the argument is not a double: e^700 = 1e304
// is below the largest, and below e^-700 = 1e-304 W(x) = x (1 - x + ...) = x to rounding.
constexpr double LARGEST_LOG_ARGUMENT = 700.0;
constexpr double SMALLEST_LOG_ARGUMENT = -700.0;

// W(e^y) for y beyond LARGEST_LOG_ARGUMENT: w + ln w = y, whose root lies in [y - ln y, y]
// (w <= y as ln w >= 0, hence ln w <= ln y). The guess is the asymptotic series
// y - ln y + ln y / y, off by a few parts in 1e5 there.
double lambert_w0_of_log(double y) {
    const double log_y = std::log(y);
    const auto f = [y](double w) { return std::make_pair(w + std::log(w) - y, 1.0 + 1.0 / w); };
    return bracketed_newton(f, y - log_y + log_y / y, y - log_y, y);
}

MichaelisMentenSolution zero_order_solution(double s0, double tau) {
    if (tau >= s0) return {0.0, INFINITE};
    return {s0 - tau, -std::log1p(-tau / s0)};
}

}  // namespace

double lambert_w0_or_nan(double z) {
    using namespace boost::math::policies;
    using Quiet = policy<domain_error<ignore_error>, overflow_error<ignore_error>,
                         evaluation_error<ignore_error>>;
    if (std::isnan(z)) return z;
    return boost::math::lambert_w0(z, Quiet());
}

MichaelisMentenSolution michaelis_menten_solution(double km, double s0, double tau) {
    if (tau == 0.0) return {s0, 0.0};
    if (km == 0.0) return zero_order_solution(s0, tau);
    // y = ln x = ln(S0/Km) + (S0 - tau)/Km; ln(S0/Km) as a difference where the ratio overflows.
    const double excess = (s0 - tau) / km;
    const double ratio = s0 / km;
    const double log_ratio_km =
        std::isfinite(ratio) && ratio > 0.0 ? std::log(ratio) : std::log(s0) - std::log(km);
    const double y = log_ratio_km + excess;
    // Km so small beside S0 that y is not a double: Km ln(S0/S) is below S0's rounding.
    if (!std::isfinite(y)) return zero_order_solution(s0, tau);
    if (y < SMALLEST_LOG_ARGUMENT) {
        // S = Km e^y, ln(S0/S) = ln(S0/Km) - y = -(S0 - tau)/Km; S may underflow to 0.
        const double s = std::exp(std::log(s0) + excess);
        return {std::min(s, s0), -excess};
    }
    const double w =
        y > LARGEST_LOG_ARGUMENT ? lambert_w0_of_log(y) : lambert_w0_or_nan(std::exp(y));
    const double s = std::min(km * w, s0);  // t > 0 leaves less than S0; rounding may not
    // ln(S0/S) directly where S is a normal double and S0/S one too; else from ln w = y - w.
    const double quotient = s0 / s;
    const double log_ratio = s >= std::numeric_limits<double>::min() && std::isfinite(quotient)
                                 ? std::log(quotient)
                                 : w - excess;
    return {s, log_ratio};
}

void michaelis_menten_point(double km, double vmax, double s0, double t, SubstratePoint& out,
                            bool derivatives) {
    // Vmax = 0 holds S at S0 for any t, an infinite working time of a rising activity too.
    const double tau = vmax == 0.0 ? 0.0 : vmax * t;
    const MichaelisMentenSolution solution = michaelis_menten_solution(km, s0, tau);
    const double s = solution.s;
    out.s = s;
    if (!derivatives) return;
    if (s == 0.0) {
        // Used up (or below the smallest double): every derivative has gone to 0 with S.
        out.ds_dk[0] = out.ds_dk[1] = out.ds_ds0 = out.ds_dt = 0.0;
        return;
    }
    const double q = s / (km + s);
    out.ds_dk[0] = solution.log_ratio * q;
    out.ds_dk[1] = -t * q;
    // q (Km + S0)/S0 = q + (S/S0) Km/(Km + S): two terms <= 1, finite for any Km and S0.
    out.ds_ds0 = q + (s / s0) * (km / (km + s));
    out.ds_dt = -vmax * q;
}

void michaelis_menten_curve(const double* k, double s0, const double* times, int n,
                            SubstratePoint* out, bool derivatives) {
    for (int i = 0; i < n; ++i) {
        if (time_in_domain(times[i]))
            michaelis_menten_point(k[0], k[1], s0, times[i], out[i], derivatives);
        else
            set_undefined(out[i]);
    }
}
