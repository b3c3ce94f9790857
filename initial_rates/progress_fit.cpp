/*
 * Fits the exact Michaelis-Menten progress curve plus a read offset to one curve and judges
 * whether Km is pinned down. A straight line through the first points gives the starting slope.
 * Five starts along Km are scored by their RSS at the best offset, and the lowest goes to the
 * boxed Levenberg-Marquardt over (ln Km, ln Vmax, offset). The Jacobian at the result then yields
 * se(ln Km) through the inverse normal matrix.
 */
#include "initial_rates/progress_fit.h"

#include <algorithm>
#include <cmath>

#include "initial_rates/polynomial_fit.h"
#include "initial_rates/small_least_squares.h"
#include "model/michaelis_menten_curve.h"

namespace {

constexpr int FEWEST_POINTS = 5;
constexpr double KM_REACH = 1e4;  // Km from S0 / 1e4 to 1e4 S0
constexpr double VMAX_REACH = 1e6;
constexpr double OFFSET_REACH = 1e3;  // the offset within 1e3 times the values' size
const double START_KMS[] = {0.01, 0.1, 1.0, 10.0, 100.0};  // times S0
constexpr int FIRST_POINTS_SHARE = 4;  // the start's slope from the first quarter of the points
// On a log scale, a constant this close to its reach is on it.
constexpr double EDGE = 1e-6;

// Holds references to the caller's vectors, so a Curve must not outlive the t and y given to
// progress_fit.
struct Curve {
    const std::vector<double>& t;
    const std::vector<double>& y;
    double s0;
};

// x = (ln Km, ln Vmax, offset).
bool residuals(const Curve& c, const std::vector<double>& x, Eigen::VectorXd& r,
               Eigen::MatrixXd* jacobian) {
    const int n = static_cast<int>(c.t.size());
    const double km = std::exp(x[0]), vmax = std::exp(x[1]);
    r.resize(n);
    if (jacobian != nullptr) jacobian->resize(n, 3);
    for (int i = 0; i < n; ++i) {
        SubstratePoint point;
        michaelis_menten_point(km, vmax, c.s0, c.t[i], point, jacobian != nullptr);
        r(i) = c.y[i] - (x[2] + point.s);
        // The columns are by the logarithms, dr/d ln Km = Km dr/dKm, hence the factors km and
        // vmax. The offset's column is -1 at every point.
        if (jacobian == nullptr) continue;
        (*jacobian)(i, 0) = -km * point.ds_dk[0];
        (*jacobian)(i, 1) = -vmax * point.ds_dk[1];
        (*jacobian)(i, 2) = -1.0;
    }
    return r.allFinite() && (jacobian == nullptr || jacobian->allFinite());
}

// The offset that best fits at Km and Vmax: the mean of y - S.
double offset_at(const Curve& c, double km, double vmax) {
    double sum = 0.0;
    for (std::size_t i = 0; i < c.t.size(); ++i) {
        SubstratePoint point;
        michaelis_menten_point(km, vmax, c.s0, c.t[i], point, false);
        sum += c.y[i] - point.s;
    }
    return sum / static_cast<double>(c.t.size());
}

}  // namespace

ProgressFit progress_fit(const std::vector<double>& t, const std::vector<double>& y, double s0) {
    ProgressFit fit;
    const int n = static_cast<int>(std::min(t.size(), y.size()));
    // The size test comes first, so t.front() is read only once at least five points exist. A NaN
    // s0 fails the > test.
    if (n < FEWEST_POINTS || !(s0 > 0.0) || !std::isfinite(s0) || t.front() < 0.0) return fit;
    // For example, 20 points take the first 5, and 8 points take 3 (8 / 4 = 2 is raised to 3).
    const int first = std::max(3, n / FIRST_POINTS_SHARE);
    const PolynomialFit line = polynomial_fit(t.data(), y.data(), first, 1, 0.0);
    if (!line.made) return fit;
    double scale = s0;
    for (int i = 0; i < n; ++i)
        scale = std::fmax(scale, std::fabs(y[i]));
    // Substrate falls, so the consumption rate is minus the line's slope. The floor s0 1e-9 / last
    // time keeps it positive, so its logarithm and Vmax's bounds stay finite for a flat or rising
    // start.
    const double slope = std::fmax(-line.c[1], s0 * 1e-9 / std::fmax(t[n - 1], 1e-300));
    const Curve curve{t, y, s0};
    const Residuals r = [&curve](const std::vector<double>& x, Eigen::VectorXd& out,
                                 Eigen::MatrixXd* jacobian) {
        return residuals(curve, x, out, jacobian);
    };
    const std::vector<double> lower = {std::log(s0 / KM_REACH), std::log(slope / VMAX_REACH),
                                       -OFFSET_REACH * scale},
                              upper = {std::log(s0 * KM_REACH), std::log(slope * VMAX_REACH),
                                       OFFSET_REACH * scale};
    std::vector<double> best_start;
    double best_rss = std::numeric_limits<double>::infinity();
    for (double factor : START_KMS) {
        // Vmax makes the initial rate Vmax S0 / (Km + S0) equal that slope: factor 1 gives Km = S0
        // and Vmax = 2 slope.
        const double km = factor * s0, vmax = slope * (km + s0) / s0;
        const std::vector<double> start = {std::log(km), std::log(vmax),
                                           offset_at(curve, km, vmax)};
        Eigen::VectorXd out;
        // The strict < keeps the earlier, smaller Km on a tie. If all five starts give non-finite
        // residuals, no fit is made.
        if (residuals(curve, start, out, nullptr) && out.squaredNorm() < best_rss) {
            best_rss = out.squaredNorm();
            best_start = start;
        }
    }
    if (best_start.empty()) return fit;
    const BoxedFit boxed = boxed_least_squares(r, best_start, lower, upper);
    if (!boxed.defined) return fit;
    fit.made = true;
    fit.km = std::exp(boxed.x[0]);
    fit.vmax = std::exp(boxed.x[1]);
    fit.offset = boxed.x[2];
    fit.rss = boxed.rss;
    fit.km_at_limit = boxed.x[0] < lower[0] + EDGE || boxed.x[0] > upper[0] - EDGE;
    Eigen::VectorXd out;
    Eigen::MatrixXd jacobian;
    // If the residuals fail at the solution, the fit stays made, with a NaN se and determined
    // false.
    if (!residuals(curve, boxed.x, out, &jacobian)) return fit;
    const Eigen::MatrixXd inverse = inverse_normal_matrix(jacobian);
    // There are n - 3 degrees of freedom, at least 2 here. A rank-deficient Jacobian gives a NaN
    // inverse, the NaN fails the <= test below, and Km stays undetermined.
    fit.km_log_se = std::sqrt(boxed.rss / (n - 3) * inverse(0, 0));
    fit.determined = !fit.km_at_limit && fit.km_log_se <= DETERMINED_LOG_SE;
    return fit;
}
