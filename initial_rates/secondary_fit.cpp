/*
 * Fits a secondary law's maximal rate P and shape constants to weighted initial rates, and rates
 * each constant by a profile interval. P is never searched: evaluate projects it out for any shape
 * constants, so the solver moves only their logarithms, started from the best points of a grid.
 * fit_secondary keeps the best of those minimisations and takes standard errors from the Jacobian
 * in natural units. When asked, it then builds one Profile per constant (P, each shape constant,
 * the specificity), holds that constant while minimise refits the rest, and classifies each
 * interval as a value, a one-sided bound or undetermined.
 */
#include "initial_rates/secondary_fit.h"

#include <algorithm>
#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>
#include <utility>

#include "initial_rates/small_least_squares.h"
#include "statistics/profile_interval.h"
#include "statistics/tolerances.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
// The reach of a concentration constant: from 1e-6 of the smallest S to 1e6 times the largest.
// There Michaelis-Menten differs from its limit by a millionth of any rate.
constexpr double REACH = 1e6;
// The reach of Hill's n, a pure number and so not scaled by S.
constexpr double HILL_LOWEST = 0.05, HILL_HIGHEST = 20.0;
// The grid of starts: concentrations from 1e-3 of the smallest S to 1e3 times the largest.
constexpr double GRID_REACH = 1e3;
// A one-constant law scores 41 starts, a two-constant law 17 x 11 = 187.
constexpr int GRID_ONE = 41;                      // one shape constant
constexpr int GRID_FIRST = 17, GRID_SECOND = 11;  // two
constexpr double HILL_GRID_LOW = 0.3, HILL_GRID_HIGH = 4.0;
constexpr int STARTS = 3;  // the grid's best points each fitted
// On a log scale, a constant this close to its reach is on it.
constexpr double EDGE = 1e-6;

// How evaluate gets P. PROJECTED solves for it, FIXED_RATE holds it at tie_value, and RATIO sets
// it to tie_value times theta[0] so that P / theta[0] is held.
enum class Tie { PROJECTED, FIXED_RATE, RATIO };

// What a profile holds: one shape constant at a value (P projected), or P itself, or P / Km.
struct Constraint {
    // The index of the held shape constant, -1 for none. fixed_value is that constant itself, not
    // its logarithm.
    int fixed = -1;
    double fixed_value = 0.0;
    Tie tie = Tie::PROJECTED;
    double tie_value = 0.0;
};

struct Problem {
    const SecondaryLaw& law;
    const std::vector<RatePoint>& points;
    double low[2], high[2];  // each shape constant's reach, on a log scale
};

// Positions in u map to these indices in order, so u has one entry per shape constant not held.
std::vector<int> free_shapes(const Problem& p, const Constraint& c) {
    std::vector<int> free;
    for (int j = 0; j < p.law.shapes; ++j)
        if (j != c.fixed) free.push_back(j);
    return free;
}

// Residuals sqrt(w) (v - P E g) at the free shape constants' logarithms u, with their Jacobian
// by u; `rate` gets P.
bool evaluate(const Problem& p, const Constraint& c, const std::vector<double>& u,
              Eigen::VectorXd& r, Eigen::MatrixXd* jacobian, double& rate) {
    const int n = static_cast<int>(p.points.size());
    const std::vector<int> free = free_shapes(p, c);
    double theta[2] = {0.0, 0.0};
    for (std::size_t q = 0; q < free.size(); ++q)
        theta[free[q]] = std::exp(u[q]);
    if (c.fixed >= 0) theta[c.fixed] = c.fixed_value;
    std::vector<double> g(n), dg(2 * n);
    // a / b is the P that minimises sum w (v - P e g)^2. da and db are the two sums' derivatives
    // by each theta_j, needed for that ratio's Jacobian.
    double a = 0.0, b = 0.0, da[2] = {0.0, 0.0}, db[2] = {0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        const RatePoint& pt = p.points[i];
        g[i] = p.law.shape(pt.s, theta, &dg[2 * i]);
        if (!std::isfinite(g[i])) return false;
        a += pt.w * pt.v * pt.e * g[i];
        b += pt.w * pt.e * pt.e * g[i] * g[i];
        for (int j = 0; j < p.law.shapes; ++j) {
            da[j] += pt.w * pt.v * pt.e * dg[2 * i + j];
            db[j] += 2.0 * pt.w * pt.e * pt.e * g[i] * dg[2 * i + j];
        }
    }
    // P is projected only when both sums are positive. Otherwise it is 0, which keeps P >= 0 and
    // leaves each residual at sqrt(w) v.
    const bool projected = c.tie == Tie::PROJECTED && a > 0.0 && b > 0.0;
    rate = c.tie == Tie::FIXED_RATE ? c.tie_value
           : c.tie == Tie::RATIO    ? c.tie_value * theta[0]
           : projected              ? a / b
                                    : 0.0;
    r.resize(n);
    for (int i = 0; i < n; ++i) {
        const RatePoint& pt = p.points[i];
        r(i) = std::sqrt(pt.w) * (pt.v - rate * pt.e * g[i]);
    }
    if (!r.allFinite()) return false;
    if (jacobian == nullptr) return true;
    jacobian->resize(n, static_cast<Eigen::Index>(free.size()));
    for (std::size_t q = 0; q < free.size(); ++q) {
        const int k = free[q];
        double d_rate = 0.0;  // dP/du_k
        // The quotient rule on P = a / b, times theta_k for the log scale: dP/du_k = theta_k (da_k
        // b - a db_k) / b^2.
        if (projected) d_rate = theta[k] * (da[k] * b - a * db[k]) / (b * b);
        // Under RATIO, P = ratio theta0, so dP/du0 = P and the other constants leave P unchanged.
        // Under FIXED_RATE d_rate stays 0.
        if (c.tie == Tie::RATIO && k == 0) d_rate = rate;
        for (int i = 0; i < n; ++i) {
            const RatePoint& pt = p.points[i];
            (*jacobian)(i, static_cast<Eigen::Index>(q)) =
                -std::sqrt(pt.w) * pt.e * (d_rate * g[i] + rate * theta[k] * dg[2 * i + k]);
        }
    }
    return true;
}

// The outcome of one bounded minimisation: the RSS and projected rate at u, the solver's edge
// flags and whether it converged.
struct Inner {
    bool defined = false, converged = false;
    double rss = NaN, rate = NaN;
    std::vector<double> u;
    std::vector<int> edge;
};

Inner minimise(const Problem& p, const Constraint& c, std::vector<double> start) {
    Inner in;
    const std::vector<int> free = free_shapes(p, c);
    std::vector<double> lower, upper;
    for (int j : free) {
        lower.push_back(p.low[j]);
        upper.push_back(p.high[j]);
    }
    Eigen::VectorXd r;
    // With every shape constant held (a one-constant law profiled at a value) nothing is searched,
    // and the point itself is the minimum.
    if (free.empty()) {
        in.defined = in.converged = evaluate(p, c, {}, r, nullptr, in.rate);
        in.rss = in.defined ? r.squaredNorm() : NaN;
        return in;
    }
    const Residuals residuals = [&](const std::vector<double>& u, Eigen::VectorXd& out,
                                    Eigen::MatrixXd* jacobian) {
        double rate = 0.0;
        return evaluate(p, c, u, out, jacobian, rate);
    };
    const BoxedFit fit = boxed_least_squares(residuals, std::move(start), lower, upper);
    if (!fit.defined) return in;
    // The solver's callback drops the projected P, so the solution is evaluated once more to get
    // it and its RSS.
    in.defined = evaluate(p, c, fit.x, r, nullptr, in.rate);
    in.rss = in.defined ? r.squaredNorm() : NaN;
    in.u = fit.x;
    in.edge = fit.edge;
    in.converged = fit.converged;
    return in;
}

// The grid's points, best first: every shape constant's log over the grid's span.
std::vector<std::vector<double>> grid_starts(const Problem& p, double s_low, double s_high) {
    std::vector<std::vector<double>> axes(p.law.shapes);
    for (int j = 0; j < p.law.shapes; ++j) {
        const int count = p.law.shapes == 1 ? GRID_ONE : j == 0 ? GRID_FIRST : GRID_SECOND;
        const double from =
            p.law.concentration[j] ? std::log(s_low / GRID_REACH) : std::log(HILL_GRID_LOW);
        const double to =
            p.law.concentration[j] ? std::log(s_high * GRID_REACH) : std::log(HILL_GRID_HIGH);
        // Dividing by count - 1 puts both ends on the grid: 41 points span 40 steps of (to - from)
        // / 40.
        for (int g = 0; g < count; ++g)
            axes[j].push_back(from + (to - from) * g / (count - 1));
    }
    std::vector<std::pair<double, std::vector<double>>> scored;
    const Constraint none;
    Eigen::VectorXd r;
    double rate = 0.0;
    const std::size_t second = p.law.shapes > 1 ? axes[1].size() : 1;
    for (double first : axes[0])
        for (std::size_t g = 0; g < second; ++g) {
            std::vector<double> u = {first};
            if (p.law.shapes > 1) u.push_back(axes[1][g]);
            // Points where the law is undefined are dropped, so fewer than STARTS starts, or none,
            // may come back.
            if (evaluate(p, none, u, r, nullptr, rate)) scored.emplace_back(r.squaredNorm(), u);
        }
    // stable_sort keeps grid order among equal RSS, so the chosen starts are reproducible.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<double>> starts;
    for (std::size_t s = 0; s < scored.size() && static_cast<int>(s) < STARTS; ++s)
        starts.push_back(scored[s].second);
    return starts;
}

// RSS_p(c) of one constant: the others minimised from the nearest point found before (at first
// the optimum), as statistics/model_profile does.
class Profile {
  public:
    Profile(const Problem& p, Constraint c, std::vector<double> optimum_u)
        : p_(p), c_(c), optimum_(std::move(optimum_u)) {}

    // The value replaces fixed_value for a held shape constant, and tie_value for P or the
    // specificity.
    double operator()(double value) {
        Constraint c = c_;
        (c.tie == Tie::PROJECTED ? c.fixed_value : c.tie_value) = value;
        // Each refit starts from the earlier profile point whose held value is nearest, else from
        // the optimum, so it begins close to its neighbour's solution.
        std::size_t nearest = found_.size();
        for (std::size_t k = 0; k < found_.size(); ++k)
            if (nearest == found_.size() ||
                std::fabs(found_[k].first - value) < std::fabs(found_[nearest].first - value))
                nearest = k;
        const Inner best =
            minimise(p_, c, nearest < found_.size() ? found_[nearest].second : optimum_);
        if (!best.defined) return NaN;
        // Only defined refits are kept as warm starts. An undefined one returns NaN to the
        // profile.
        found_.emplace_back(value, best.u);
        return best.rss;
    }

  private:
    const Problem& p_;
    Constraint c_;
    std::vector<double> optimum_;
    std::vector<std::pair<double, std::vector<double>>> found_;
};

ConstantResult not_determined(double value) {
    ConstantResult r;
    r.estimate = Estimate::NOT_DETERMINED;
    r.value = value;
    r.standard_error = r.low = r.high = NaN;
    return r;
}

ConstantResult classified(double value, double standard_error, const ProfileInterval& interval) {
    ConstantResult r;
    r.value = value;
    r.standard_error = standard_error;
    r.interval = interval;
    r.low = interval.lower.end();
    r.high = interval.upper.end();
    const bool low_open = interval.lower.kind == IntervalEnd::UNBOUNDED,
               high_open = interval.upper.kind == IntervalEnd::UNBOUNDED;
    // An open lower end with a closed upper end makes the constant BELOW that upper end, and the
    // reverse makes it ABOVE. Both ends open, an unmade or exact-match interval, or a NaN end
    // leaves it undetermined.
    r.estimate = !interval.made || interval.exact_match    ? Estimate::NOT_DETERMINED
                 : low_open && high_open                   ? Estimate::NOT_DETERMINED
                 : low_open                                ? Estimate::BELOW
                 : high_open                               ? Estimate::ABOVE
                 : std::isnan(r.low) || std::isnan(r.high) ? Estimate::NOT_DETERMINED
                                                           : Estimate::VALUE;
    if (low_open) r.low = NaN;
    if (high_open) r.high = NaN;
    // A standard error is reported only with a two-sided interval.
    if (r.estimate != Estimate::VALUE) r.standard_error = NaN;
    return r;
}

// The Jacobian of the fitted rates by (P, shapes...), or by (P / theta0, shapes...) for the
// specificity, at the optimum.
Eigen::MatrixXd natural_jacobian(const Problem& p, const std::vector<double>& x, bool specificity) {
    const int n = static_cast<int>(p.points.size()), k = 1 + p.law.shapes;
    Eigen::MatrixXd j(n, k);
    // x is in natural units (P, theta...), not logarithms, so the standard errors come out in the
    // units reported.
    const double theta[2] = {x[1], k > 2 ? x[2] : 0.0};
    for (int i = 0; i < n; ++i) {
        const RatePoint& pt = p.points[i];
        double dg[2] = {0.0, 0.0};
        const double g = p.law.shape(pt.s, theta, dg);
        const double w = std::sqrt(pt.w);
        if (!specificity) {
            j(i, 0) = w * pt.e * g;
            for (int s = 0; s < p.law.shapes; ++s)
                j(i, 1 + s) = w * x[0] * pt.e * dg[s];
        } else {
            // With P = ratio theta0, the product rule gives d/dratio = theta0 e g and d/dtheta0 =
            // ratio e (g + theta0 dg0).
            const double ratio = x[0] / theta[0];
            j(i, 0) = w * theta[0] * pt.e * g;
            j(i, 1) = w * ratio * pt.e * (g + theta[0] * dg[0]);
            for (int s = 1; s < p.law.shapes; ++s)
                j(i, 1 + s) = w * x[0] * pt.e * dg[s];
        }
    }
    return j;
}

}  // namespace

double SecondaryFit::rate(double s, double e) const {
    // Returns NaN until a fit exists, so a default SecondaryFit gives no rate.
    if (!made || law == nullptr) return NaN;
    const double theta[2] = {x[1], law->shapes > 1 ? x[2] : 0.0};
    return x[0] * e * law->shape(s, theta, nullptr);
}

SecondaryFit fit_secondary(const SecondaryLaw& law, const std::vector<RatePoint>& points, bool kcat,
                           bool intervals) {
    SecondaryFit fit;
    fit.law = &law;
    fit.kcat = kcat;
    fit.n = static_cast<int>(points.size());
    fit.k = 1 + law.shapes;
    // Output order is the rate, each shape constant, then for Michaelis laws the specificity (e.g.
    // "kcat_km"). constants has one slot per key.
    const std::string rate_key = kcat ? "kcat" : "vmax", rate_label = kcat ? "kcat" : "Vmax";
    fit.keys.push_back(rate_key);
    fit.labels.push_back(rate_label);
    for (int j = 0; j < law.shapes; ++j) {
        fit.keys.push_back(law.keys[j]);
        fit.labels.push_back(law.labels[j]);
    }
    if (law.michaelis) {
        fit.keys.push_back(rate_key + "_" + law.keys[0]);
        fit.labels.push_back(rate_label + "/" + law.labels[0]);
    }
    // Every constant starts undetermined with a NaN value, so each early return leaves complete
    // output.
    fit.constants.assign(fit.keys.size(), not_determined(NaN));
    if (points.empty()) {
        fit.note = "no rate to fit";
        return fit;
    }
    double s_low = points.front().s, s_high = s_low;
    for (const RatePoint& pt : points) {
        s_low = std::fmin(s_low, pt.s);
        s_high = std::fmax(s_high, pt.s);
    }
    Problem p{law, points, {0.0, 0.0}, {0.0, 0.0}};
    for (int j = 0; j < law.shapes; ++j) {
        // For example, S from 0.1 to 10 lets Km range over 1e-7 to 1e7.
        p.low[j] = law.concentration[j] ? std::log(s_low / REACH) : std::log(HILL_LOWEST);
        p.high[j] = law.concentration[j] ? std::log(s_high * REACH) : std::log(HILL_HIGHEST);
    }
    const Constraint none;
    Inner best;
    // Each returned grid point is refined, and the lowest defined RSS wins, the first on a tie.
    for (const std::vector<double>& start : grid_starts(p, s_low, s_high)) {
        const Inner in = minimise(p, none, start);
        if (in.defined && (!best.defined || in.rss < best.rss)) best = in;
    }
    if (!best.defined) {
        fit.note = "the law is not defined at the rates' concentrations";
        return fit;
    }
    fit.x = {best.rate};
    fit.at_limit.assign(fit.k, false);
    for (int j = 0; j < law.shapes; ++j) {
        fit.x.push_back(std::exp(best.u[j]));
        fit.at_limit[1 + j] = best.u[j] < p.low[j] + EDGE || best.u[j] > p.high[j] - EDGE;
    }
    // A Michaelis constant (or K0.5) carried beyond every S carries the maximal rate with it.
    const bool first_order = best.u[0] > p.high[0] - EDGE, saturated = best.u[0] < p.low[0] + EDGE;
    fit.at_limit[0] = first_order;
    fit.rss = best.rss;
    fit.made = true;
    fit.converged = best.converged;
    fit.aicc = aicc(fit.rss, fit.n, fit.k);
    // A projected rate of 0 means no positive P fits, and no constant gets a value.
    if (!(best.rate > 0.0)) {
        fit.note = "no activity: no rate above 0 to fit";
        return fit;
    }
    for (int c = 0; c < fit.k; ++c)
        fit.constants[c] = not_determined(fit.at_limit[c] ? NaN : fit.x[c]);
    // A Km carried upward with P still leaves a finite ratio, so only saturation drops the
    // specificity's value.
    if (law.michaelis) fit.constants[fit.k] = not_determined(saturated ? NaN : fit.x[0] / fit.x[1]);
    if (fit.n <= fit.k) {
        fit.note = "no more rates than constants: no standard error, no interval";
        return fit;
    }
    // dof >= 1 here. For example, Michaelis-Menten (k = 2) on 6 rates gives s^2 = RSS / 4.
    const double dof = fit.n - fit.k, s2 = fit.rss / dof;
    const Eigen::MatrixXd covariance =
        inverse_normal_matrix(natural_jacobian(p, fit.x, false)) * s2;
    std::vector<double> se;
    for (int c = 0; c < fit.k; ++c)
        se.push_back(std::sqrt(covariance(c, c)));
    double specificity_se = NaN;
    if (law.michaelis) {
        // The specificity's SE is the first diagonal entry of the reparametrised problem, whose
        // first constant is P / theta0.
        const Eigen::MatrixXd c2 = inverse_normal_matrix(natural_jacobian(p, fit.x, true)) * s2;
        specificity_se = std::sqrt(c2(0, 0));
    }
    if (!intervals) {
        // Without intervals, only P and the shape constants can get a VALUE. The specificity stays
        // undetermined but keeps its value.
        for (int c = 0; c < fit.k; ++c)
            if (!fit.at_limit[c]) {
                fit.constants[c].standard_error = se[c];
                fit.constants[c].estimate =
                    std::isfinite(se[c]) ? Estimate::VALUE : Estimate::NOT_DETERMINED;
            }
        return fit;
    }
    std::vector<double> optimum_u = best.u;
    // The starting u leaves out the held constant, matching the layout minimise gets from
    // free_shapes. The profile may search from 0 up to UNBOUNDED_ABOVE times the value.
    auto interval_of = [&](Constraint c, double value, double standard_error) {
        std::vector<double> u;
        for (int j = 0; j < law.shapes; ++j)
            if (j != c.fixed) u.push_back(optimum_u[j]);
        Profile profile(p, c, u);
        const ProfileLimits limits{0.0, UNBOUNDED_ABOVE * value};
        return profile_interval(std::ref(profile), value, fit.rss, fit.n, fit.k, standard_error,
                                EXACT_BITS, limits);
    };
    {
        Constraint c;
        c.tie = Tie::FIXED_RATE;
        fit.constants[0] = classified(fit.x[0], se[0], interval_of(c, fit.x[0], se[0]));
    }
    for (int j = 0; j < law.shapes; ++j) {
        Constraint c;
        c.fixed = j;
        fit.constants[1 + j] =
            classified(fit.x[1 + j], se[1 + j], interval_of(c, fit.x[1 + j], se[1 + j]));
    }
    if (law.michaelis) {
        Constraint c;
        c.tie = Tie::RATIO;
        const double ratio = fit.x[0] / fit.x[1];
        fit.constants[fit.k] =
            classified(ratio, specificity_se, interval_of(c, ratio, specificity_se));
    }
    // Constants at the search's reach keep their classified bound but lose their value, which only
    // the reach set.
    for (int c = 0; c < fit.k; ++c)
        if (fit.at_limit[c]) fit.constants[c].value = NaN;
    if (law.michaelis && saturated) fit.constants[fit.k].value = NaN;
    // The note speaks only of theta[0]. Other constants at their reach show up only through
    // at_limit.
    if (first_order)
        fit.note =
            law.labels[0] + std::string(" beyond every S: the rate rises in proportion to S");
    else if (saturated)
        fit.note = law.labels[0] + std::string(" below every S: every S saturates the enzyme");
    return fit;
}
