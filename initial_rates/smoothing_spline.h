// A penalised cubic smoothing spline (O'Sullivan's form, as R's smooth.spline): a cubic
// B-spline of K uniform knots spanning the points (K = n - 1 up to 24, fewer where uneven reads
// leave a basis function without a point), whose coefficients c minimise
//
//   |y - B c|^2 + lambda integral f''(t)^2 dt = |y - B c|^2 + lambda c^T Omega c,
//
// Omega exact (f'' is piecewise linear). lambda minimises the generalised cross-validation
// score GCV = n RSS / (n - tr A)^2, A the hat matrix. Both are worked out in the Demmler-Reinsch
// basis: with B^T B = L L^T (Eigen's LLT) and L^-1 Omega L^-T = U diag(mu) U^T (Eigen's
// SelfAdjointEigenSolver), z = U^T L^-1 B^T y and s_j = 1 / (1 + lambda mu_j),
//
//   RSS = |y|^2 - |z|^2 + sum (1 - s_j)^2 z_j^2,   tr A = sum s_j,   c = L^-T U (s z),
//
// so that each lambda costs O(K). z's entries are independent with the noise's variance, so
// any linear functional of the fit, d^T c, has variance sigma^2 |s (U^T L^-1 d)|^2 with
// sigma^2 = RSS / (n - tr A): given lambda, and without the smoothing's bias.
#pragma once

#include <Eigen/Dense>
#include <vector>

class SmoothingSpline {
  public:
    // t rising (at least 5 distinct times), y the values.
    SmoothingSpline(const std::vector<double>& t, const std::vector<double>& y);

    bool made() const { return made_; }
    double value(double t) const;       // extended as a straight line beyond the points
    double derivative(double t) const;  // likewise
    // The standard error of the derivative at t, given lambda, per unit of sigma.
    double derivative_design(double t) const;
    // Where the derivative is smallest (the substrate falls fastest) over the points' span.
    double steepest_descent_time() const;
    double sigma() const { return sigma_; }
    double degrees_of_freedom() const { return dof_; }  // n - tr A
    double lambda() const { return lambda_; }

  private:
    // The basis at t (inside the span): the first of the four functions that are not 0 and
    // their values, first or second derivatives by t.
    int basis(double t, int derivative, double out[4]) const;
    double combination(double t, int derivative) const;

    bool made_ = false;
    double first_ = 0.0, last_ = 0.0, h_ = 0.0;  // span and knot spacing
    int k_ = 0;                                  // basis functions
    Eigen::MatrixXd l_, u_;                      // L and U above
    Eigen::VectorXd mu_, z_, shrink_, c_;
    double lambda_ = 0.0, sigma_ = 0.0, dof_ = 0.0;
};
