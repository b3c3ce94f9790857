// Standard errors of fitted constants from the Jacobian of the simulated values.
//
//   J[i][j]  = d sim_i / d c_j, the compared points i, by central differences
//   se = sqrt(s^2 / sum_i J_i^2)   (the fit programs fit one constant)
#pragma once

#include <vector>

#include "program_fit/evaluation.h"
#include "program_fit/fit_space.h"

// Relative step of the central differences: the truncation error (h^2) and the rounding
// error (1e-16 / h) of the simulated values are both far below the noise of any data.
constexpr double DIFFERENCE_STEP = 1e-4;

// d sim / d c_j of the compared points at point x of the space, for the free constant that
// is coordinate `coordinate` of the point: the step is DIFFERENCE_STEP |x[coordinate]|, and
// the difference is divided by that of the constants the objective used.
std::vector<double> jacobian_column(const FitSpace& space, const double* x, int coordinate);

// The same for several coordinates (none given: every one), their evaluations made together;
// with at_x, the evaluation at x itself is made with them and handed back there.
std::vector<std::vector<double>> jacobian_columns(const FitSpace& space, const double* x,
                                                  std::vector<int> coordinates = {},
                                                  Evaluation* at_x = nullptr);

// sqrt(s^2 / sum J_i^2) of one constant; NaN where s or the sum is no usable number.
double standard_error_of_one(double s, const std::vector<double>& column);
