// The residuals of one curve of a model at a set of constants, and their Jacobian:
//
//   r_i = y_i - m_i(x),   J_ij = d m_i / d x_j,
//
// m_i the model's value at compared point i (model/model.h), x every constant of the model.
// A curve's values depend only on its own constants, its group's and the shared ones, so its
// Jacobian is a block of those columns alone. Pure: safe on any thread.
#pragma once

#include <Eigen/Dense>
#include <vector>

#include "model/model.h"

struct CurveResiduals {
    Eigen::VectorXd r;         // measured - model, per compared point
    std::vector<int> columns;  // the parameters the curve depends on: its own, its group's, shared
    Eigen::MatrixXd jacobian;  // d model / d parameter, one column per entry of `columns`
    bool defined = false;      // false where a value is no number (constants out of the domain)
};

// x: every constant of the model (Model::size() values).
CurveResiduals curve_residuals(const Model& model, int curve, const std::vector<double>& x,
                               bool jacobian = true);

// The model's values of a curve at any times from time 0 of the data (for pictures), and the
// substrate itself there.
std::vector<double> curve_values(const Model& model, int curve, const std::vector<double>& x,
                                 const std::vector<double>& times);

// The sum of squares of every curve, NaN where a value is no number.
double sum_of_squares(const Model& model, const std::vector<double>& x);
