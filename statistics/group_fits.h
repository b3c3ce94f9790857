// A model whose groups (the variants of a plate, say) each have constants of their own: its
// fit and profiles by parts. A group's constants and its curves' touch only its own residuals,
// so
//
//   where no constant is shared, each group is fitted alone, the groups side by side on the
//   machine's cores, and the whole optimum is theirs together;
//
//   a group's profile needs only its own curves and the shared constants (t0, a factor): the
//   other groups enter as a prior on those, their sum of squares' quadratic in them with their
//   own constants re-optimised (the Schur complement of their rows at the optimum,
//   statistics/blocked_least_squares.h), exact to second order.
#pragma once

#include <vector>

#include "model/model.h"
#include "statistics/levenberg_marquardt.h"

// Whether any free constant of the model is shared by every group.
bool shares_constants(const Model& model, const FreeConstants& free);

// The optimum from each start, groups fitted apart (only where no free constant is shared), on
// `threads`; `at_best`: the fewest starts that reached their group's optimum.
LeastSquaresFit fit_groups_apart(const Model& model, const std::vector<std::vector<double>>& starts,
                                 const FreeConstants& free, int threads, int* at_best = nullptr);

// Group g's part of the model at the whole fit's optimum, with the other groups as the prior
// on the shared constants; `x`, `free` the whole fit's mapped into the part, and `offset` the
// other groups' sum of squares the part leaves out (so that the part's RSS plus the offset is
// the whole's, at the optimum and to second order about it).
struct FittedPart {
    ModelPart part;
    std::vector<double> x;
    FreeConstants free;
    double offset = 0.0;
};

// `rows`, `shared`: shared_rows_of_groups at the optimum (statistics/blocked_least_squares.h).
FittedPart fitted_part(const Model& model, int group, const LeastSquaresFit& optimum,
                       const FreeConstants& free, const std::vector<Eigen::MatrixXd>& rows,
                       const std::vector<int>& shared);
