#include "model/integrated_form.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "model/bracketed_newton.h"
#include "model/michaelis_menten_curve.h"

namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();
constexpr double LARGEST = std::numeric_limits<double>::max();
// S0 - S = -S0 expm1(-u) below this u, where S0 - S would cancel; S0 - S itself above, where
// S <= S0/2 and the difference is exact to rounding (one library call per step, not two).
constexpr double PRODUCT_BY_EXPM1_BELOW = 0.6931471805599453;  // ln 2
// u - (1 - e^(-u)) = u^2/2 - u^3/6 + ... is summed as a series below this u (it cancels).
constexpr double REMAINDER_SERIES_BELOW = 0.1;
constexpr int REMAINDER_SERIES_TERMS = 12;

// u - (1 - e^(-u)) >= 0, without cancellation.
double exp_remainder(double u) {
    if (u >= REMAINDER_SERIES_BELOW) return u + std::expm1(-u);
    double term = u, sum = 0.0;  // term = (-1)^n u^n / n!
    for (int n = 2; n <= REMAINDER_SERIES_TERMS; ++n) {
        term *= -u / n;
        sum += term;
    }
    return -sum;
}

// A point of the curve in u: S and the product S0 - S.
struct Substrate {
    double s;
    double p;
};

Substrate substrate_at(double s0, double u) {
    if (u < PRODUCT_BY_EXPM1_BELOW) {
        const double p = -s0 * std::expm1(-u);
        return {s0 - p, p};
    }
    const double s = s0 * std::exp(-u);
    return {s, s0 - s};
}

// The integrated forms. Each gives A, B and R (see the header), the R of the rest of the curve
// from a point on (T(u) - T(u_p) - A (u - u_p) as u grows), T and T' at a point, and the
// partial derivatives of T by the constants and S0 at fixed u (index 1, Vmax, is not in T).
struct ProductInhibitionForm {
    double km, r, s0;  // r = 1/Kp, 0 for a Kp of +infinity
    double a, b;       // T = a u + b (S0 - S)

    // The shaped start below is this law's own curve: exact from S0, whatever came before.
    static constexpr bool WARM_GUESS = false;

    ProductInhibitionForm(const double* k, double s0_)
        : km(k[0]),
          r(1.0 / k[2]),
          s0(s0_),
          a(km == 0.0 ? 0.0 : km * (1.0 + s0 * r)),  // 0, even where S0/Kp overflows
          b(1.0 - km * r) {}
    double slope_at_end() const { return a; }
    double slope_at_start() const { return km + s0; }
    double excess() const { return b * s0; }
    double excess_after(const Substrate& x) const { return b * x.s; }
    double time_integral(double u, const Substrate& x) const { return a * u + b * x.p; }
    double slope(const Substrate& x) const { return km * (1.0 + x.p * r) + x.s; }
    void partials(double u, const Substrate& x, double* t_k, double& t_s0) const {
        t_k[0] = (1.0 + s0 * r) * u - r * x.p;
        t_k[2] = -r * r * km * s0 * exp_remainder(u);  // d/dKp = -r^2 d/dr
        t_s0 = km * r * u + b * (x.p / s0);
    }
};

struct SubstrateInhibitionForm {
    double km, r, s0;  // r = 1/Ksi, 0 for a Ksi of +infinity

    // The shaped start is closer from the last point of a dense curve than from S0.
    static constexpr bool WARM_GUESS = true;

    SubstrateInhibitionForm(const double* k, double s0_) : km(k[0]), r(1.0 / k[2]), s0(s0_) {}
    double slope_at_end() const { return km; }
    double slope_at_start() const { return km + s0 + s0 * s0 * r; }
    double excess() const { return s0 * (1.0 + 0.5 * s0 * r); }
    double excess_after(const Substrate& x) const { return x.s * (1.0 + 0.5 * x.s * r); }
    // (S0^2 - S^2) / 2 = (S0 - S) (S0 + S) / 2
    double time_integral(double u, const Substrate& x) const {
        return km * u + x.p * (1.0 + 0.5 * r * (s0 + x.s));
    }
    double slope(const Substrate& x) const { return km + x.s + x.s * x.s * r; }
    void partials(double u, const Substrate& x, double* t_k, double& t_s0) const {
        t_k[0] = u;
        t_k[2] = -r * r * 0.5 * x.p * (s0 + x.s);
        t_s0 = (x.p / s0) * (1.0 + r * (s0 + x.s));
    }
};

// u with A u + R (1 - e^(-u)) = tau, A >= 0, A + R > 0: Michaelis-Menten's curve of
// Km' = A S0/R after tau' = tau S0/R where R > 0; where R < 0,
// u = alpha + W0(-beta e^(-alpha)), alpha = (tau - R)/A, beta = -R/A (< 1, as A + R > 0).
double michaelis_menten_shaped_root(double a, double r, double s0, double tau) {
    if (r > 0.0) return michaelis_menten_solution(a * s0 / r, s0, tau * s0 / r).log_ratio;
    if (r == 0.0) return tau / a;
    const double alpha = (tau - r) / a, beta = -r / a;
    // -1/e is the branch point; rounding may not carry the argument past it.
    const double branch_point = -std::exp(-1.0);
    const double z = std::max(-beta * std::exp(-alpha), std::nextafter(branch_point, 0.0));
    return alpha + lambert_w0_or_nan(z);
}

// The start of the iteration: the curve A u + R (1 - e^(-kappa u)) = tau of the law's A and
// R, kappa such that its slope at u = 0 is B, solved as above in v = kappa u. It is
// product inhibition's own curve (kappa = 1), and substrate inhibition's where either term
// of its rate's denominator rules (kappa = 1 for Km + S, 2 for S^2/Ksi).
double shaped_guess(double a, double b, double r, double s0, double tau) {
    const double kappa = r != 0.0 ? (b - a) / r : 1.0;
    return michaelis_menten_shaped_root(a / kappa, r, s0, tau) / kappa;
}

// The time already worked out: a root u_p after tau_p, to start from when the times ascend.
struct WarmStart {
    double u = 0.0;
    double tau = 0.0;
    Substrate at = {0.0, 0.0};  // S and S0 - S there
};

// u = ln(S0/S) after tau = Vmax t > 0; +infinity once the substrate is used up. From a warm
// start, the root lies above its u, and (for a law whose shaped start is not exact) the curve
// from its point on (S_p, the rest of the excess, the slope there) is a closer start than the
// whole curve's.
template <class Form>
double solve_for_log_ratio(const Form& form, double tau, WarmStart warm) {
    const double a = form.slope_at_end(), b = form.slope_at_start(), r = form.excess();
    double lo = std::max(tau / std::max(a, b), warm.u);
    double hi = LARGEST;
    if (a > 0.0) {
        hi = std::min(tau / std::min(a, b), (tau - std::min(r, 0.0)) / a);
        lo = std::max(lo, (tau - std::max(r, 0.0)) / a);
    } else {
        if (tau >= r) return INFINITE;  // Km = 0: used up in a finite time
        hi = std::min(-std::log1p(-tau / r), LARGEST);
    }
    // Beyond the smallest double the curve is 0 to rounding: no need to find where exactly.
    if (form.s0 * std::exp(-lo) == 0.0) return lo;
    double guess;
    if (Form::WARM_GUESS && warm.u > 0.0) {
        const Substrate& p = warm.at;
        guess = warm.u + shaped_guess(a, form.slope(p), form.excess_after(p), p.s, tau - warm.tau);
    } else {
        guess = shaped_guess(a, b, r, form.s0, tau);
    }
    const auto f = [&form, tau](double u) {
        const Substrate x = substrate_at(form.s0, u);
        return std::make_pair(form.time_integral(u, x) - tau, form.slope(x));
    };
    // A start that is not a number (a used-up warm start, an extreme Km) is the bracket's end.
    guess = std::isnan(guess) ? lo : std::clamp(guess, lo, std::max(hi, lo));
    return bracketed_newton(f, guess, lo, std::max(hi, lo));
}

template <class Form>
void point_at(const Form& form, double vmax, double t, double u, const Substrate& x,
              SubstratePoint& out, bool derivatives) {
    out.s = x.s;
    if (!derivatives) return;
    if (x.s == 0.0) {
        for (double& d : out.ds_dk)
            d = 0.0;
        out.ds_ds0 = out.ds_dt = 0.0;
        return;
    }
    if (u == 0.0) {  // at S0 (t = 0 or Vmax = 0): only S0 and the time move S
        for (double& d : out.ds_dk)
            d = 0.0;
        out.ds_dk[1] = -t * (x.s / form.slope(x));
        out.ds_ds0 = 1.0;
        out.ds_dt = -vmax * (x.s / form.slope(x));
        return;
    }
    const double s_over_slope = x.s / form.slope(x);
    double t_k[3] = {0.0, 0.0, 0.0};
    double t_s0 = 0.0;
    form.partials(u, x, t_k, t_s0);
    out.ds_dk[0] = s_over_slope * t_k[0];
    out.ds_dk[1] = -s_over_slope * t;
    out.ds_dk[2] = s_over_slope * t_k[2];
    out.ds_ds0 = x.s / form.s0 + s_over_slope * t_s0;
    out.ds_dt = -vmax * s_over_slope;
}

template <class Form>
void integrated_form_curve(const Form& form, double vmax, const double* times, int n,
                           SubstratePoint* out, bool derivatives) {
    WarmStart last;  // the last time's root, while the times ascend
    for (int i = 0; i < n; ++i) {
        const double t = times[i];
        if (!time_in_domain(t)) {
            set_undefined(out[i]);
            continue;
        }
        const double tau = vmax == 0.0 ? 0.0 : vmax * t;
        double u = 0.0;
        if (tau > 0.0) u = solve_for_log_ratio(form, tau, tau >= last.tau ? last : WarmStart{});
        if (std::isnan(u)) {
            set_undefined(out[i]);
            last = WarmStart{};
            continue;
        }
        const Substrate x = std::isinf(u) ? Substrate{0.0, form.s0} : substrate_at(form.s0, u);
        last = {u, tau, x};
        point_at(form, vmax, t, u, x, out[i], derivatives);
    }
}

}  // namespace

void product_inhibition_curve(const double* k, double s0, const double* times, int n,
                              SubstratePoint* out, bool derivatives) {
    integrated_form_curve(ProductInhibitionForm(k, s0), k[1], times, n, out, derivatives);
}

void substrate_inhibition_curve(const double* k, double s0, const double* times, int n,
                                SubstratePoint* out, bool derivatives) {
    integrated_form_curve(SubstrateInhibitionForm(k, s0), k[1], times, n, out, derivatives);
}
