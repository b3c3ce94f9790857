// Every law of the comparison, with every observation asked for, fitted to the same compared
// points, every constant free and each from several starts, side by side on the threads given: each
// fit is the model engine's, a pure function of its model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/point_options.h"
#include "analysis/ranking.h"
#include "analysis/rates_analysis.h"
#include "analysis/third_constant.h"
#include "experiment/curves_model.h"
#include "experiment/experiment_description.h"
#include "mechanism/mechanism.h"
#include "model/law.h"
#include "problem/measured_curves.h"

struct LawToFit {
    std::string program;  // velkor, velkor-pi, ..., or the mechanism's file
    const Law* law;       // null for a mechanism
    Range third;          // the range of a third constant, where the law has one
    // A mechanism fitted beside the laws (--mechanism): its constants start where its file
    // says, its derived constants join its answer.
    std::shared_ptr<const Mechanism> mechanism;
};

// "as measured", "S0 fitted", "S0 and baseline fitted", ...
std::string observation_name(const ObservationOptions& options);

// Every subset of the options asked for (fit_s0, baseline, dead_time), none first.
std::vector<ObservationOptions> observations_of(const ObservationOptions& asked);

// Each law with each observation, laws in the order given and observations within each.
// `ranges`: the parameter file's (Km, Vmax); `experiment`: the import's description, or null.
// The fits, in the order asked, and the triage of the curves (made once, with the first law's
// answer).
struct LawFits {
    std::vector<LawFit> fits;
    ProblemTriage triage;
    std::vector<std::string> left_out;  // what the choice of points left out
};
LawFits fit_laws(const std::vector<LawToFit>& laws,
                 const std::vector<ObservationOptions>& observations,
                 const std::vector<MeasuredCurve>& curves, const ConstantRanges& ranges,
                 const ExperimentDescription* experiment, const std::string& parameter_file,
                 const ConstantUnits& units, const PointChoices& points, int threads);
