/*
 * Fits the logarithmic form to an initial stretch of a curve and turns that fit into an
 * InitialRate. For one stretch, fit_stretch scans b on a grid of z = ln(1 + b T) up to the bound
 * from highest_z. At each b, line_rss gives a and v0 in closed form. Brent's method then refines
 * the best grid point. runs_pass tests the residuals' signs, and log_rate shortens the stretch
 * from every point until that test passes. v0's standard error then comes from the three-column
 * Jacobian at the chosen b.
 */
#include "initial_rates/log_rate.h"

#include <algorithm>
#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <limits>
#include <string>

#include "initial_rates/small_least_squares.h"
#include "statistics/residual_runs.h"

namespace {

constexpr int FEWEST_POINTS = 4;  // three constants and a degree of freedom
constexpr int FEWEST_FOR_RUNS = 6;
constexpr double CHECK_LEVEL = 0.05;
// z = ln(1 + b T) from 0 (a straight line) up to a rate falling 1e4-fold over the stretch at
// the most, and never faster than the substrate itself (see log_rate.h).
const double HIGHEST_Z = std::log1p(1e4);
// 33 points split [0, top_z] into 32 equal steps; Brent then searches only between the neighbours
// of the best one.
constexpr int GRID = 33;
// The precision, in bits, handed to Brent's method for the minimising z.
constexpr int BRENT_BITS = 40;
// Stretches of up to this many points are each tried; longer ones in steps of m / STEPS.
constexpr int STEPS = 8;
// Below this |b t| the series of ln(1 + x) / x is exact to rounding.
constexpr double SERIES_BELOW = 1e-4;
constexpr double ROUNDING = 1e-12;

struct Stretch {
    bool made = false;
    double b = 0.0, a = 0.0, v0 = 0.0, rss = 0.0;
    bool at_edge = false;
};

// The straight-line fit of y on (1, -L(b, t)) for one b: a and v0 in closed form.
double line_rss(const std::vector<double>& t, const std::vector<double>& y, int m, double b,
                double& a, double& v0) {
    // One pass gathers the sums for regressing y on l = log_form(b, t); v0 is minus that slope
    // because the form subtracts v0 l.
    double sl = 0.0, sll = 0.0, sy = 0.0, syl = 0.0;
    for (int i = 0; i < m; ++i) {
        const double l = log_form(b, t[i]);
        sl += l;
        sll += l * l;
        sy += y[i];
        syl += y[i] * l;
    }
    const double mean_l = sl / m, mean_y = sy / m;
    const double sxx = sll - sl * mean_l, sxy = syl - sl * mean_y;
    // Equal l at every point leaves no slope; NaN makes rss_at_z treat this b as infinitely bad.
    if (!(sxx > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    v0 = -sxy / sxx;
    // The fitted line passes through the means: mean_y = a - v0 mean_l.
    a = mean_y + v0 * mean_l;
    double rss = 0.0;
    for (int i = 0; i < m; ++i) {
        const double r = y[i] - (a - v0 * log_form(b, t[i]));
        rss += r * r;
    }
    return rss;
}

// The largest bend Michaelis-Menten allows over the stretch: its rate falls at most as fast as
// the substrate, v(T) / v(0) >= S(T) / S0 (first order), so 1 + b T <= S0 / S(T), S(T) from
// the straight line's fall over the stretch.
double highest_z(const std::vector<double>& t, const std::vector<double>& y, int m, double s0) {
    double mean_t = 0.0, mean_y = 0.0;
    for (int i = 0; i < m; ++i)
        mean_t += t[i] / m, mean_y += y[i] / m;
    double sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < m; ++i)
        sxy += (t[i] - mean_t) * (y[i] - mean_y), sxx += (t[i] - mean_t) * (t[i] - mean_t);
    // The straight line's fall over the stretch is its slope times the last time, and a rising
    // line counts as nothing consumed. For example, slope -0.5 and T = 10 give 5; with s0 = 50 the
    // bound is ln(50 / 45), about 0.105.
    const double consumed = sxx > 0.0 ? std::fmax(-sxy / sxx * t[m - 1], 0.0) : 0.0;
    // Without a finite S0 above that consumption the law gives no bound, and the cap ln(1 + 1e4)
    // stands.
    if (!(s0 > consumed) || !std::isfinite(s0)) return HIGHEST_Z;
    return std::fmin(std::log(s0 / (s0 - consumed)), HIGHEST_Z);
}

Stretch fit_stretch(const std::vector<double>& t, const std::vector<double>& y, int m, double s0) {
    Stretch s;
    // Times are counted from point 0, so T is t[m - 1] itself; a stretch ending at or before time
    // 0 has no bend to fit.
    const double span = t[m - 1];
    if (!(span > 0.0)) return s;
    const double lowest_z = 0.0, top_z = highest_z(t, y, m, s0);
    auto rss_at_z = [&](double z) {
        double a = 0.0, v0 = 0.0;
        // z maps back to b = (e^z - 1) / T, so z = 0 is b = 0, the straight line.
        const double rss = line_rss(t, y, m, std::expm1(z) / span, a, v0);
        return std::isnan(rss) ? std::numeric_limits<double>::infinity() : rss;
    };
    int best = 0;
    double best_rss = std::numeric_limits<double>::infinity();
    std::vector<double> z(GRID);
    for (int g = 0; g < GRID; ++g) {
        z[g] = lowest_z + (top_z - lowest_z) * g / (GRID - 1);
        const double rss = rss_at_z(z[g]);
        if (rss < best_rss) best_rss = rss, best = g;
    }
    if (!std::isfinite(best_rss)) return s;
    // The search range is clamped at the grid's ends, so a second minimum elsewhere on the grid is
    // not pursued.
    const double lo = z[std::max(best - 1, 0)], hi = z[std::min(best + 1, GRID - 1)];
    const auto minimum = boost::math::tools::brent_find_minima(rss_at_z, lo, hi, BRENT_BITS);
    // Brent's result is kept only if it is no worse than the grid's best.
    const double z_best = minimum.second <= best_rss ? minimum.first : z[best];
    s.b = std::expm1(z_best) / span;
    s.rss = line_rss(t, y, m, s.b, s.a, s.v0);
    s.made = std::isfinite(s.rss);
    // A z within a thousandth of a grid step of either bound counts as pinned there; log_rate adds
    // this to the reason.
    const double edge_margin = (top_z - lowest_z) / (GRID - 1) * 1e-3;
    s.at_edge = z_best < lowest_z + edge_margin || z_best > top_z - edge_margin;
    return s;
}

bool runs_pass(const std::vector<double>& t, const std::vector<double>& y, int m,
               const Stretch& s) {
    if (m < FEWEST_FOR_RUNS) return true;
    double scale = 0.0;
    for (int i = 0; i < m; ++i)
        scale = std::fmax(scale, std::fabs(y[i]));
    const double floor = ROUNDING * scale;
    // A fit exact to rounding leaves residuals whose signs mean nothing, so it passes.
    if (s.rss <= floor * floor * m) return true;
    CurveSigns signs;
    for (int i = 0; i < m; ++i) {
        signs.residuals.push_back(y[i] - (s.a - s.v0 * log_form(s.b, t[i])));
        signs.points.push_back(i);
    }
    const ResidualRuns runs = residual_runs({signs});
    // A runs test that cannot be made does not refuse the stretch.
    return !runs.made || runs.p_value >= CHECK_LEVEL;
}

}  // namespace

double log_form(double b, double t) {
    const double x = b * t;
    // For small x, the series t (1 - x/2 + x^2/3 - x^3/4) replaces log1p(x) / b, which would
    // divide by zero at b = 0; there it gives t.
    if (std::fabs(x) < SERIES_BELOW) return t * (1.0 - x / 2.0 + x * x / 3.0 - x * x * x / 4.0);
    return std::log1p(x) / b;
}

double log_form_slope_by_b(double b, double t) {
    const double x = b * t;
    if (std::fabs(x) < SERIES_BELOW)
        return t * t * (-0.5 + 2.0 * x / 3.0 - 0.75 * x * x + 0.8 * x * x * x);
    // This is t / (b (1 + x)) - ln(1 + x) / b^2; near 0 the series' term-by-term derivative is
    // used instead, giving -t^2 / 2 at b = 0.
    return (t / (1.0 + x) - std::log1p(x) / b) / b;
}

InitialRate log_rate(const std::vector<double>& t, const std::vector<double>& y, double s0,
                     bool automatic) {
    InitialRate rate;
    rate.method = RateMethod::LOG;
    const int n = static_cast<int>(std::min(t.size(), y.size()));
    if (n < FEWEST_POINTS) {
        rate.reason = "fewer than 4 points: three constants need a degree of freedom";
        return rate;
    }
    int m = n;
    // The fit on every point is made first and reused as the first candidate in the automatic
    // search.
    Stretch s = fit_stretch(t, y, n, s0);
    if (automatic) {
        m = 0;
        // The step is max(1, tried / 8): for n = 100 the stretches are 100, 88, 77, 68, 60, 53 and
        // so on, and below 16 points one at a time.
        for (int tried = n; tried >= FEWEST_POINTS; tried -= std::max(1, tried / STEPS)) {
            const Stretch candidate = tried == n ? s : fit_stretch(t, y, tried, s0);
            if (candidate.made && runs_pass(t, y, tried, candidate)) {
                m = tried;
                s = candidate;
                break;
            }
        }
        // When no stretch passes, the form falls back to every point.
        if (m == 0) {
            m = n;
            s = fit_stretch(t, y, n, s0);
            rate.reason = "its residuals run in stretches on every stretch tried: every point";
        } else {
            rate.reason = m < n ? "automatic stretch, " + std::to_string(m) + " of " +
                                      std::to_string(n) +
                                      " points: on a longer one its residuals run in stretches"
                                : "every point: the form follows the whole curve";
        }
    } else {
        rate.reason = "the window given";
    }
    if (!s.made) {
        rate.reason = "the points' times are all one";
        return rate;
    }
    if (s.at_edge)
        rate.reason += s.b > 0.0 ? "; the bend at Michaelis-Menten's steepest (first order)"
                                 : "; no bend: a straight line";
    // The columns are the model's derivatives by a, v0 and b, so the uncertainty of b widens v0's
    // standard error.
    Eigen::MatrixXd j(m, 3);
    for (int i = 0; i < m; ++i) {
        j(i, 0) = 1.0;
        j(i, 1) = -log_form(s.b, t[i]);
        j(i, 2) = -s.v0 * log_form_slope_by_b(s.b, t[i]);
    }
    const Eigen::MatrixXd inverse = inverse_normal_matrix(j);
    rate.made = true;
    rate.v0 = s.v0;
    // Three constants are fitted, leaving m - 3 degrees of freedom; FEWEST_POINTS keeps this at
    // least 1.
    rate.dof = m - 3;
    rate.sigma = std::sqrt(s.rss / (m - 3));
    rate.design = std::sqrt(inverse(1, 1));
    rate.standard_error = rate.sigma * rate.design;
    // The form extrapolates to point 0, so the rate holds at time 0 with nothing consumed.
    rate.time = 0.0;
    rate.consumed = 0.0;
    rate.from = t[0];
    rate.to = t[m - 1];
    rate.points = m;
    for (int i = 0; i < m; ++i)
        rate.fitted.push_back(s.a - s.v0 * log_form(s.b, t[i]));
    return rate;
}
