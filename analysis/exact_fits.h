// The fits on the model engine, the same for every law, each from several starts
// (analysis/fit_search.h): the held fit on exact curves, the free fit, the experiment's fit; the
// held fit made entirely on exact curves where the problem is larger than the fit program
// reads; and where the fit program's own curve departs from the exact one (its fixed step then
// sets the answer, not the data).
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "program_fit/program_fit_record.h"

// The model engine's three fits of a problem.
struct ExactFits {
    ModelFit held;        // constant 0 fitted, the others held at `mid`, as the fit program holds
    ModelFit free;        // every constant of the law
    ModelFit experiment;  // the experiment as it was run, where `experiment`
};

// `model`: the law on the compared points; `experiment_model`: the experiment as it was run;
// `mid`: the law's constants at the ranges' midpoints; `held`: the held fit where it is made
// already. Pure: may run beside the fit program's engine.
ExactFits fit_exactly(const Model& model, const Model& experiment_model, bool experiment,
                      const std::vector<double>& mid, int threads, const ModelFit* held = nullptr);

// Constant 0 fitted on exact curves, the others held at `held`.
ModelFit held_exactly(const Model& model, const std::vector<double>& held, bool intervals,
                      int threads);

// For a problem larger than the fit program reads, where no figure of the held fit can be the
// fit program's: the held fit, its standard error, interval and runs test, the refits at the
// ranges' ends and every point's value, all by the model engine.
void fill_held_exactly(Analysis& analysis, int threads);

// The stretches of the fit program's curves that depart from the exact curves of its fit by
// more than a tenth of the residual sd, and the warning that the held fit is the step's where
// any point it compares departs so.
void mark_program_departures(const std::vector<ProgramCurve>& drawn, Analysis& analysis);

// Every constant of a fit of this model from the law's constants (kcat from Vmax by the mean
// [E] of each group's curves).
std::vector<double> free_start(const Model& model, const std::vector<double>& law_constants);

// The law's constants of a fit's first group; `otherwise` where the fit was not made.
std::vector<double> law_constants_of(const Model& model, const ModelFit& fit,
                                     const std::vector<double>& otherwise);

// What the input checks of the curves' tails take from the answer: its value at every point of
// every curve (in the curve file's quantity), its residual sd, and why it does not follow the
// curves where it does not (its residuals in stretches of one sign).
struct TailFacts {
    std::vector<std::vector<double>> simulated;
    double residual_sd = 0.0;
    std::string misfit;
};
TailFacts tail_facts(const Analysis& analysis);
