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
// A sum of squares below this share of the data's is exact data: nothing is left to fit.
constexpr double EXACT_DATA = 1e-28;

double largest_s0(const Model& m) {
    double s0 = 0.0;
    for (const ModelCurve& c : m.curves)
        s0 = std::max(s0, c.s0);
    return s0;
}

double data_sum_of_squares(const Model& m) {
    double sum = 0.0;
    for (const ModelCurve& c : m.curves)
        for (double y : c.y)
            sum += y * y;
    return sum;
}

// x + d, kept within the bounds.
std::vector<double> bounded(const Model& m, const std::vector<double>& x,
                            const std::vector<double>& d) {
    std::vector<double> next(x);
    for (std::size_t j = 0; j < x.size(); ++j) {
        if (d[j] == 0.0) continue;
        const Parameter& p = m.parameters[j];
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
        Linearisation at = fit.at;
        for (;;) {
            const std::vector<double> d = damped_step(m, at, column_scales(m, at), damping);
            bool pressing = false;
            for (int j = 0; j < m.size(); ++j) {
                const Parameter& p = m.parameters[j];
                if (active[j] && !p.lower_open && fit.x[j] <= p.lower && d[j] < 0.0) {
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

    // Divisors carried far beyond every concentration are tried at infinity.
    void take_limits() {
        const double far = RUN_OFF * largest_s0(m);
        for (int j = 0; j < m.size(); ++j) {
            const Parameter& p = m.parameters[j];
            if (!fit.free[j] || p.kind != ParameterKind::LAW ||
                m.law.constants[p.constant].role != ConstantRole::DIVISOR || !(fit.x[j] > far))
                continue;
            std::vector<double> limit = fit.x;
            limit[j] = INFINITE;
            const Linearisation there = linearise(m, limit, fit.free, false);
            if (!(there.rss <= fit.at.rss)) continue;
            fit.x = limit;
            fit.free[j] = false;
            fit.at_limit.push_back(j);
            fit.at = linearise(m, fit.x, fit.free);
        }
    }

    // One accepted step: true where RSS fell. Nielsen's update: a step as good as the model
    // predicted shrinks lambda threefold, a poor one keeps it about as it was.
    bool descend() {
        while (lambda <= MOST_DAMPING) {
            double promise = 0.0;
            const std::vector<double> next = bounded(m, fit.x, step(lambda, promise));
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
        if (fit.free[j] && !p.lower_open && fit.x[j] <= p.lower) {
            fit.free[j] = false;
            fit.at_bound.push_back(j);
        }
    }
    if (!fit.at_bound.empty()) fit.at = linearise(m, fit.x, fit.free);
    return fit;
}
