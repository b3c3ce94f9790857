// The model of a problem's curves for one law: each curve's compared points at their times
// from point 0 (the start of the reaction: S = S0 there), with its initial concentration, and,
// where the import described the experiment, what was measured of each (the substrate, or a
// product: P = n (S0 - S) recovered from the curve file's S0 - P / n), its enzyme's
// concentration and its groups.
#pragma once

#include <string>
#include <vector>

#include "experiment/experiment_description.h"
#include "model/model.h"
#include "problem/measured_curves.h"

// What the report's options ask of the model.
struct ExperimentChoices {
    ObservationOptions observation;  // fit_s0, baseline, dead_time, fit_factor
    std::string by;                  // the label column whose values are the groups; "" for one
    // Compare point 0 where it is a sample, whatever is fitted: models of one comparison that
    // fit S0 and models that do not must compare the same points.
    bool point_0 = false;
    // Compare every point after point 0, not only those measured above 0, as a product's curve
    // or a fitted baseline does: likewise for the models of one comparison.
    bool every_point = false;
};

// The grouping that makes every well a group of its own (`--by well`): a screen's fit per well.
constexpr const char* EACH_WELL = "well";

// A curve's group under `by`: its label in that column; under EACH_WELL (where no label column
// is so named) its well, after its plate where it has one ("p2 A1"), else its curve file.
// Empty where the curve has no such label.
std::string group_label(const CurveRecord* record, const std::string& file, const std::string& by);

// Whether the choices fit a constant of the observation (S0, baseline, t0): point 0, where
// it is a sample, is then compared too.
bool observes_nuisances(const ObservationOptions& options);

Model curves_model(const Law& law, const std::vector<MeasuredCurve>& curves,
                   const ObservationOptions& options = {});

// With the experiment's description (null: none, every curve the substrate as written): kcat
// where every curve has its enzyme's concentration, a product's values as the product, the
// groups of `choices.by`. A mechanism's law (model/mechanism_law.h) gets each curve's initial
// concentrations and observation besides (experiment/mechanism_curves.h), and no kcat. Throws
// formats::InputError naming what does not fit: a curve the description does not know, a label a
// curve lacks, a factor to fit with no signal read.
Model experiment_model(const Law& law, const std::vector<MeasuredCurve>& curves,
                       const ExperimentDescription* description, const ExperimentChoices& choices);

// A start of the law's constants for a fit: the ranges' midpoints, and 0 for a constant beyond
// the ranges the parameter file gives; a mechanism's, the values its file writes.
std::vector<double> law_start(const Law& law, const ConstantRanges& ranges);
