// The values of a mechanism's curve and their Jacobian (model/model.h, model/curve_residuals.h):
//
//   m_i = phi (blank + sum_s f_s X_s(t_i + t0)) + b,
//
// X the species integrated from the curve's initial concentrations (mechanism/
// mechanism_solution.h), with their sensitivities by the mechanism's fitted constants and by
// S0 where it is fitted; by the chain rule through a constant solved for from a derived one
// (mechanism/derived_constants.h). dm/dt0 is phi sum_s f_s dX_s/dt.
//
// A species' initial concentration is S0 (the curve's, or its fitted value), a constant of the
// mechanism, or the curve's own value (ModelCurve::initial); a curve that names none of these
// (a model made by hand) takes the number the file writes, or its enzyme's concentration. A
// curve with no observation of its own observes what the file says the substrate (or, for a
// product's curve, the product) is. Constants below 0 or no number, and an S0 not above 0,
// are outside the domain: no value is defined there.
#pragma once

#include <vector>

#include "model/curve_residuals.h"
#include "model/model.h"

CurveResiduals mechanism_residuals(const Model& model, int curve, const std::vector<double>& x,
                                   bool jacobian);

std::vector<double> mechanism_values(const Model& model, int curve, const std::vector<double>& x,
                                     const std::vector<double>& times);

// Every species of the curve at the times, species by species: species[s][i].
std::vector<std::vector<double>> mechanism_species(const Model& model, int curve,
                                                   const std::vector<double>& x,
                                                   const std::vector<double>& times);
