// Least squares of a few constants (up to a handful) with an analytic Jacobian, each constant
// kept within a box: Levenberg-Marquardt on the normal equations scaled to unit diagonal (each
// step by Eigen's LDLT: a handful of constants in well-scaled coordinates needs no QR), a step
// that leaves the box cut back onto it. The secondary fits and a curve's own
// progress fit are of this size; the plate-sized fits are statistics/'s.
//
// Converged: the undamped (Gauss-Newton) step over the constants not held on an edge of the
// box promises to lower the sum of squares by less than CONVERGED of it.
#pragma once

#include <Eigen/Dense>
#include <functional>
#include <vector>

// r(x), and J = dr/dx where `jacobian` is not null; false where x lies outside the model's
// domain or a value is not a number.
using Residuals = std::function<bool(const std::vector<double>& x, Eigen::VectorXd& r,
                                     Eigen::MatrixXd* jacobian)>;

struct BoxedFit {
    bool defined = false;  // the start could be evaluated
    bool converged = false;
    std::vector<double> x;
    double rss = 0.0;
    std::vector<int> edge;  // per constant: -1 on its lower edge, +1 on its upper, 0 inside
};

BoxedFit boxed_least_squares(const Residuals& residuals, std::vector<double> start,
                             const std::vector<double>& lower, const std::vector<double>& upper);

// (J^T J)^-1 by Eigen's column-pivoting QR on columns scaled to unit length; NaN throughout
// where J's columns are not independent.
Eigen::MatrixXd inverse_normal_matrix(const Eigen::MatrixXd& jacobian);
