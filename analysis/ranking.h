// The laws ranked by the corrected Akaike information criterion of their least-squares fits:
//
//   AICc = n ln(RSS / n) + 2k + 2k(k + 1) / (n - k - 1)
//
// n points compared (the same for every law), k constants fitted. The law of the smallest
// AICc is best; delta_i = AICc_i - AICc_min and the Akaike weight
// w_i = exp(-delta_i / 2) / sum_j exp(-delta_j / 2), the weight of evidence for law i among
// those compared. delta under 2: the laws cannot be told apart; over 10: decisive.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/answer.h"
#include "checks/warning.h"
#include "model/law.h"
#include "statistics/information_criterion.h"

// Below this delta two laws cannot be told apart; above DECISIVE the evidence is decisive.
constexpr double INDISTINCT = 2.0;
// AICc are ranked to this: far below any difference that means anything.
constexpr double AICC_RESOLUTION = 1e-6;
constexpr double DECISIVE = 10.0;

struct LawFit {
    std::string program, law, formula;
    std::string observation = "as measured";  // what was fitted besides the law's constants
    std::vector<std::string> names;           // the constants, in index order
    std::vector<ConstantRole> roles;          // the part each plays in the law
    std::vector<std::string> units;           // each one's unit; empty where unknown
    std::vector<double> values, standard_errors, low, high;  // NaN where undefined
    // What the data say of each constant: "value", or "below" / "above" (a bound on one side
    // only, high or low), or "not_determined".
    std::vector<std::string> estimates;
    double sum_of_squares = 0.0;
    int n = 0, k = 0;
    double residual_test_p = 0.0;  // NaN where undefined
    double aicc = 0.0, delta = 0.0, weight = 0.0;
    nlohmann::ordered_json curves;  // the curves at the fit, for the picture and the table
    std::vector<Warning> warnings;  // the fit's own doubts
    Answer answer;                  // the fit as an answer: constants, specificity, units
};

// Sorts by AICc and fills delta and weight.
void rank(std::vector<LawFit>& fits);

// One sentence: which law the data support, and how strongly. Where the observation varies
// too, a second: whether the law or the observation changed the answer. A law whose constant's
// interval contradicts what the law means (a loss of activity whose rate's interval lies below
// 0: a rising activity) is not supported, whatever its AICc: the verdict says so first and is
// given among the other laws.
std::string verdict(const std::vector<LawFit>& ranked);

// Why a law's fit contradicts its meaning, or "" where it does not: a decay rate whose 95 %
// interval lies below 0 describes an activity that rises.
std::string contradiction(const LawFit& fit);
