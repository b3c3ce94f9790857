/*
 * Fits polynomials of degree 0 to 2 by least squares through fixed 3x3 normal equations, solved by
 * Eigen's LDLT on columns rescaled into [-1, 1]. The inverse normal matrix is kept unscaled, so
 * sigma, standard_error and t_statistic can turn the residual noise into per-coefficient
 * uncertainties.
 */
#include "initial_rates/polynomial_fit.h"

#include <cmath>
#include <limits>

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int MOST_COLUMNS = 3;
using Square = Eigen::Matrix<double, MOST_COLUMNS, MOST_COLUMNS>;
using Column = Eigen::Matrix<double, MOST_COLUMNS, 1>;
// A pivot of the scaled normal matrix below this is a column the others nearly make.
constexpr double RANK_FLOOR = 1e-12;
}  // namespace

double PolynomialFit::sigma() const {
    return dof > 0 ? std::sqrt(rss / dof) : NaN;
}

double PolynomialFit::standard_error(int j) const {
    return made ? sigma() * std::sqrt(unscaled(j, j)) : NaN;
}

double PolynomialFit::t_statistic(int j) const {
    return made ? c[j] / standard_error(j) : NaN;
}

double PolynomialFit::value(double t, double origin) const {
    double v = 0.0, power = 1.0;
    for (double coefficient : c) {
        v += coefficient * power;
        power *= t - origin;
    }
    return v;
}

PolynomialFit polynomial_fit(const double* t, const double* y, int n, int degree, double origin) {
    PolynomialFit fit;
    fit.n = n;
    const int k = degree + 1;
    // There must be at least as many points as coefficients, and degrees above 2 are refused.
    if (n < k || k > MOST_COLUMNS) return fit;
    double span = 0.0;
    for (int i = 0; i < n; ++i)
        span = std::fmax(span, std::fabs(t[i] - origin));
    // Dividing by the widest distance from origin keeps every power within [-1, 1]; times all at
    // origin leave nothing to scale by.
    if (!(span > 0.0) || !std::isfinite(span)) return fit;
    // Columns (t - origin)^j / span^j: each of size about 1.
    Square normal = Square::Zero();
    Column right = Column::Zero();
    for (int i = 0; i < n; ++i) {
        const double u = (t[i] - origin) / span;
        Column x;
        double power = 1.0;
        for (int j = 0; j < MOST_COLUMNS; ++j, power *= u)
            x(j) = j < k ? power : 0.0;
        normal += x * x.transpose();
        right += x * y[i];
    }
    // Unused columns get a unit pivot, so the 3x3 system stays solvable without touching the used
    // block.
    for (int j = k; j < MOST_COLUMNS; ++j)
        normal(j, j) = 1.0;
    const Eigen::LDLT<Square> ldlt(normal);
    // Times too few or too close together for the degree: the columns are not independent.
    if (ldlt.info() != Eigen::Success || !(ldlt.vectorD().minCoeff() > RANK_FLOOR)) return fit;
    const Column scaled = ldlt.solve(right);
    const Square inverse = ldlt.solve(Square::Identity());
    fit.made = true;
    fit.dof = n - k;
    fit.c.resize(k);
    fit.unscaled.resize(k, k);
    for (int j = 0; j < k; ++j) {
        // Scaling is undone by dividing coefficient j by span^j: span 10 and a scaled slope of 5
        // give c[1] = 0.5. Entry (j, m) of the inverse is divided by span^(j + m).
        fit.c[j] = scaled(j) / std::pow(span, j);
        for (int m = 0; m < k; ++m)
            fit.unscaled(j, m) = inverse(j, m) / (std::pow(span, j) * std::pow(span, m));
    }
    fit.residuals.resize(n);
    for (int i = 0; i < n; ++i) {
        // Residuals are taken at the real times against the unscaled coefficients, and rss is
        // summed from them.
        fit.residuals[i] = y[i] - fit.value(t[i], origin);
        fit.rss += fit.residuals[i] * fit.residuals[i];
    }
    return fit;
}
