// velkor-rates' whole analysis as one value: each curve's initial rate by the three methods,
// the secondary fit of the chosen method's rates by every law, per group, ranked by AICc, and
// the triage of every curve and of the design. Built from the curves alone; the outputs
// render it.
//
// The secondary fit takes each curve whose chosen rate was made, at the substrate it was
// measured at (S0 - consumed, rates/initial_rate.h), weighted by
//
//   pooled  (default) the plate's noise pooled over every curve's fit of that method, times
//           the curve's own design factor: a curve of few reads says little of the noise,
//           and weights from a few degrees of freedom would let a curve that scattered little
//           by chance dominate the fit;
//   own     each curve's own standard error;
//   none    every rate alike.
//
// kcat is fitted where every curve has its enzyme's concentration (v = kcat [E] g(S)); a
// curve with [E] = 0 is a blank and stays out of the fit. Reads in a run of CEILING_RUN or more
// at the problem's highest signal are left out before any rate is taken.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/rates_choices.h"
#include "initial_rates/curve_triage.h"
#include "initial_rates/initial_rate.h"
#include "initial_rates/rate_curve.h"
#include "initial_rates/secondary_fit.h"

struct CurveRates {
    std::vector<int> used;              // the points' indices the rates are taken from
    std::vector<std::string> left_out;  // the curve's, with the ceiling's reads added
    InitialRate rates[RATE_METHODS];    // by RateMethod
    // The standard error each is weighted by (NaN where the noise is unknown), and its weight,
    // 1 / se^2, relative to the others': where no curve measures the noise, the windows' design
    // alone, since the fit's own scatter sets the scale anyway.
    double weight_error[RATE_METHODS];
    double weight[RATE_METHODS];
    double substrate[RATE_METHODS];  // S0 - consumed
    CurveTriage triage;
    int group = 0;
    bool in_fit = false;
    std::string not_in_fit;  // why not, where it is not
};

struct GroupFit {
    std::string name;                // empty without groups
    std::vector<int> curves;         // those fitted
    std::vector<SecondaryFit> laws;  // in the order of secondary_laws()
    std::vector<int> ranking;        // laws by AICc, best first (undefined AICc last)
};

struct RatesAnalysis {
    RatesChoices choices;
    bool kcat = false;
    double noise[RATE_METHODS];  // pooled residual standard deviation per method
    std::vector<CurveRates> curves;
    std::vector<GroupFit> groups;
    // Per law: AICc summed over the groups where every law has one (more rates than constants
    // + 1), NaN where none has; the laws by it.
    std::vector<double> total_aicc;
    int ranked_groups = 0;
    std::vector<int> ranking;
    DesignVerdict design;
    std::vector<std::string> warnings;
    // What the answer's intervals include of the conversion to concentrations (a calibration,
    // a blank), or that it is taken as exact; empty where there was none
    // (analysis/rates_conversion.h).
    std::string conversion;

    const SecondaryFit& answer(int group) const { return groups[group].laws.front(); }
};

RatesAnalysis analyse_rates(const std::vector<RateCurve>& curves, const RatesChoices& choices,
                            const std::string& conc_unit);

// The laws' order by AICc, best first; an undefined AICc last.
std::vector<int> aicc_order(const std::vector<double>& aicc);

// Every curve's verdict, and the design's given the answer of each group: what the other
// companions say beside their fits. The triage's noise comes from the line rates alone, so only
// those are taken.
struct ProblemTriage {
    std::vector<CurveTriage> curves;
    DesignVerdict design;
};
ProblemTriage triage_problem(const std::vector<RateCurve>& curves,
                             const std::vector<GroupAnswer>& answers, const std::string& conc_unit,
                             int threads);
