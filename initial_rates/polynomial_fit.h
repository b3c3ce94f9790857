// A least-squares polynomial of low degree through a curve's points: the straight line of an
// initial rate and the parabola that tests it for curvature,
//
//   y = c0 + c1 (t - origin) + c2 (t - origin)^2,
//
// on columns scaled to unit size (times of any unit keep the problem well conditioned): the
// normal equations of at most three columns on [0, 1], whose condition stays below 1e3, solved
// by Eigen's LDLT on fixed-size matrices (the automatic windows fit thousands of these). The
// covariance per unit variance is (X^T X)^-1; times s^2 = RSS / (n - degree - 1) it is the
// coefficients' covariance.
#pragma once

#include <Eigen/Dense>
#include <vector>

struct PolynomialFit {
    bool made = false;  // n > degree and the times are not all one
    std::vector<double> c;
    Eigen::MatrixXd unscaled;  // (X^T X)^-1
    double rss = 0.0;
    int n = 0, dof = 0;
    std::vector<double> residuals;  // y - fit, in the points' order

    double sigma() const;                // sqrt(RSS / dof); NaN without dof
    double standard_error(int j) const;  // sigma sqrt(unscaled_jj)
    double t_statistic(int j) const;     // c_j / its standard error
    double value(double t, double origin) const;
};

PolynomialFit polynomial_fit(const double* t, const double* y, int n, int degree, double origin);
