// The uncertainty of how the signals became concentrations, carried into the constants'
// intervals. The import takes its conversion as exact in the curve files (velkor fits them so);
// experiment.json keeps what its uncertainty needs:
//
//   a calibration from standards   signal = a + b c (+ q c^2), the coefficients' covariance V
//                                  from the standards' scatter, n - k degrees of freedom;
//   a measured blank (--blank)     its mean B taken off every read, standard error
//                                  s_B = sd / sqrt(n), n - 1 degrees of freedom.
//
// The method is the delta method. An error of a coefficient moves every concentration it
// converted at once, so its effect on a constant K is found by converting the curves again
// (each point's signal, recovered from the record, turned into a concentration by the shifted
// conversion) and fitting the answer again from its optimum; central differences at one
// standard deviation:
//
//   calibration   along each column l_i of V = L L^T (L from V's eigenvectors, scaled by its
//                 diagonal): d_i = (K(theta + l_i) - K(theta - l_i)) / 2, so that
//                 var_cal = sum d_i^2 = g^T V g takes the covariance whole, not the SEs alone;
//   blank         d = (K(B + s_B) - K(B - s_B)) / 2, var_blank = d^2.
//
// They add to the fit's own: se^2 = se_fit^2 + var_cal + var_blank. Each half h of the profile
// interval widens alike, h' = t(nu) sqrt((h / t(nu_fit))^2 + var_cal + var_blank), with nu by
// Welch-Satterthwaite over the fit's, each calibration's and each blank's degrees of freedom: a
// calibration from 6 wells is known to 4 of them, and its share needs the wider quantile. For a
// symmetric profile this is the interval scaled by the standard errors' ratio; a skewed one
// keeps its skew. Refits, not a joint fit of standards and curves: the fits keep their objective
// (the fit programs' least squares of concentrations), the standards need no model of their own,
// and the cost is 2 (k + 1) fits from the optimum per calibration.
//
// A blank subtracted from the standards of the same plate cancels: c = (s - B - (a - B)) / b for
// every B, so it has no direction of its own (its uncertainty is zero, said as such). Pooled
// standards of several plates each lost their own plate's blank; a blank is then carried as if
// it did not move the calibration, which can only overstate its share.
//
// A bound (Km > X) is no point to linearise about: it stays the fit's, and says so. A value
// whose widened interval reaches 0 or below becomes a bound, Km < high, and stays one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "experiment/experiment_description.h"
#include "problem/measured_curves.h"
#include "statistics/model_fit.h"

// One direction of a conversion's error: every coefficient's and the blank's change, each one
// standard deviation along it.
struct ConversionShift {
    int calibration = -1;              // into the description's calibrations, or -1
    std::vector<double> coefficients;  // the change of (a, b) or (a, b, q)
    int blank = -1;                    // into its blanks, or -1
    double blank_shift = 0.0;          // the change of the blank's mean
};

// A calibration or a blank whose uncertainty reaches the fitted curves.
struct ConversionSource {
    std::string kind;  // "calibration" or "blank"
    std::string name;  // for people: "the calibration", "blank 'B1'"
    double dof = 0.0;  // its degrees of freedom
    std::vector<ConversionShift> directions;
};

struct ConversionPlan {
    std::vector<ConversionSource> sources;
    std::vector<std::string> exact;      // taken as exact, and why ("blank 'B1': one read")
    std::vector<std::string> cancelled;  // blanks that cancel in their plate's calibration
    bool asked_exact = false;            // --calibration-exact
    bool any() const { return !sources.empty() || !exact.empty() || !cancelled.empty(); }
};

// What of the description's conversions reaches the curve files `files`. `exact`: hold them
// all as exact (said, not propagated).
ConversionPlan conversion_plan(const ExperimentDescription& d,
                               const std::vector<std::string>& files, bool exact);

// The curves converted again with `shift` times `sign` (+1 or -1): each point's signal as the
// description recorded it, turned into a concentration by the shifted conversion. Point 0 that
// the import wrote at S0 is no read and stays; a curve without a record stays.
std::vector<MeasuredCurve> shifted_curves(const std::vector<MeasuredCurve>& curves,
                                          const ExperimentDescription& d,
                                          const ConversionShift& shift, double sign);

// One source's variance of a constant, with its degrees of freedom.
struct ConversionShare {
    std::string kind;
    double variance = 0.0;
    double dof = 0.0;
};

// The values of the constants after a refit with the curves converted by shift times sign;
// empty where the fit could not be made.
using ConversionRefit =
    std::function<std::vector<double>(const ConversionShift& shift, double sign)>;

// Per constant (count of them, in the refit's order), each source's share, by central
// differences; a share is NaN where a refit failed. The refits run on `threads`.
std::vector<std::vector<ConversionShare>> conversion_shares(const ConversionPlan& plan,
                                                            const ConversionRefit& refit, int count,
                                                            int threads);

// The constant's result with the shares added (above), and its `includes` said: "fit", then
// "calibration" and "blank" where they are in. `fit_dof`: the fit's n - k.
ConstantResult with_conversion(const ConstantResult& fit,
                               const std::vector<ConversionShare>& shares,
                               const ConversionPlan& plan, double fit_dof);

// The line's addition where values were left the fit's though the plan carries something (a
// refit not made, the held fit): "" where none was.
std::string uncarried_note(const ConversionPlan& plan, const std::vector<ConstantResult>& results);

// The summary's line: what the intervals include, or that the conversion is taken as exact;
// empty where the curves had no calibration and no measured blank.
std::string conversion_line(const ConversionPlan& plan);
