#include "model/ode_curve.h"

#include <algorithm>
#include <array>
#include <boost/numeric/odeint.hpp>
#include <cmath>
#include <exception>
#include <numeric>
#include <vector>

namespace odeint = boost::numeric::odeint;

namespace {

// The state: x[0] = S/S0, then with derivatives x[1] = dS/dS0 and x[2 + j] the scaled dS/dk_j.
constexpr int WITH_DERIVATIVES = 2 + MAX_LAW_CONSTANTS;
constexpr int S0_SENSITIVITY = 1;
constexpr int FIRST_CONSTANT = 2;

// The unit of dS/dk_j in the state: S0/|k_j|, or S0 where that is not a positive double (k_j
// 0 or infinite, or the quotient out of range).
double sensitivity_unit(double k, double s0) {
    const double unit = s0 / std::fabs(k);
    return std::isfinite(unit) && unit > 0.0 ? unit : s0;
}

// The integrator's time is t over the last time asked, so no step can leave the doubles
// however long the curve.
template <int N>
struct SensitivitySystem {
    using State = std::array<double, N>;
    const Law* law;
    const double* k;
    double s0;
    int constants;
    double unit[MAX_LAW_CONSTANTS];  // of dS/dk_j, see sensitivity_unit
    double span = 1.0;               // the last time asked: the integrator's unit of time

    void operator()(const State& x, State& dxdt, double scaled_time) const {
        derivative(x, dxdt, scaled_time * span);
        for (double& d : dxdt)
            d *= span;
    }

    void derivative(const State& x, State& dxdt, double t) const {
        // No substrate is left below 0: the rate there is the rate at 0, which every law
        // makes 0, so an overshoot of the last step stays where it is.
        const double s = std::max(x[0], 0.0) * s0;
        if constexpr (N == 1) {
            const double rate = law->rate(k, s, s0, t);
            dxdt[0] = std::isnan(rate) ? 0.0 : rate / s0;
        } else {
            RateJet f = law->rate_jet(k, s, s0, t);
            // 0/0, which only Km = 0 makes (at S = 0, or at the start of a product-driven
            // curve), is the rate's limit as Km falls to 0: the rate and its derivatives 0.
            if (std::isnan(f.rate)) f = RateJet{};
            dxdt[0] = f.rate / s0;
            dxdt[S0_SENSITIVITY] = f.d_s * x[S0_SENSITIVITY] + f.d_s0;
            for (int j = 0; j < constants; ++j)
                dxdt[FIRST_CONSTANT + j] = f.d_s * x[FIRST_CONSTANT + j] + f.d_k[j] / unit[j];
            for (int j = FIRST_CONSTANT + constants; j < N; ++j)
                dxdt[j] = 0.0;
        }
    }

    void fill(const State& x, double t, SubstratePoint& out) const {
        out.s = std::max(x[0], 0.0) * s0;
        if constexpr (N > 1) {
            out.ds_ds0 = x[S0_SENSITIVITY];
            for (int j = 0; j < constants; ++j)
                out.ds_dk[j] = x[FIRST_CONSTANT + j] * unit[j];
            const double rate = law->rate(k, out.s, s0, t);
            out.ds_dt = std::isnan(rate) ? 0.0 : rate;
        }
    }
};

// The first step the error control tries: a thousandth of the time S0 takes at the initial
// rate, or of the span where nothing moves at first, and no less than SHORTEST_FIRST_STEP of
// the span (a step of 0 would never move); it shrinks or grows from there.
constexpr double FIRST_STEP_FRACTION = 1e-3;
constexpr double SHORTEST_FIRST_STEP = 1e-15;

template <int N>
void integrate(const SensitivitySystem<N>& system, const double* times, const int* order, int n,
               SubstratePoint* out) {
    using State = typename SensitivitySystem<N>::State;
    State start{};
    start[0] = 1.0;
    if constexpr (N > 1) start[S0_SENSITIVITY] = 1.0;
    const double span = system.span;
    // The points at the start, and those too close to it to be told from it in the span's
    // unit (1e-300 beside 1e308).
    int i = 0;
    for (; i < n && times[order[i]] / span == 0.0; ++i)
        system.fill(start, times[order[i]], out[order[i]]);
    if (i == n) return;
    const double start_rate = std::fabs(system.law->rate(system.k, system.s0, system.s0, 0.0));
    const double time_to_empty = start_rate > 0.0 ? system.s0 / start_rate : span;
    const double first_step =
        std::max(FIRST_STEP_FRACTION * std::min(time_to_empty / span, 1.0), SHORTEST_FIRST_STEP);
    // No step longer than the span: the integrator never runs far past the last time.
    const double longest_step = 1.0;

    auto stepper = odeint::make_dense_output(ODE_ABSOLUTE_TOLERANCE, ODE_RELATIVE_TOLERANCE,
                                             longest_step, odeint::runge_kutta_dopri5<State>());
    stepper.initialize(start, 0.0, first_step);
    State x;
    long steps = 0;
    try {
        for (; i < n; ++i) {
            const double t = times[order[i]];
            const double scaled = t / span;
            while (stepper.current_time() < scaled) {
                if (++steps > ODE_MOST_STEPS) throw std::runtime_error("too many steps");
                stepper.do_step(system);
            }
            stepper.calc_state(scaled, x);
            system.fill(x, t, out[order[i]]);
        }
    } catch (const std::exception&) {
        // A step the error control could not make small enough, or too many: what is left
        // is not known.
        for (; i < n; ++i)
            set_undefined(out[order[i]]);
    }
}

template <int N>
void curve(const Law& law, const double* k, double s0, const double* times, const int* order, int n,
           SubstratePoint* out) {
    SensitivitySystem<N> system{&law, k, s0, static_cast<int>(law.constants.size()), {}};
    for (int j = 0; j < system.constants; ++j)
        system.unit[j] = sensitivity_unit(k[j], s0);
    system.span = times[order[n - 1]];
    integrate(system, times, order, n, out);
}

}  // namespace

void ode_curve(const Law& law, const double* k, double s0, const double* times, int n,
               SubstratePoint* out, bool derivatives) {
    if (law.rate == nullptr || law.rate_jet == nullptr) {  // a law made without its rate
        for (int i = 0; i < n; ++i)
            set_undefined(out[i]);
        return;
    }
    // The points in the order of their times, those outside the domain left out.
    std::vector<int> order;
    order.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (time_in_domain(times[i]))
            order.push_back(i);
        else
            set_undefined(out[i]);
    }
    if (order.empty()) return;
    if (!std::is_sorted(order.begin(), order.end(),
                        [times](int a, int b) { return times[a] < times[b]; }))
        std::stable_sort(order.begin(), order.end(),
                         [times](int a, int b) { return times[a] < times[b]; });
    if (derivatives)
        curve<WITH_DERIVATIVES>(law, k, s0, times, order.data(), static_cast<int>(order.size()),
                                out);
    else
        curve<1>(law, k, s0, times, order.data(), static_cast<int>(order.size()), out);
}
