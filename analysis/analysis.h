// What the companions know of one problem, worked out once and then only read: the curves as
// the readers left them, the fit that the fit program makes (reproduced by its own engine, or on
// exact curves where the problem is larger than it reads), the model engine's fits with exact
// curves (held, free, the experiment as it was run), the warnings, and the answer: the fit the
// user asked for, which every output (summary, title, JSON, TSV, EnzymeML) speaks for.
//
// `analyse` (analysis/analyse.h) makes it; the programs render it. Nothing here depends on the
// build's law: the law is a value.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/answer.h"
#include "analysis/curve_rows.h"
#include "analysis/mechanism_fit.h"
#include "analysis/rates_analysis.h"
#include "checks/warning.h"
#include "experiment/curves_model.h"
#include "experiment/experiment_description.h"
#include "model/law.h"
#include "model/model.h"
#include "problem/measured_curves.h"
#include "statistics/model_fit.h"
#include "statistics/profile_interval.h"
#include "statistics/residual_runs.h"

// The fit program's fit (constant 0 fitted, the others held at the midpoints), as its own
// engine makes it: every figure of it is the fit program's.
struct HeldResult {
    bool never_moves = false;    // the curves never leave their initial concentrations
    bool no_dependence = false;  // the simulated values do not depend on constant 0
    ProfileInterval interval;
};

struct Analysis {
    std::string program;  // "velkor", "velkor-pi": the fit this analysis stands for
    Law law;
    std::string parameter_file;  // as given with -f
    std::string time_unit;       // axis labels and units; empty when not given
    std::string conc_unit;

    ConstantRanges ranges;          // as read from the parameter file
    std::vector<double> constants;  // [0] the fitted constant, the others held at their midpoints

    // The fit program's fit, over the points it compares (those its step reaches).
    int points_compared = 0;
    double sum_of_squares = 0.0;  // at the fitted constant
    double residual_sd = 0.0;     // sqrt(RSS / (n - 1)); NaN when n < 2
    double r_squared = 0.0;       // 1 - RSS / TSS, TSS over the compared points around their mean
    double quality = 0.0;         // the fit program's own figure at the fitted constant
    double standard_error = 0.0;  // of the fitted constant; NaN where undefined
    double ci95[2] = {};          // its profile interval; NaN for a side unbounded or undefined
    ResidualRuns runs;            // the runs test of the residuals at the fitted constant
    HeldResult held;
    // Constant 0 refitted with held constant j at the lower and upper end of its range, the
    // others at their midpoints; [0] unused.
    std::vector<std::array<double, 2>> at_range_ends;
    // The problem holds more curves or points than the fit program reads, so its fit is not
    // the held fit here: the held fit is made on exact curves.
    bool beyond_fit_program = false;

    // The experiment as the import described it (none for a problem written by hand), and what
    // the command line asks the fits to move besides the law's constants.
    std::optional<ExperimentDescription> experiment;
    ExperimentChoices choices;

    // The model engine's fits, with exact curves, each from several starts. `model`: every
    // compared point, on which constant 0 alone is fitted with the others held as the fit
    // program holds them (the held fit without the fit program's step), and every constant of
    // the law (the free fit). `experiment_model`: the experiment as it was run (what was
    // measured, kcat, groups, the constants the choices free), fitted where it differs from
    // `model` (the experiment's fit).
    Model model;
    ModelFit free_fit;
    ModelFit exact_held;
    Model experiment_model;
    ModelFit experiment_fit;
    // Where a mechanism is the experiment's model (--mechanism): its derived constants, each
    // with its own profile.
    std::vector<DerivedResult> derived;

    std::vector<int> points_sampled;  // per curve: points the fit program reached, point 0 too
    std::vector<CurveResult> curves;  // one per curve slot of the problem, in order
    std::vector<Warning> warnings;
    // What the choice of points left out (--window, --first, --exclude, --max-signal), a line
    // per curve and reason.
    std::vector<std::string> left_out;
    Answer answer;  // the fit the user asked for, constant by constant
    // Every curve's verdict (in the order of `curves`) and the design's: what the data can
    // determine at all, and what to measure next.
    ProblemTriage triage;

    int constant_count() const { return static_cast<int>(law.constants.size()); }
    const std::string& name(int j) const { return law.constants[j].name; }
    // The free fit's result for the law's constant j (of the first group).
    const ConstantResult& free(int j) const;
    // Whether the experiment's model is more than the law's constants of one group: nuisances,
    // groups, kcat, a product or a signal's factor; then it has a fit of its own.
    bool has_experiment() const;
    // The fit the answer is, with its model: the experiment's where it has one (and it was
    // made), else the free fit, else the held fit on exact curves.
    const ModelFit& answer_fit() const;
    const Model& answer_model() const;
};
