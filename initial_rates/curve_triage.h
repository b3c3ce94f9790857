// A verdict on each curve and on the design as a whole: what the data can say, and what to
// measure next. Pure functions of the points, usable wherever curves are read.
//
// Per curve, over the points used (times from point 0, the substrate as written):
//
//   conversion      the share of S0 used over the points: the fall of a smoothing spline
//                   (rates/smoothing_spline.h) from time 0 to the last point, over S0;
//   curvature       the parabola through every point: the share by which the rate falls from
//                   the first point to the last, 1 - v(end) / v(0), and the t statistic of its
//                   quadratic term;
//   activity        the line through every point: its slope over its standard error, with the
//                   plate's noise where it is known (a curve of few points says little of its
//                   own);
//   progress fit    Km from the curve alone (rates/progress_fit.h): determined or not.
//
// One of five verdicts, the first that applies:
//
//   detector saturated          reads left out above the ceiling given (--max-signal), or a
//                               run of CEILING_RUN or more equal reads at the highest signal of
//                               the problem: a plateau at the detector's ceiling;
//   no activity                 |activity| < ACTIVITY_T and no significant bend either;
//   not the law's shape         (from SHAPE_POINTS points) the substrate rises (activity <
//                               -ACTIVITY_T), or the rate rises over the curve (the parabola's
//                               quadratic term below -SHAPE_T): a lag or an activation, which
//                               Michaelis-Menten never makes;
//   progress curve informative  the curve bends (the parabola's quadratic term at least
//                               SHAPE_T standard errors) and the curve alone determines Km;
//                               a bend the noise made can give a Km whose standard error
//                               looks small, so both are asked;
//   initial rate only           a rate, but not Km: too little of S0 used, S0 far above or
//                               below Km, or too few reads.
//
// Curves of 3 or fewer points never get "not the law's shape": their residuals have no
// pattern to judge.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "initial_rates/progress_fit.h"
#include "statistics/model_fit.h"

constexpr double ACTIVITY_T = 3.0;
constexpr double SHAPE_T = 3.0;
constexpr int SHAPE_POINTS = 5;
constexpr int CEILING_RUN = 3;

enum class Verdict { INFORMATIVE, INITIAL_RATE_ONLY, NO_ACTIVITY, NOT_THE_LAWS_SHAPE, SATURATED };
constexpr int VERDICTS = 5;

const char* verdict_text(Verdict v);  // "progress curve informative", ...
const char* verdict_key(Verdict v);   // "informative", "initial_rate_only", "no_activity",
                                      // "not_the_laws_shape", "detector_saturated"

struct TriageCurve {
    std::vector<double> time;   // the points used, from point 0, rising
    std::vector<double> value;  // the substrate as written (a product's file: S0 - P / n)
    double s0 = 0.0;            // nominal
    // What the detector read at the same points: the signal where the experiment records one,
    // else the concentration measured (the product's, for a product). Empty: the values.
    std::vector<double> signal;
    int reads_above_ceiling = 0;  // left out above the ceiling given
};

struct TriageContext {
    // The plate's noise in the values' units: the lines' residual standard deviation pooled
    // over the curves; NaN where unknown.
    double noise = std::numeric_limits<double>::quiet_NaN();
    // The highest signal of the problem, where a ceiling would be; NaN: the curve's own.
    double highest_signal = std::numeric_limits<double>::quiet_NaN();
};

struct CurveTriage {
    Verdict verdict = Verdict::INITIAL_RATE_ONLY;
    std::string reason;  // one sentence, for people
    int points = 0;
    double conversion = std::numeric_limits<double>::quiet_NaN();
    double rate_fall = std::numeric_limits<double>::quiet_NaN();
    double curvature_t = std::numeric_limits<double>::quiet_NaN();
    double activity_t = std::numeric_limits<double>::quiet_NaN();
    int ceiling_reads = 0;  // in the longest run at the ceiling, or left out above it
    ProgressFit progress;
};

CurveTriage triage_curve(const TriageCurve& curve, const TriageContext& context);

// The reads in runs of CEILING_RUN or more equal to `level` (a detector's ceiling): no
// measurement, to be left out before rates are taken.
std::vector<bool> at_ceiling(const std::vector<double>& signal, double level);

// The design as a whole: the answer of each group (one without groups) and every curve's
// verdict.
struct GroupAnswer {
    std::string name;  // empty without groups
    ConstantResult km, rate, specificity;
    bool kcat = false;
    double s_low = 0.0, s_high = 0.0;  // the range of its fitted curves' S0
};

struct DesignVerdict {
    int counts[VERDICTS] = {};
    // Per constant of the answer ("km", "vmax" or "kcat", "kcat_km"): what the design gives.
    std::vector<std::pair<std::string, std::string>> constants;
    std::vector<std::string> next;  // what to measure next, most pressing first
};

DesignVerdict design_verdict(const std::vector<CurveTriage>& curves,
                             const std::vector<GroupAnswer>& groups, const std::string& conc_unit);
