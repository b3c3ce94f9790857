// A model linearised at a set of constants: every curve's residuals and the Jacobian's
// columns of the constants the fit moves,
//
//   r = y - m(x),   J = d m / d x (free columns only),   RSS = |r|^2,
//
// with the column scales D_j = |J_j| that make the solves independent of the constants' units
// (Marquardt's scaling). A pure function of its arguments: fits run side by side on threads.
#pragma once

#include <vector>

#include "model/curve_residuals.h"
#include "model/model.h"

// Which constants of a model move; the others keep their values of x.
using FreeConstants = std::vector<bool>;

FreeConstants every_constant(const Model& model);
int free_count(const FreeConstants& free);

struct Linearisation {
    std::vector<CurveResiduals> curves;  // free columns only where `jacobian` was asked
    // The model's prior on its shared constants, as rows of residuals (none: no rows).
    CurveResiduals prior;
    double rss = 0.0;
    bool defined = false;  // every residual a number
    bool jacobian = false;
};

Linearisation linearise(const Model& model, const std::vector<double>& x,
                        const FreeConstants& free, bool jacobian = true);

// The same linearisation with the columns of the constants `free` holds dropped.
Linearisation restricted(const Linearisation& at, const FreeConstants& free);

// |J_j| over every curve, per constant of the model (0 for held constants); 1 in place of 0 for
// a free constant nothing depends on, so that it can be divided by.
std::vector<double> column_scales(const Model& model, const Linearisation& at);

// |r - J d|^2 over every curve and the prior: the linear model's sum of squares after a change d
// of every constant (held ones ignored).
double linear_rss(const Linearisation& at, const std::vector<double>& d);
