// The linear least-squares problems of a fit, solved by blocks:
//
//   a damped step    min |J d - r|^2 + lambda |D d|^2     (Levenberg-Marquardt, D = diag |J_j|)
//   the covariance   C = s^2 (J^T J)^-1
//
// A model's constants fall in three levels (model/model.h): a curve's own (its S0, baseline),
// its group's (the law's constants) and the shared ones (t0, a factor). A curve's residuals
// depend on its own, its group's and the shared constants only, so J is block-sparse. Householder
// QR with column pivoting (Eigen) eliminates each curve's own constants from its rows, then each
// group's constants from what is left of its curves' rows, then the shared ones:
//
//   Q_c^T [J_own J_group J_shared | r]_c = [R_c S_c | s_c ; 0 J'_group J'_shared | r'_c]
//
// and likewise one level up. This is the Schur complement of the normal equations on the
// higher levels, formed without the normal equations; the cost grows with the curves, not with
// the cube of the constants. The step follows by back-substitution from the shared constants
// down. Every column is scaled to unit length first, so a pivot below RANK_TOLERANCE marks a
// constant the data do not determine (with its partners: the constants of its null direction).
// The covariance's blocks come from the triangular factors,
//
//   C_xx = R^-1 R^-T + W C_yy W^T,   C_xy = -W C_yy,   W = R^-1 S,
//
// x a block's constants, y those eliminated after them; never by an explicit inverse of J^T J.
#pragma once

#include <Eigen/Dense>
#include <vector>

#include "model/model.h"
#include "statistics/linearisation.h"

// The Levenberg-Marquardt step for damping lambda, relative to Marquardt's scaling: d per
// constant of the model (0 for the constants `at` holds). `scales`: column_scales of `at`.
std::vector<double> damped_step(const Model& model, const Linearisation& at,
                                const std::vector<double>& scales, double lambda);

struct Covariance {
    bool defined = false;
    std::vector<double> standard_error;  // per constant of the model; NaN for held ones
    // Per group: its law constants and the shared constants (free ones, in index order), and
    // their joint covariance. Correlations between groups are not kept.
    std::vector<std::vector<int>> joint;
    std::vector<Eigen::MatrixXd> joint_matrix;
    // Constants the data do not determine, one set per direction in which the sum of squares
    // does not change (a constant with its partners). They are held at their values and the
    // covariance is that of the others.
    std::vector<std::vector<int>> not_determined;
    // Per constant, the joint blocks it is in and its place in each, by block: what makes a
    // covariance a lookup rather than a search through every block (made with the blocks).
    std::vector<std::vector<std::pair<int, int>>> blocks_of;

    double variance(int a) const;
    double covariance(int a, int b) const;   // NaN where not both in one joint block
    double correlation(int a, int b) const;  // likewise
};

// s2: the residual variance RSS / (n - k). `at` must hold the Jacobian of `free`.
Covariance fit_covariance(const Model& model, const Linearisation& at, const FreeConstants& free,
                          double s2);

// Each group's rows at the shared level once its own constants and its curves' are eliminated,
// |r'' - H'' (p - p*)|^2 its sum of squares in the shared constants p with the others
// re-optimised: [H'' | r''] per group, at most as many rows as columns, unscaled (`shared`: the
// free shared constants, the columns of H''). Empty matrices where nothing is shared.
std::vector<Eigen::MatrixXd> shared_rows_of_groups(const Model& model, const Linearisation& at,
                                                   std::vector<int>& shared);
