/*
 * Scores each fit by the corrected Akaike criterion, orders the fits by that score and words a
 * verdict from the top two. rank must run before verdict, which reads the aicc, delta and weight
 * that rank sets and expects the best fit first.
 */
#include "compare/ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/number_text.h"

// AICc = n ln(RSS/n) + 2k + 2k(k+1)/(n−k−1). For example, n = 20, k = 2 and RSS = 0.5 give 20 ln
// 0.025 + 4 + 12/17 ≈ −69.07. With no more than k + 1 points, or a sum that is not a positive
// finite number, the score is NaN.
double aicc(double rss, int n, int k) {
    if (n - k - 1 <= 0 || !(rss > 0.0) || !std::isfinite(rss))
        return std::numeric_limits<double>::quiet_NaN();
    return n * std::log(rss / n) + 2.0 * k + 2.0 * k * (k + 1) / (n - k - 1);
}

void rank(std::vector<LawFit>& fits) {
    for (LawFit& f : fits)
        f.aicc = aicc(f.sum_of_squares, f.n, f.k);
    // Lower AICc comes first and every NaN comes after every number. The stable sort keeps the
    // given order among equal scores and among NaNs.
    std::stable_sort(fits.begin(), fits.end(), [](const LawFit& a, const LawFit& b) {
        return a.aicc < b.aicc || (!std::isnan(a.aicc) && std::isnan(b.aicc));
    });
    if (fits.empty()) return;
    double total = 0.0;
    for (LawFit& f : fits) {
        // Deltas are taken from the best fit, and each weight is exp(−delta/2) over the sum of
        // these. Deltas 0 and 4 give terms 1 and 0.135, so weights 0.881 and 0.119.
        f.delta = f.aicc - fits.front().aicc;
        total += std::exp(-0.5 * f.delta);
    }
    for (LawFit& f : fits)
        f.weight = std::exp(-0.5 * f.delta) / total;
}

std::string verdict(const std::vector<LawFit>& ranked) {
    if (ranked.empty() || std::isnan(ranked.front().aicc))
        return "The laws cannot be ranked: too few points for the constants they fit.";
    const LawFit& best = ranked.front();
    const std::string weight = significant(best.weight, 3);
    if (ranked.size() == 1) return "Only " + best.law + " (" + best.program + ") was fitted.";
    const LawFit& next = ranked[1];
    const std::string delta = significant(next.delta, 3);
    // INDISTINCT and DECISIVE are the thresholds the messages call 2 and 10. The check for bounded
    // constants is made only when the gap is decisive.
    if (next.delta < INDISTINCT)
        return "The data cannot tell " + best.law + " (" + best.program + ") from " + next.law +
               " (" + next.program + "): their AICc differ by " + delta + ", less than 2.";
    // A law whose constants the data bound on one side only is not decisive evidence of the
    // effect those constants stand for, whatever its AICc.
    std::string bounded;
    for (std::size_t j = 0; j < best.estimates.size(); ++j)
        if (best.estimates[j] != "value")
            bounded += (bounded.empty() ? "" : ", ") + best.names[j];
    if (next.delta > DECISIVE && !bounded.empty())
        return "The data support " + best.law + " (" + best.program + ") over " + next.law +
               ", by " + delta + " in AICc, but not decisively: the data give no value of its " +
               bounded + ", only a bound or none; its Akaike weight is " + weight + ".";
    if (next.delta > DECISIVE)
        return "The data decisively support " + best.law + " (" + best.program +
               "): the next law, " + next.law + ", is " + delta +
               " higher in AICc (over 10), and the best law's Akaike weight is " + weight + ".";
    return "The data support " + best.law + " (" + best.program + ") over " + next.law + ", by " +
           delta +
           " in AICc (between 2 and 10: substantial, not decisive); its Akaike "
           "weight is " +
           weight + ".";
}
