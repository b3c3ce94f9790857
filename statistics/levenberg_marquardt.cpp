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
// A step that lowered RSS by less than this share of it was near the optimum.
constexpr double NEAR_OPTIMUM = 1e-4;
// How far above its estimate the sum of squares' rounding error is taken to reach.
constexpr double ROUNDING_SAFETY = 2.0;
// Gauss-Newton's steps at most past where an integrator's error hides RSS's fall: each about
// squares the distance left.
constexpr int POLISH_STEPS = 3;

double largest_s0(const Model& m) {
    double s0 = 0.0;
    for (const ModelCurve& c : m.curves)
        s0 = std::max(s0, c.s0);
    return s0;
}

double smallest_s0(const Model& m) {
    double s0 = std::numeric_limits<double>::infinity();
    for (const ModelCurve& c : m.curves)
        s0 = std::min(s0, c.s0);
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
    auto scale = [&m, &x](CurveResiduals& c) {
        for (std::size_t k = 0; k < c.columns.size(); ++k)
            if (logarithmic(m.parameters[c.columns[k]]))
                c.jacobian.col(static_cast<Eigen::Index>(k)) *= x[c.columns[k]];
    };
    for (CurveResiduals& c : at.curves)
        scale(c);
    scale(at.prior);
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
    return at.rss - linear_rss(at, d);
}

struct Stepper {
    const Model& m;
    LeastSquaresFit& fit;
    double lambda = FIRST_DAMPING;
    double growth = 2.0;

    // The step for damping lambda, with the constants that it would carry below their closed
    // bounds held where they are; `promise` is what the linear model promises for it.
    // fit.at with the Jacobian by the logarithms, made once per point of the fit (null: not
    // made for the point now in fit.at).
    Linearisation scaled;
    const Linearisation* scaled_of = nullptr;

    std::vector<double> step(double damping, double& promise) {
        if (scaled_of != &fit.at) {
            scaled = on_log_scale(m, fit.at, fit.x);
            scaled_of = &fit.at;
        }
        FreeConstants active = fit.free;
        const Linearisation* at = &scaled;
        Linearisation held;
        for (;;) {
            const std::vector<double> d = damped_step(m, *at, column_scales(m, *at), damping);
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
                promise = promised(*at, d);
                return d;
            }
            held = restricted(*at, active);
            at = &held;
        }
    }

    // Where the fit heads for a limit of the law, the limit itself: the valley runs on
    // without end, and steps along it grow the constant only a little each. Past LIMIT_TRY
    // times (or below 1 / LIMIT_TRY of) the concentrations, the law's limit is fitted, the
    // constant held there and the others free, and taken where it fits at least as well; a
    // limit not taken is tried again only once the constant has gone LIMIT_TRY times further.
    // A Michaelis constant beyond every concentration is first order (Km held at RUN_OFF times
    // the largest, Vmax / Km alone mattering), below them zero order (Km = 0); a maximal rate
    // far below any the curves show is none (Vmax = 0); a divisor beyond every concentration
    // has no effect (infinity).
    std::vector<double> tried;  // per constant, where its limit was last tried (0: never)

    // The rounding error of the sum of squares at fit.at: each residual r = y - m is good to
    // about the unit roundoff times y, so RSS to 2 eps sum |y r|, doubled for safety. Where the
    // curves come from an integrator (a mechanism), its error takes the unit roundoff's place.
    double rounding() const {
        double sum = 0.0;
        for (std::size_t c = 0; c < m.curves.size(); ++c)
            for (std::size_t i = 0; i < m.curves[c].y.size(); ++i)
                sum +=
                    std::fabs(m.curves[c].y[i] * fit.at.curves[c].r[static_cast<Eigen::Index>(i)]);
        const double unit = std::fmax(std::numeric_limits<double>::epsilon(), m.law.relative_error);
        return ROUNDING_SAFETY * 2.0 * unit * sum;
    }

    // What an undamped step may promise and the fit still be at its optimum: nothing beyond
    // RSS_CONVERGED for exact curves; for an integrator's, whatever lies within its error.
    double converged_promise() const {
        const double floor = m.law.relative_error > 0.0 ? rounding() : 0.0;
        return std::fmax(RSS_CONVERGED * fit.at.rss, floor);
    }

    // Where RSS can no longer judge a step, the residuals and the Jacobian still point to the
    // optimum far more finely: the last steps are Gauss-Newton's, taken without RSS's judgement
    // while RSS stays within its rounding (and an integrator's error, which hides from RSS the
    // last steps of a mechanism's fit: up to POLISH_STEPS of them there, one for exact curves),
    // ending where one promises nothing more. Every start and every time unit then end at the
    // same constants.
    void polish() {
        const int steps = m.law.relative_error > 0.0 ? POLISH_STEPS : 1;
        for (int i = 0; i < steps; ++i) {
            double promise = 0.0;
            const std::vector<double> d = step(GAUSS_NEWTON_DAMPING, promise);
            if (!(promise > RSS_CONVERGED * fit.at.rss)) return;
            const std::vector<double> next = moved(m, fit.x, d);
            Linearisation there = linearise(m, next, fit.free);
            if (!there.defined || !(there.rss <= fit.at.rss + ROUNDING_SAFETY * rounding())) return;
            fit.x = next;
            fit.at = std::move(there);
            scaled_of = nullptr;
        }
    }

    void take_limits() {
        const double concentration = largest_s0(m), least = smallest_s0(m);
        const double rate = concentration / std::max(longest_time(m), 1e-300);
        if (tried.empty()) tried.assign(m.size(), 0.0);
        // The undamped step from here, worked out once where some limit is in reach: a limit is
        // tried only where the fit still heads for it. The limit is compared with this point,
        // not with the optimum the fit would reach, so a fit that has passed an interior
        // optimum on its way and turned back towards it must not be cut short.
        std::vector<double> heading;
        const auto heads = [&](int j, bool upwards) {
            if (heading.empty()) {
                double promise = 0.0;
                heading = step(GAUSS_NEWTON_DAMPING, promise);
            }
            return upwards ? heading[j] >= 0.0 : heading[j] <= 0.0;
        };
        for (int j = 0; j < m.size(); ++j) {
            const Parameter& p = m.parameters[j];
            if (!fit.free[j] || p.kind != ParameterKind::LAW) continue;
            const ConstantRole role = m.law.constants[p.constant].role;
            const double x = fit.x[j];
            const bool up_again = !(tried[j] > 0.0) || x > LIMIT_TRY * tried[j];
            const bool down_again = !(tried[j] > 0.0) || x < tried[j] / LIMIT_TRY;
            const auto up = [&]() { return up_again && heads(j, true); };
            const auto down = [&]() { return down_again && heads(j, false); };
            std::vector<double> limit = fit.x;
            if (role == ConstantRole::AFFINITY && x > LIMIT_TRY * concentration && up()) {
                limit[j] = RUN_OFF * concentration;
                const int vmax = maximal_rate_of(p);
                if (vmax >= 0 && fit.free[vmax]) limit[vmax] *= limit[j] / x;
                try_limit(j, limit, fit.at_limit);
                heading.clear();
            } else if (role == ConstantRole::AFFINITY && x < least / LIMIT_TRY && down()) {
                limit[j] = 0.0;
                try_limit(j, limit, fit.at_bound);
                heading.clear();
            } else if (role == ConstantRole::MAXIMAL_RATE && x < rate / RUN_OFF && down()) {
                limit[j] = 0.0;
                try_limit(j, limit, fit.at_bound);
                heading.clear();
            } else if (role == ConstantRole::DIVISOR && x > LIMIT_TRY * concentration && up()) {
                limit[j] = INFINITE;
                try_limit(j, limit, fit.at_limit);
                heading.clear();
            }
        }
    }

    // The maximal rate beside a Michaelis constant: of its group, or shared where Km is.
    int maximal_rate_of(const Parameter& km) const {
        for (int k = 0; k < m.size(); ++k) {
            const Parameter& p = m.parameters[k];
            if (p.kind == ParameterKind::LAW && p.group == km.group &&
                m.law.constants[p.constant].role == ConstantRole::MAXIMAL_RATE)
                return k;
        }
        return -1;
    }

    // The law's limit fitted from `limit`, constant j held there; taken where it fits at least
    // as well as the fit so far.
    void try_limit(int j, const std::vector<double>& limit, std::vector<int>& where) {
        tried[j] = fit.x[j];
        FreeConstants others = fit.free;
        others[j] = false;
        const LeastSquaresFit there = levenberg_marquardt(m, limit, others);
        if (!there.at.defined || !(there.at.rss <= fit.at.rss)) return;
        const std::vector<int> bound = fit.at_bound, limits = fit.at_limit;
        fit.x = there.x;
        fit.free = there.free;
        fit.at = there.at;
        scaled_of = nullptr;
        fit.at_bound = bound;
        fit.at_limit = limits;
        for (int k : there.at_bound)
            fit.at_bound.push_back(k);
        for (int k : there.at_limit)
            fit.at_limit.push_back(k);
        where.push_back(j);
        fell = std::numeric_limits<double>::infinity();
    }

    // One accepted step: true where RSS fell. Nielsen's update: a step as good as the model
    // predicted shrinks lambda threefold, a poor one keeps it about as it was.
    double fell = std::numeric_limits<double>::infinity();  // RSS's fall at the last step
    bool descend() {
        while (lambda <= MOST_DAMPING) {
            double promise = 0.0;
            const std::vector<double> d = step(lambda, promise);
            // A fall below the sum of squares' own rounding could not be seen.
            if (!(promise > rounding())) return false;
            const std::vector<double> next = moved(m, fit.x, d);
            const Linearisation there = linearise(m, next, fit.free, false);
            if (there.defined && there.rss < fit.at.rss) {
                const double t = 2.0 * (fit.at.rss - there.rss) / promise - 1.0;
                lambda *= std::fmax(1.0 / 3.0, 1.0 - t * t * t);
                growth = 2.0;
                fell = fit.at.rss - there.rss;
                fit.x = next;
                fit.at = linearise(m, fit.x, fit.free);
                scaled_of = nullptr;
                return true;
            }
            lambda *= growth;
            growth *= 2.0;
        }
        return false;
    }
};

}  // namespace

namespace {

// A walk that carries a released constant past `ceiling` is given up: it is on its way
// back to the limit. -1: no constant watched.
struct Watch {
    int j = -1;
    double ceiling = 0.0;
    double floor = 0.0;  // likewise below: a walk back to a lower limit
};

// The descent itself; `limits`: whether a limit of the law is tried on the way.
LeastSquaresFit descend_from(const Model& m, std::vector<double> x, const FreeConstants& free,
                             bool limits, Watch watch = {}) {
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
    // What the undamped step promises, the test of convergence.
    auto promise = [&]() {
        double p = 0.0;
        if (free_count(fit.free) > 0) s.step(GAUSS_NEWTON_DAMPING, p);
        return p;
    };
    for (; fit.iterations < MOST_ITERATIONS; ++fit.iterations) {
        if (free_count(fit.free) == 0 || fit.at.rss <= exact) {
            fit.converged = true;
            break;
        }
        // Near the optimum, where steps lower RSS by little, the undamped step says whether
        // any more is to be had; further out the test would only cost a solve.
        if (s.fell < NEAR_OPTIMUM * fit.at.rss && !(promise() > s.converged_promise())) {
            fit.converged = true;
            // Exact curves are at their optimum here; an integrator's error may hide the rest.
            if (m.law.relative_error > 0.0) s.polish();
            break;
        }
        if (!s.descend()) {
            if (m.law.relative_error > 0.0) {
                // No step RSS can judge is left: Gauss-Newton's finish the descent.
                s.polish();
                fit.converged = !(promise() > ROUNDING_SAFETY * s.rounding());
            } else {
                fit.converged = promise() <= ROUNDING_SAFETY * s.rounding();
                if (fit.converged) s.polish();
            }
            break;
        }
        if (watch.j >= 0 && !(fit.x[watch.j] <= watch.ceiling && fit.x[watch.j] >= watch.floor))
            break;
        if (limits) s.take_limits();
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

// Where a taken limit is released to: just short of where it is tried, so that a finite
// optimum hidden beyond the point where the limit was taken can be found.
double released(const Model& m, int j) {
    const ConstantRole role = m.law.constants[m.parameters[j].constant].role;
    const double concentration = largest_s0(m), least = smallest_s0(m);
    if (role == ConstantRole::AFFINITY) return concentration > 0.0 ? least / LIMIT_TRY : 0.0;
    return LIMIT_TRY * concentration;
}

// The maximal rate of the group of law constant j (an affinity), -1 where there is none.
int maximal_rate(const Model& m, int j) {
    const Parameter& p = m.parameters[j];
    if (m.law.constants[p.constant].role != ConstantRole::AFFINITY) return -1;
    const std::vector<int>& law = m.law_parameters[std::max(p.group, 0)];
    for (std::size_t k = 0; k < law.size(); ++k)
        if (m.law.constants[k].role == ConstantRole::MAXIMAL_RATE) return law[k];
    return -1;
}

bool with_rate(const LeastSquaresFit& fit, int rate) {
    return fit.free[rate] && std::isfinite(fit.x[rate]);
}

}  // namespace

LeastSquaresFit levenberg_marquardt(const Model& m, std::vector<double> x,
                                    const FreeConstants& free) {
    LeastSquaresFit fit = descend_from(m, x, free, true);
    // A limit is taken where it fits better than the fit did then, not than the fit's end: with
    // the others converged, each taken limit of the law is released once, short of the limit,
    // and the fit from there kept where it ends lower.
    std::vector<int> taken;
    for (int j : fit.at_limit)
        if (free[j] && m.parameters[j].kind == ParameterKind::LAW) taken.push_back(j);
    for (int j : fit.at_bound)
        if (free[j] && x[j] > 0.0 && m.parameters[j].kind == ParameterKind::LAW &&
            m.law.constants[m.parameters[j].constant].role == ConstantRole::AFFINITY)
            taken.push_back(j);
    for (int j : taken) {
        const bool upper =
            std::find(fit.at_limit.begin(), fit.at_limit.end(), j) != fit.at_limit.end();
        std::vector<double> from = fit.x;
        // A first-order Km is released below its far value, its ratio to Vmax kept.
        const double to =
            upper && m.law.constants[m.parameters[j].constant].role == ConstantRole::AFFINITY
                ? LIMIT_TRY * largest_s0(m)
                : released(m, j);
        if (!(to > 0.0) || !std::isfinite(to)) continue;
        // The maximal rate keeps its ratio to Km, the first-order rate the data fixed.
        const int rate = upper ? maximal_rate(m, j) : -1;
        if (rate >= 0 && with_rate(fit, rate)) from[rate] *= to / from[j];
        from[j] = to;
        FreeConstants with = fit.free;
        with[j] = true;
        // Released, the constant may walk back to its limit, or turn to an optimum short of
        // it: a valley to zero order can fall on below the point where the limit was taken and
        // rise again just before 0. A walk back past RUN_OFF times the concentrations (or
        // below their RUN_OFF-th part) changes no curve by more than the limit does: the limit
        // stands, and the walk need not go on to it.
        const Watch watch{j, upper ? RUN_OFF * largest_s0(m) : INFINITE,
                          upper ? 0.0 : smallest_s0(m) / RUN_OFF};
        LeastSquaresFit again = descend_from(m, from, with, false, watch);
        if (!(again.x[j] <= watch.ceiling && again.x[j] >= watch.floor)) continue;
        if (!again.at.defined || !(again.at.rss < fit.at.rss)) continue;
        for (int k : fit.at_limit)
            if (k != j && !again.free[k]) again.at_limit.push_back(k);
        for (int k : fit.at_bound)
            if (k != j && !again.free[k]) again.at_bound.push_back(k);
        fit = std::move(again);
    }
    return fit;
}
