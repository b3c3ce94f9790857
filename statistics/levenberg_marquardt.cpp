#include "statistics/levenberg_marquardt.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "statistics/blocked_least_squares.h"
#include "statistics/tolerances.h"

namespace {

const double INFINITE = std::numeric_limits<double>::infinity();

// A step towards an open bound goes at most this fraction of the way to it.
constexpr double TOWARDS_OPEN_BOUND = 0.9;
// A step of a constant on the logarithmic scale changes it at most this many times: a step
// the linear model promises further than that is far outside where it holds.
constexpr double LARGEST_LOG_STEP = 10.0;
// A sum of squares below this share of the data's is exact data: nothing is left to fit.
constexpr double EXACT_DATA = 1e-28;

double largest_s0(const Model& m) {
    double s0 = 0.0;
    for (const ModelCurve& c : m.curves)
        s0 = std::max(s0, c.s0);
    return s0;
}

double longest_time(const Model& m) {
    double t = 0.0;
    for (const ModelCurve& c : m.curves)
        for (double ti : c.t)
            t = std::max(t, ti);
    return t;
}

// A constant that is positive by nature moves on a logarithmic scale: a step multiplies it.
// So a valley that runs off to a limit (Km and Vmax growing together on first-order curves,
// Km shrinking on zero-order ones, a divisor growing) is walked in few steps, whatever the
// units. A dead time, which may well be 0, moves on its own scale.
bool logarithmic(const Parameter& p) {
    return p.lower == 0.0 && p.kind != ParameterKind::DEAD_TIME;
}

// The Jacobian by the logarithms of the logarithmic constants: dm/d ln x = x dm/dx.
Linearisation on_log_scale(const Model& m, Linearisation at, const std::vector<double>& x) {
    for (CurveResiduals& c : at.curves)
        for (std::size_t k = 0; k < c.columns.size(); ++k)
            if (logarithmic(m.parameters[c.columns[k]]))
                c.jacobian.col(static_cast<Eigen::Index>(k)) *= x[c.columns[k]];
    return at;
}

double data_sum_of_squares(const Model& m) {
    double sum = 0.0;
    for (const ModelCurve& c : m.curves)
        for (double y : c.y)
            sum += y * y;
    return sum;
}

// x moved by d: x e^d on the logarithmic scale, x + d on the linear one, kept within the
// bounds.
std::vector<double> moved(const Model& m, const std::vector<double>& x,
                          const std::vector<double>& d) {
    std::vector<double> next(x);
    for (std::size_t j = 0; j < x.size(); ++j) {
        if (d[j] == 0.0) continue;
        const Parameter& p = m.parameters[j];
        if (logarithmic(p)) {
            next[j] = x[j] * std::exp(std::clamp(d[j], -std::log(LARGEST_LOG_STEP),
                                                 std::log(LARGEST_LOG_STEP)));
            continue;
        }
        next[j] = x[j] + d[j];
        if (next[j] >= p.lower || std::isnan(next[j])) continue;
        next[j] = p.lower_open ? x[j] + TOWARDS_OPEN_BOUND * (p.lower - x[j]) : p.lower;
    }
    return next;
}

// |r|^2 - |r - J d|^2: the decrease the linear model promises.
double promised(const Linearisation& at, const std::vector<double>& d) {
    const std::vector<Eigen::VectorXd> change = linear_change(at, d);
    double after = 0.0;
    for (std::size_t c = 0; c < change.size(); ++c)
        after += (at.curves[c].r - change[c]).squaredNorm();
    return at.rss - after;
}

struct Stepper {
    const Model& m;
    LeastSquaresFit& fit;
    double lambda = FIRST_DAMPING;
    double growth = 2.0;

    // The step for damping lambda, with the constants that it would carry below their closed
    // bounds held where they are; `promise` is what the linear model promises for it.
    std::vector<double> step(double damping, double& promise) const {
        FreeConstants active = fit.free;
        Linearisation at = on_log_scale(m, fit.at, fit.x);
        for (;;) {
            const std::vector<double> d = damped_step(m, at, column_scales(m, at), damping);
            bool pressing = false;
            for (int j = 0; j < m.size(); ++j) {
                const Parameter& p = m.parameters[j];
                if (active[j] && !logarithmic(p) && !p.lower_open && fit.x[j] <= p.lower &&
                    d[j] < 0.0) {
                    active[j] = false;
                    pressing = true;
                }
            }
            if (!pressing) {
                promise = promised(at, d);
                return d;
            }
            at = restricted(at, active);
        }
    }

    // Where the fit is carried towards a limit of the law, the limit itself: the valley runs
    // on without end, and the law there is the limit's to within 1 / RUN_OFF. A Michaelis
    // constant beyond every concentration is first order (held where it is, Vmax / Km alone
    // mattering), below them zero order (Km = 0); a maximal rate far below any the curves show
    // is none (Vmax = 0); a divisor beyond every concentration has no effect (infinity).
    void take_limits() {
        const double concentration = largest_s0(m);
        const double rate = concentration / std::max(longest_time(m), 1e-300);
        for (int j = 0; j < m.size(); ++j) {
            const Parameter& p = m.parameters[j];
            if (!fit.free[j] || p.kind != ParameterKind::LAW) continue;
            const ConstantRole role = m.law.constants[p.constant].role;
            const double x = fit.x[j];
            if (role == ConstantRole::AFFINITY && x > RUN_OFF * concentration)
                hold(j, x, fit.at_limit);
            else if (role == ConstantRole::AFFINITY && x < concentration / RUN_OFF)
                try_limit(j, 0.0, fit.at_bound);
            else if (role == ConstantRole::MAXIMAL_RATE && x < rate / RUN_OFF)
                try_limit(j, 0.0, fit.at_bound);
            else if (role == ConstantRole::DIVISOR && x > RUN_OFF * concentration)
                try_limit(j, INFINITE, fit.at_limit);
        }
    }

    void hold(int j, double value, std::vector<int>& where) {
        fit.x[j] = value;
        fit.free[j] = false;
        where.push_back(j);
        fit.at = linearise(m, fit.x, fit.free);
    }

    // Constant j at `value`, held there where the sum of squares is no larger.
    void try_limit(int j, double value, std::vector<int>& where) {
        std::vector<double> limit = fit.x;
        limit[j] = value;
        const Linearisation there = linearise(m, limit, fit.free, false);
        if (there.defined && there.rss <= fit.at.rss) hold(j, value, where);
    }

    // One accepted step: true where RSS fell. Nielsen's update: a step as good as the model
    // predicted shrinks lambda threefold, a poor one keeps it about as it was.
    bool descend() {
        while (lambda <= MOST_DAMPING) {
            double promise = 0.0;
            const std::vector<double> next = moved(m, fit.x, step(lambda, promise));
            const Linearisation there = linearise(m, next, fit.free, false);
            if (there.defined && there.rss < fit.at.rss) {
                const double t = 2.0 * (fit.at.rss - there.rss) / promise - 1.0;
                lambda *= std::fmax(1.0 / 3.0, 1.0 - t * t * t);
                growth = 2.0;
                fit.x = next;
                fit.at = linearise(m, fit.x, fit.free);
                return true;
            }
            lambda *= growth;
            growth *= 2.0;
        }
        return false;
    }
};

}  // namespace

LeastSquaresFit levenberg_marquardt(const Model& m, std::vector<double> x,
                                    const FreeConstants& free) {
    LeastSquaresFit fit;
    fit.x = std::move(x);
    fit.free = free;
    // A logarithmic constant at 0 cannot move on its scale: it is on its bound.
    for (int j = 0; j < m.size(); ++j)
        if (fit.free[j] && logarithmic(m.parameters[j]) && !(fit.x[j] > 0.0)) {
            fit.free[j] = false;
            fit.at_bound.push_back(j);
        }
    fit.at = linearise(m, fit.x, fit.free);
    if (!fit.at.defined) return fit;
    const double exact = EXACT_DATA * data_sum_of_squares(m);
    Stepper s{m, fit};
    for (; fit.iterations < MOST_ITERATIONS; ++fit.iterations) {
        double promise = 0.0;
        if (free_count(fit.free) > 0) s.step(GAUSS_NEWTON_DAMPING, promise);
        if (!(promise > RSS_CONVERGED * fit.at.rss) || fit.at.rss <= exact) {
            fit.converged = true;
            break;
        }
        if (!s.descend()) {
            fit.converged = promise <= RSS_ROUNDING * fit.at.rss;
            break;
        }
        s.take_limits();
    }
    // Constants left on a closed bound are held there: the optimum is on the bound.
    for (int j = 0; j < m.size(); ++j) {
        const Parameter& p = m.parameters[j];
        if (fit.free[j] && !logarithmic(p) && !p.lower_open && fit.x[j] <= p.lower) {
            fit.free[j] = false;
            fit.at_bound.push_back(j);
        }
    }
    if (!fit.at_bound.empty()) fit.at = linearise(m, fit.x, fit.free);
    return fit;
}
