/*
 * Fits everything in the constructor. Each point's four nonzero basis values build B^T B and B^T
 * y, and the knot count falls until their Cholesky factor has no tiny pivot. The exact penalty is
 * then moved into the Demmler-Reinsch eigenbasis. GCV is scored on a log-spaced lambda grid and
 * refined by Brent's method around the best grid point, and c follows from the shrunk z. The other
 * methods read the fields the constructor leaves, which are complete only where made() holds.
 */
#include "initial_rates/smoothing_spline.h"

#include <algorithm>
#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <limits>

namespace {

// With 5 points the first try is k_ = 4, one knot interval, the fewest the constructor accepts.
constexpr int FEWEST_POINTS = 5;
// Basis functions at most: enough for any bend a progress curve makes, few enough that each
// curve of a plate costs microseconds.
constexpr int MOST_BASIS = 24;
// lambda is searched from LAMBDA_REACH times below 1 / (the largest mu) to as far above
// 1 / (the smallest mu that is not 0): from interpolation to a straight line.
constexpr double LAMBDA_REACH = 1e6;
// Brent's method searches only between the best grid point's neighbours, so the grid decides which
// local minimum of GCV is refined.
constexpr int LAMBDA_GRID = 61;
constexpr int BRENT_BITS = 30;
// B^T B must be well inside positive definite: a basis function over knot intervals that hold
// no point (uneven reads) leaves a pivot near 0; the spline then takes fewer knots.
constexpr double SMALLEST_PIVOT = 1e-6;

// The uniform cubic B-spline's four pieces at u in [0, 1]: values, first and second
// derivatives by u.
void pieces(double u, int derivative, double out[4]) {
    const double v = 1.0 - u;
    if (derivative == 0) {
        out[0] = v * v * v / 6.0;
        out[1] = (3.0 * u * u * u - 6.0 * u * u + 4.0) / 6.0;
        out[2] = (-3.0 * u * u * u + 3.0 * u * u + 3.0 * u + 1.0) / 6.0;
        out[3] = u * u * u / 6.0;
    } else if (derivative == 1) {
        out[0] = -v * v / 2.0;
        out[1] = 1.5 * u * u - 2.0 * u;
        out[2] = -1.5 * u * u + u + 0.5;
        out[3] = u * u / 2.0;
    } else {
        // These are alpha_a + beta_a u with the constructor's alpha and beta, which lets the
        // penalty be integrated exactly.
        out[0] = v;
        out[1] = 3.0 * u - 2.0;
        out[2] = -3.0 * u + 1.0;
        out[3] = u;
    }
}

}  // namespace

int SmoothingSpline::basis(double t, int derivative, double out[4]) const {
    const int intervals = k_ - 3;
    const double x = (t - first_) / h_;
    // The clamp puts t = last_ in the last interval at u = 1: with k_ = 6, x = 3 gives j = 2.
    // Times before first_ take j = 0 with u below 0.
    const int j = std::clamp(static_cast<int>(std::floor(x)), 0, intervals - 1);
    pieces(x - j, derivative, out);
    const double scale = derivative == 0 ? 1.0 : derivative == 1 ? 1.0 / h_ : 1.0 / (h_ * h_);
    for (int a = 0; a < 4; ++a)
        out[a] *= scale;
    return j;
}

double SmoothingSpline::combination(double t, int derivative) const {
    double b[4];
    const int j = basis(t, derivative, b);
    double sum = 0.0;
    for (int a = 0; a < 4; ++a)
        sum += c_(j + a) * b[a];
    return sum;
}

SmoothingSpline::SmoothingSpline(const std::vector<double>& t, const std::vector<double>& y) {
    const int n = static_cast<int>(std::min(t.size(), y.size()));
    if (n < FEWEST_POINTS) return;
    first_ = t.front();
    last_ = t[n - 1];
    if (!(last_ > first_) || !std::isfinite(last_ - first_)) return;
    Eigen::MatrixXd gram;
    Eigen::VectorXd by;
    Eigen::LLT<Eigen::MatrixXd> llt;
    // Each failure drops one basis function and widens h_: 10 points try k_ = 9 (6 intervals),
    // then 8, 7, and give up below 4.
    for (k_ = std::min(n - 1, MOST_BASIS);; --k_) {
        if (k_ < 4) return;
        h_ = (last_ - first_) / (k_ - 3);
        gram = Eigen::MatrixXd::Zero(k_, k_);
        by = Eigen::VectorXd::Zero(k_);
        for (int i = 0; i < n; ++i) {
            double b[4];
            const int j = basis(t[i], 0, b);
            for (int a = 0; a < 4; ++a) {
                by(j + a) += b[a] * y[i];
                for (int c = 0; c < 4; ++c)
                    gram(j + a, j + c) += b[a] * b[c];
            }
        }
        llt.compute(gram);
        if (llt.info() != Eigen::Success) continue;
        const Eigen::VectorXd pivots = Eigen::MatrixXd(llt.matrixL()).diagonal();
        // Otherwise a pivot near 0 marks a basis function with almost no points under it, and the
        // next, coarser basis is tried.
        if (pivots.minCoeff() > SMALLEST_PIVOT * pivots.maxCoeff()) break;
    }
    double yy = 0.0;
    for (int i = 0; i < n; ++i)
        yy += y[i] * y[i];
    // integral f''^2: f'' is linear on each interval, alpha + beta u over h^2.
    const double alpha[4] = {1.0, -2.0, 1.0, 0.0}, beta[4] = {-1.0, 3.0, -3.0, 1.0};
    // On interval j, f'' per coefficient is (alpha + beta u) / h^2 and dt = h du. Each entry is
    // therefore the integral over [0, 1] of (alpha_a + beta_a u)(alpha_c + beta_c u), which is the
    // bracketed sum, times h / h^4.
    Eigen::MatrixXd omega = Eigen::MatrixXd::Zero(k_, k_);
    for (int j = 0; j < k_ - 3; ++j)
        for (int a = 0; a < 4; ++a)
            for (int c = 0; c < 4; ++c)
                omega(j + a, j + c) +=
                    (alpha[a] * alpha[c] + (alpha[a] * beta[c] + beta[a] * alpha[c]) / 2.0 +
                     beta[a] * beta[c] / 3.0) /
                    (h_ * h_ * h_);

    l_ = llt.matrixL();
    const Eigen::MatrixXd half = l_.triangularView<Eigen::Lower>().solve(omega);
    Eigen::MatrixXd m = l_.triangularView<Eigen::Lower>().solve(half.transpose());
    m = 0.5 * (m + m.transpose());
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(m);
    if (eigen.info() != Eigen::Success) return;
    // Omega is positive semidefinite, so a negative eigenvalue is rounding; clamping keeps every
    // s_j within (0, 1].
    mu_ = eigen.eigenvalues().cwiseMax(0.0);
    u_ = eigen.eigenvectors();
    z_ = u_.transpose() * l_.triangularView<Eigen::Lower>().solve(by);
    // The part of |y|^2 outside B's span, unchanged by lambda; fmax keeps rounding from making it
    // negative.
    const double residual_floor = std::fmax(yy - z_.squaredNorm(), 0.0);

    auto shrink = [this](double lambda) {
        return (1.0 + lambda * mu_.array()).inverse().matrix().eval();
    };
    auto rss_of = [&](const Eigen::VectorXd& s) {
        return residual_floor + ((1.0 - s.array()).square() * z_.array().square()).sum();
    };
    auto gcv = [&](double log_lambda) {
        const Eigen::VectorXd s = shrink(std::exp(log_lambda));
        const double left = n - s.sum();
        return left > 0.0 ? n * rss_of(s) / (left * left) : std::numeric_limits<double>::infinity();
    };
    // mu_ rises: the first two are the straight lines the penalty leaves alone.
    const double largest = mu_(k_ - 1);
    // The smallest eigenvalue above 1e-12 of the largest, skipping the straight lines' zeros;
    // where there is none, it stays the largest.
    double smallest = largest;
    for (int j = 0; j < k_; ++j)
        if (mu_(j) > largest * 1e-12) smallest = std::fmin(smallest, mu_(j));
    if (!(largest > 0.0)) return;
    // For largest 1e4 and smallest 1e-2, lambda runs from 1e-10, where every s_j is about 1, to
    // 1e8, where every penalised s_j is about 1e-6.
    const double lo = std::log(1.0 / (LAMBDA_REACH * largest)),
                 hi = std::log(LAMBDA_REACH / smallest);
    int best = 0;
    double best_score = std::numeric_limits<double>::infinity();
    std::vector<double> grid(LAMBDA_GRID);
    for (int g = 0; g < LAMBDA_GRID; ++g) {
        grid[g] = lo + (hi - lo) * g / (LAMBDA_GRID - 1);
        const double score = gcv(grid[g]);
        if (score < best_score) best_score = score, best = g;
    }
    if (!std::isfinite(best_score)) return;
    const auto refined = boost::math::tools::brent_find_minima(
        gcv, grid[std::max(best - 1, 0)], grid[std::min(best + 1, LAMBDA_GRID - 1)], BRENT_BITS);
    // Brent's answer is kept only where it scores no worse than the best grid point.
    const double log_lambda = refined.second <= best_score ? refined.first : grid[best];
    lambda_ = std::exp(log_lambda);
    shrink_ = shrink(lambda_);
    const double rss = rss_of(shrink_);
    dof_ = n - shrink_.sum();
    sigma_ = dof_ > 0.0 ? std::sqrt(rss / dof_) : std::numeric_limits<double>::quiet_NaN();
    const Eigen::VectorXd shrunk = shrink_.cwiseProduct(z_);
    c_ = l_.transpose().triangularView<Eigen::Upper>().solve(u_ * shrunk);
    made_ = true;
}

double SmoothingSpline::value(double t) const {
    if (t < first_) return combination(first_, 0) + combination(first_, 1) * (t - first_);
    if (t > last_) return combination(last_, 0) + combination(last_, 1) * (t - last_);
    return combination(t, 0);
}

double SmoothingSpline::derivative(double t) const {
    return combination(std::clamp(t, first_, last_), 1);
}

double SmoothingSpline::derivative_design(double t) const {
    double b[4];
    const int j = basis(std::clamp(t, first_, last_), 1, b);
    Eigen::VectorXd d = Eigen::VectorXd::Zero(k_);
    for (int a = 0; a < 4; ++a)
        d(j + a) = b[a];
    const Eigen::VectorXd q = u_.transpose() * l_.triangularView<Eigen::Lower>().solve(d);
    return shrink_.cwiseProduct(q).norm();
}

double SmoothingSpline::steepest_descent_time() const {
    double best_time = first_, best = derivative(first_);
    // f' is quadratic on each interval, so its minimum there is at an end or at the vertex.
    // Checking those in every interval finds the minimum over the whole span, keeping the earliest
    // time on ties.
    for (int j = 0; j < k_ - 3; ++j) {
        // f' on the interval is (A u^2 + B u + C) / h.
        const double c0 = c_(j), c1 = c_(j + 1), c2 = c_(j + 2), c3 = c_(j + 3);
        // Summing c_a times the first-derivative pieces gives a as the u^2 coefficient and b as
        // the u coefficient, so the vertex is at u = -b / (2a).
        const double a = -0.5 * c0 + 1.5 * c1 - 1.5 * c2 + 0.5 * c3, b = c0 - 2.0 * c1 + c2;
        std::vector<double> candidates = {0.0, 1.0};
        if (a != 0.0) {
            const double vertex = -b / (2.0 * a);
            if (vertex > 0.0 && vertex < 1.0) candidates.push_back(vertex);
        }
        for (double u : candidates) {
            const double time = std::fmin(first_ + (j + u) * h_, last_);
            const double slope = derivative(time);
            if (slope < best) best = slope, best_time = time;
        }
    }
    return best_time;
}
