// The analysis of one problem: what the companions fit, and which fit is the answer.
//
//   the fit program's fit    made again by its own engine (the program's part, passed in), or
//                            on exact curves where the problem is larger than it reads;
//   the model engine's fits  the held fit on exact curves, the free fit, the experiment as it
//                            was run, each from several starts (analysis/fit_search.h);
//   the answer               the experiment's fit where there is one, else the free fit, else
//                            the held fit (too few points for the others);
//   the warnings             the input checks (passed in) judged on the answer's curves, and the
//                            fits' own doubts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/exact_fits.h"
#include "analysis/point_options.h"
#include "mechanism/mechanism.h"
#include "program_fit/program_fit_record.h"

// What is analysed: the problem as read, with the command line's choices.
struct AnalysisInput {
    std::string program;  // the fit program the problem is written for
    Law law;
    std::string parameter_file;
    std::string time_unit, conc_unit;  // empty where unknown
    ConstantRanges ranges;
    std::vector<MeasuredCurve> curves;
    int plot_lines = 0;  // of the parameter file
    std::optional<ExperimentDescription> experiment;
    ExperimentChoices choices;
    std::vector<Warning> warnings;  // known before any fit (the input checks), said first
    bool triage = true;             // each curve's verdict and the design's (analysis/triage)
    PointChoices points;            // --window, --first, --exclude, --max-signal
    // A mechanism (--mechanism): the experiment's model, in the law's place.
    std::shared_ptr<const Mechanism> mechanism;
    // Hold the calibration and the measured blank as exact (--calibration-exact): the answer's
    // intervals are then the fit's alone, and say so.
    bool calibration_exact = false;
};

// The program's own parts, passed down: the fit program's fit made again by its engine (none:
// the held fit is made on exact curves), and the checks of the input files, which judge the
// curves' tails by the answer's values at the points the fit program reaches.
struct AnalysisHooks {
    std::function<ProgramFitRecord()> program_fit;
    std::function<std::vector<Warning>(const TailFacts& facts,
                                       const std::vector<int>& points_sampled)>
        input_checks;
};

// How much of the machine the analysis may use: passed down to every fit, never asked for
// again below.
struct AnalysisContext {
    int threads = 1;
};

// Throws formats::InputError where the experiment's description does not fit the curves.
Analysis analyse(const AnalysisInput& input, const AnalysisHooks& hooks,
                 const AnalysisContext& context);

// The free fit alone, every constant of the law from several starts, with the curves' values
// at it and its own doubts: no held fit, no input checks. `as_run`: the experiment's model
// (what was measured, kcat, the choices' observation) rather than the law on the curves as
// written.
Analysis analyse_free_only(const AnalysisInput& input, bool as_run, const AnalysisContext& context);

// The answer of the analysis's fits, as analyse makes it (for an analysis of the free fit
// alone, say): the experiment's where asked for and made, else the free fit, else the held.
Answer answer_of(const Analysis& analysis);
