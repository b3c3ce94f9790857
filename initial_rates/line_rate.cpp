#include "initial_rates/line_rate.h"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>
#include <string>

#include "initial_rates/polynomial_fit.h"
#include "statistics/residual_runs.h"

namespace {

constexpr double CHECK_LEVEL = 0.05;
constexpr int FEWEST_POINTS = 2;         // a slope at all
constexpr int FEWEST_FOR_CURVATURE = 4;  // a parabola with one degree of freedom
constexpr int FEWEST_FOR_RUNS = 6;       // fewer signs cannot run in too few stretches
constexpr int FEWEST_WINDOW = 3;         // where every window bends
// Windows of up to this many points are each tried; longer ones in steps of m / EXACT_SCAN,
// so that a curve of 1,000 reads costs thousands of small fits, not half a million.
constexpr int EXACT_SCAN = 64;
// Residuals below this share of the values are rounding, not noise: an exact straight line
// leaves a parabola of rounding errors, which no check should read as a bend.
constexpr double ROUNDING = 1e-12;

struct Check {
    bool passes = true;
    double curvature_t = 0.0;  // the quadratic term over its standard error
    double runs_p = 1.0;
};

double scale_of(const std::vector<double>& y, int m) {
    double scale = 0.0;
    for (int i = 0; i < m; ++i)
        scale = std::fmax(scale, std::fabs(y[i]));
    return scale;
}

// t(1 - CHECK_LEVEL / 2; dof) by dof, worked out once per curve: the windows of one curve
// share a few dozen of them.
class CriticalT {
  public:
    double operator()(int dof) {
        if (dof >= static_cast<int>(known_.size())) known_.resize(dof + 1, 0.0);
        if (known_[dof] == 0.0)
            known_[dof] =
                boost::math::quantile(boost::math::students_t(dof), 1.0 - CHECK_LEVEL / 2);
        return known_[dof];
    }

  private:
    std::vector<double> known_;
};

Check check_window(const std::vector<double>& t, const std::vector<double>& y, int m,
                   CriticalT& critical_t) {
    Check check;
    const double floor = ROUNDING * scale_of(y, m);
    if (m >= FEWEST_FOR_CURVATURE) {
        const PolynomialFit parabola = polynomial_fit(t.data(), y.data(), m, 2, t[0]);
        if (parabola.made) {
            const double sigma = std::fmax(parabola.sigma(), floor);
            check.curvature_t = parabola.c[2] / (sigma * std::sqrt(parabola.unscaled(2, 2)));
            if (std::fabs(check.curvature_t) > critical_t(m - 3)) check.passes = false;
        }
    }
    if (m >= FEWEST_FOR_RUNS) {
        const PolynomialFit line = polynomial_fit(t.data(), y.data(), m, 1, t[0]);
        if (line.made && line.rss > floor * floor * m) {
            CurveSigns signs{line.residuals, {}};
            for (int i = 0; i < m; ++i)
                signs.points.push_back(i);
            const ResidualRuns runs = residual_runs({signs});
            if (runs.made) {
                check.runs_p = runs.p_value;
                if (runs.p_value < CHECK_LEVEL) check.passes = false;
            }
        }
    }
    return check;
}

// The effective time of a line's slope: exact for a parabola.
double slope_time(const std::vector<double>& t, int m) {
    double mean = 0.0;
    for (int i = 0; i < m; ++i)
        mean += t[i];
    mean /= m;
    double second = 0.0, third = 0.0;
    for (int i = 0; i < m; ++i) {
        const double d = t[i] - mean;
        second += d * d;
        third += d * d * d;
    }
    return second > 0.0 ? mean + third / (2.0 * second) : mean;
}

std::string count_text(int m, int n) {
    return std::to_string(m) + " of " + std::to_string(n) + " points";
}

}  // namespace

InitialRate line_rate(const std::vector<double>& t, const std::vector<double>& y, bool automatic) {
    InitialRate rate;
    rate.method = RateMethod::LINE;
    const int n = static_cast<int>(std::min(t.size(), y.size()));
    if (n < FEWEST_POINTS) {
        rate.reason = "fewer than 2 points";
        return rate;
    }
    int m = n;
    if (automatic && n > FEWEST_WINDOW) {
        m = 0;
        CriticalT critical_t;
        for (int tried = n; tried >= FEWEST_WINDOW; tried -= std::max(1, tried / EXACT_SCAN)) {
            const Check check = check_window(t, y, tried, critical_t);
            if (check.passes) {
                m = tried;
                break;
            }
        }
        if (m == 0) {
            m = FEWEST_WINDOW;
            rate.reason = "the curve bends from its first points: the line is on the first 3";
        } else if (m < n) {
            rate.reason = "automatic window, " + count_text(m, n) +
                          ": a longer one bends or its residuals run in stretches";
        } else {
            rate.reason = "automatic window, every point: a line follows the whole curve";
        }
    } else {
        rate.reason = automatic ? "every point (too few to choose a window)" : "the window given";
    }
    const PolynomialFit line = polynomial_fit(t.data(), y.data(), m, 1, 0.0);
    if (!line.made) {
        rate.reason = "the points' times are all one";
        return rate;
    }
    rate.made = true;
    rate.v0 = -line.c[1];
    rate.design = std::sqrt(line.unscaled(1, 1));
    rate.dof = line.dof;
    rate.sigma = line.sigma();
    rate.standard_error = rate.sigma * rate.design;
    rate.time = slope_time(t, m);
    rate.consumed = rate.v0 * rate.time;
    rate.from = t[0];
    rate.to = t[m - 1];
    rate.points = m;
    for (int i = 0; i < m; ++i)
        rate.fitted.push_back(line.value(t[i], 0.0));
    return rate;
}
