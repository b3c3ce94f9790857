/*
 * Adds warnings to a comparison about its first-ranked law, in this order: a contradiction the law
 * carries, residuals whose signs still run in stretches, then each constant bounded on one side
 * only or not determined. Every warning goes into the comparison's own list, tagged with its
 * parameter file and 0. An empty ranking gets none.
 */
#include "analysis/comparison.h"

#include <cmath>

#include "text/number_text.h"

namespace {
// Below this p the residuals' signs are taken to run in stretches.
constexpr double RUNS_LEVEL = 0.05;
}  // namespace

void warn_about_best(Comparison& c) {
    // ranked holds the best law first, so an empty ranking has nothing to warn about.
    if (c.ranked.empty()) return;
    const LawFit& best = c.ranked.front();
    // An empty string from contradiction means there is none; any other text opens the
    // rising_activity warning.
    const std::string contradicted = contradiction(best);
    if (!contradicted.empty())
        c.warnings.emplace_back(c.parameter_file, 0, "rising_activity",
                                contradicted +
                                    " Its lower AICc is no evidence of a loss: look for a lag (the "
                                    "enzyme or substrate not mixed at time 0, a slow temperature "
                                    "equilibration, a coupled assay's lag)");
    // A runs test p under 0.05 means the signs cluster: p = 0.01 warns, p = 0.2 does not.
    if (best.residual_test_p < RUNS_LEVEL) {
        c.warnings.emplace_back(
            c.parameter_file, 0, "residual_pattern",
            "even the best law, " + best.law +
                ", leaves residuals that run in stretches of one "
                "sign (runs test p = " +
                significant(best.residual_test_p, 2) +
                "): none of the laws compared follows the curves' shape; look for a wrong "
                "initial concentration or time zero, or a mechanism not among them");
    }
    // names, estimates, low and high are read at the same index j, one entry per constant of the
    // law.
    for (size_t j = 0; j < best.names.size(); ++j) {
        const std::string& e = best.estimates[j];
        if (e == "below" || e == "above") {
            // A "below" estimate quotes its high end and an "above" one its low end, to 4
            // significant digits. From the third constant on (j >= 2) the message adds that the
            // law's advantage does not rest on it.
            c.warnings.emplace_back(
                c.parameter_file, 0, "bound",
                best.names[j] + " of the best law, " + best.law +
                    ", is bounded on one side only: " + best.names[j] +
                    (e == "below" ? " < " + significant(best.high[j], 4)
                                  : " > " + significant(best.low[j], 4)) +
                    " (95 %). Quote the bound, not a value" +
                    (j >= 2 ? "; the law's advantage does not rest on a value of it" : ""));
        } else if (e == "not_determined") {
            c.warnings.emplace_back(c.parameter_file, 0, "not_determined",
                                    best.names[j] + " of the best law, " + best.law +
                                        ", is not determined: its 95 % interval is unbounded on "
                                        "both sides. Quote its value with care, or compare again "
                                        "without that law");
        }
    }
}
