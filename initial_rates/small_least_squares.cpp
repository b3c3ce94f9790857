#include "initial_rates/small_least_squares.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double CONVERGED = 1e-20;
constexpr double FIRST_DAMPING = 1e-3;  // relative to diag(J^T J)
constexpr double MOST_DAMPING = 1e12;
constexpr double DAMPING_DOWN = 0.3, DAMPING_UP = 4.0;
constexpr int MOST_ITERATIONS = 300;

struct Point {
    std::vector<double> x;
    Eigen::VectorXd r;
    Eigen::MatrixXd j;
    double rss = 0.0;
};

bool evaluate(const Residuals& residuals, Point& p, bool jacobian) {
    if (!residuals(p.x, p.r, jacobian ? &p.j : nullptr)) return false;
    p.rss = p.r.squaredNorm();
    return std::isfinite(p.rss);
}

// Which constants sit on an edge with the descent pushing them out: they are held there.
std::vector<int> held_on_edge(const Point& p, const Eigen::VectorXd& gradient,
                              const std::vector<double>& lower, const std::vector<double>& upper) {
    std::vector<int> edge(p.x.size(), 0);
    for (std::size_t k = 0; k < p.x.size(); ++k) {
        const double descent = -gradient(static_cast<Eigen::Index>(k));
        if (p.x[k] <= lower[k] && descent <= 0.0) edge[k] = -1;
        if (p.x[k] >= upper[k] && descent >= 0.0) edge[k] = 1;
    }
    return edge;
}

// The normal equations of the free constants, scaled to unit diagonal (a constant held on an
// edge gets the identity's row, and no gradient): the few constants of these fits keep them
// far from the rounding that would call for a QR.
struct Normal {
    Eigen::MatrixXd a;     // D^-1 J^T J D^-1
    Eigen::VectorXd g, d;  // D^-1 J^T r, and D = the columns' norms
};

Normal normal_equations(const Point& p, const std::vector<int>& edge) {
    const Eigen::Index k = p.j.cols();
    Normal n{p.j.transpose() * p.j, p.j.transpose() * p.r, Eigen::VectorXd(k)};
    for (Eigen::Index c = 0; c < k; ++c)
        n.d(c) = std::fmax(std::sqrt(n.a(c, c)), std::numeric_limits<double>::min());
    n.a = n.d.cwiseInverse().asDiagonal() * n.a * n.d.cwiseInverse().asDiagonal();
    n.g = n.g.cwiseQuotient(n.d);
    for (Eigen::Index c = 0; c < k; ++c)
        if (edge[c] != 0) {
            n.a.row(c).setZero();
            n.a.col(c).setZero();
            n.a(c, c) = 1.0;
            n.g(c) = 0.0;
        }
    return n;
}

// The share of RSS the undamped step over the free constants would remove: g^T A^-1 g / |r|^2.
double promised_share(const Point& p, const Normal& n) {
    if (!(p.rss > 0.0)) return 0.0;
    const Eigen::VectorXd step = n.a.ldlt().solve(n.g);
    return std::fabs(n.g.dot(step)) / p.rss;
}

// The damped step: (A + mu I) s = -g on the scaled constants, d = D^-1 s.
std::vector<double> damped_step(const Normal& n, double mu) {
    Eigen::MatrixXd a = n.a;
    a.diagonal().array() += mu;
    const Eigen::VectorXd s = a.ldlt().solve(-n.g);
    const Eigen::VectorXd d = s.cwiseQuotient(n.d);
    return std::vector<double>(d.data(), d.data() + d.size());
}

}  // namespace

BoxedFit boxed_least_squares(const Residuals& residuals, std::vector<double> start,
                             const std::vector<double>& lower, const std::vector<double>& upper) {
    BoxedFit fit;
    const std::size_t k = start.size();
    for (std::size_t c = 0; c < k; ++c)
        start[c] = std::clamp(start[c], lower[c], upper[c]);
    Point p;
    p.x = start;
    if (!evaluate(residuals, p, true)) return fit;
    fit.defined = true;
    double mu = FIRST_DAMPING;
    std::vector<int> edge = held_on_edge(p, p.j.transpose() * p.r, lower, upper);
    Normal normal = normal_equations(p, edge);
    for (int iteration = 0; iteration < MOST_ITERATIONS; ++iteration) {
        if (promised_share(p, normal) < CONVERGED) {
            fit.converged = true;
            break;
        }
        bool moved = false;
        while (mu <= MOST_DAMPING) {
            Point trial;
            trial.x = p.x;
            const std::vector<double> step = damped_step(normal, mu);
            for (std::size_t c = 0; c < k; ++c)
                trial.x[c] = std::clamp(p.x[c] + step[c], lower[c], upper[c]);
            if (trial.x != p.x && evaluate(residuals, trial, true) && trial.rss < p.rss) {
                p = std::move(trial);
                mu *= DAMPING_DOWN;
                moved = true;
                break;
            }
            mu *= DAMPING_UP;
        }
        if (!moved) {
            // No step lowers RSS any more: the optimum, to rounding.
            fit.converged = promised_share(p, normal) < std::sqrt(CONVERGED);
            break;
        }
        edge = held_on_edge(p, p.j.transpose() * p.r, lower, upper);
        normal = normal_equations(p, edge);
    }
    fit.x = p.x;
    fit.rss = p.rss;
    fit.edge = held_on_edge(p, p.j.transpose() * p.r, lower, upper);
    return fit;
}

Eigen::MatrixXd inverse_normal_matrix(const Eigen::MatrixXd& jacobian) {
    const Eigen::Index k = jacobian.cols();
    Eigen::VectorXd scale(k);
    for (Eigen::Index c = 0; c < k; ++c)
        scale(c) = jacobian.col(c).norm();
    Eigen::MatrixXd nan = Eigen::MatrixXd::Constant(k, k, std::numeric_limits<double>::quiet_NaN());
    if (!(scale.minCoeff() > 0.0) || !scale.allFinite()) return nan;
    const Eigen::MatrixXd scaled = jacobian * scale.cwiseInverse().asDiagonal();
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(scaled);
    if (qr.rank() < k) return nan;
    const Eigen::MatrixXd r = qr.matrixR().topLeftCorner(k, k).triangularView<Eigen::Upper>();
    const Eigen::MatrixXd r_inverse =
        r.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(k, k));
    const Eigen::MatrixXd inverse = qr.colsPermutation() * (r_inverse * r_inverse.transpose()) *
                                    qr.colsPermutation().transpose();
    return scale.cwiseInverse().asDiagonal() * inverse * scale.cwiseInverse().asDiagonal();
}
