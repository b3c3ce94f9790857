// The comparison's ranking, verdict and doubts, on fits made up here: AICc and the Akaike
// weights worked out by hand from their formulas.
#include "analysis/comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/ranking.h"

namespace {

LawFit fit(const std::string& program, double rss, int k, std::vector<std::string> estimates) {
    LawFit f;
    f.program = program;
    f.law = program + "'s law";
    f.sum_of_squares = rss;
    f.n = 30;
    f.k = k;
    f.residual_test_p = 0.5;
    for (std::size_t j = 0; j < estimates.size(); ++j) {
        f.names.push_back("K" + std::to_string(j));
        f.values.push_back(1.0);
        f.standard_errors.push_back(0.1);
        f.low.push_back(0.8);
        f.high.push_back(1.2);
    }
    f.estimates = std::move(estimates);
    return f;
}

// AICc = n ln(RSS / n) + 2k + 2k(k + 1) / (n - k - 1); weights exp(-delta / 2), normalised.
TEST(Ranking, AiccDeltasAndWeightsAreTheirFormulas) {
    std::vector<LawFit> fits = {fit("a", 3.0, 2, {"value", "value"}),
                                fit("b", 1.0, 3, {"value", "value", "value"})};
    rank(fits);
    const double a = 30 * std::log(3.0 / 30) + 4 + 12.0 / 27;
    const double b = 30 * std::log(1.0 / 30) + 6 + 24.0 / 26;
    ASSERT_EQ(fits[0].program, "b");
    EXPECT_NEAR(fits[0].aicc, b, 1e-12);
    EXPECT_NEAR(fits[1].delta, a - b, 1e-12);
    EXPECT_NEAR(fits[0].weight, 1 / (1 + std::exp(-(a - b) / 2)), 1e-12);
    EXPECT_TRUE(std::isnan(aicc(1.0, 4, 3)));
}

// Far ahead in AICc, a law whose extra constant is only bounded is not decisive evidence; the
// same law with every constant a value is.
TEST(Ranking, ABoundedConstantIsNeverDecisive) {
    std::vector<LawFit> bounded = {fit("b", 0.1, 3, {"value", "value", "above"}),
                                   fit("a", 3.0, 2, {"value", "value"})};
    rank(bounded);
    const std::string said = verdict(bounded);
    EXPECT_NE(said.find("but not decisively: the data give no value of its K2, only a bound"),
              std::string::npos)
        << said;
    bounded[0].estimates[2] = "value";
    EXPECT_NE(verdict(bounded).find("The data decisively support"), std::string::npos);
}

// The best law's residuals: below p = 0.05 they are said to run in stretches.
TEST(Comparison, TheBestLawsRunsAreJudgedAtFivePercent) {
    for (double p : {0.049, 0.051}) {
        Comparison c;
        c.ranked = {fit("a", 1.0, 2, {"value", "value"})};
        c.ranked[0].residual_test_p = p;
        warn_about_best(c);
        EXPECT_EQ(c.warnings.size(), p < 0.05 ? 1u : 0u) << p;
    }
}

}  // namespace

// A loss of activity whose rate's interval lies below 0 (a rising activity) is not supported,
// however far ahead in AICc: the verdict says why and is given among the other laws, ranked
// afresh; with the interval reaching 0 it stands.
TEST(Ranking, ARisingActivityIsNoLossOfActivity) {
    std::vector<LawFit> fits = {fit("ei", 0.1, 3, {"value", "value", "value"}),
                                fit("a", 3.0, 2, {"value", "value"}),
                                fit("b", 3.3, 2, {"value", "value"})};
    fits[0].roles = {ConstantRole::AFFINITY, ConstantRole::MAXIMAL_RATE, ConstantRole::DECAY_RATE};
    fits[0].values[2] = -0.001;
    fits[0].low[2] = -0.0018;
    fits[0].high[2] = -0.0002;
    rank(fits);
    const std::string said = verdict(fits);
    EXPECT_EQ(said.find("ei's law (ei) fits best with K2 -0.001 (95 %: -0.0018 .. -0.0002), below "
                        "0: an activity that rises"),
              0u)
        << said;
    // a against b alone: delta = 30 ln(3.3 / 3.0) = 2.86, between 2 and 10.
    EXPECT_NE(said.find("Among the other laws: The data support a's law (a) over b's law, by 2.86"),
              std::string::npos)
        << said;
    Comparison c;
    c.ranked = fits;
    warn_about_best(c);
    ASSERT_FALSE(c.warnings.empty());
    EXPECT_EQ(c.warnings.front().kind, "rising_activity");

    fits[0].high[2] = 0.0004;
    EXPECT_EQ(verdict(fits).find("The data decisively support ei's law"), 0u) << verdict(fits);
}
