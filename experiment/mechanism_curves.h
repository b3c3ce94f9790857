// What each curve of a mechanism's model starts from and observes (ModelCurve::initial,
// observation), from the experiment's description (experiment.json):
//
//   initial X = enzyme           the curve's enzyme concentration, converted from the
//                                description's enzyme unit to the curves' concentration unit;
//   initial X = column "HEADER"  the curve's label in that column of the plate's layout (the
//                                header as written, or its name without the unit), a number
//                                with or without a unit, in the cell's unit, else the header's
//                                ("I (uM)"), else the curves' unit;
//   initial X = NUMBER           that number, in the curves' unit;
//   S0 and constants             worked out at each evaluation (model/mechanism_curve.h).
//
// A curve observes what the file says of the species it measured: `observe ID` for its
// species' id (EnzymeML: the substrate's, or the product's for a product's curve), else
// `observe product` for a product's curve and `observe substrate` for the substrate's. A
// product's values are the product's concentration already (experiment/curves_model.h).
#pragma once

#include <vector>

#include "experiment/experiment_description.h"
#include "problem/measured_curves.h"
#include "model/model.h"

// model.curves[c] is the curve of curves[c]. `description` may be null: then only numbers and
// S0 can start species, and every curve observes the substrate. Throws formats::InputError
// naming the curve file and what is missing.
void describe_mechanism_curves(Model& model, const std::vector<MeasuredCurve>& curves,
                               const ExperimentDescription* description);
