// The runs test of residual signs against Wald and Wolfowitz's moments worked out by hand, and
// short curves left out where the fits ask for it.
#include "statistics/residual_runs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CurveSigns curve(std::vector<double> residuals) {
    CurveSigns c;
    c.residuals = std::move(residuals);
    for (std::size_t i = 0; i < c.residuals.size(); ++i)
        c.points.push_back(static_cast<int>(i) + 1);
    return c;
}

// ++-+ (3 runs, n+ = 3, n- = 1) and --++-- (3 runs, n+ = 2, n- = 4), pooled:
//   E = (1 + 2*3*1/4) + (1 + 2*2*4/6) = 2.5 + 11/3,
//   Var = 2*3*1*(6 - 4)/(16*3) + 2*2*4*(16 - 6)/(36*5) = 0.25 + 8/9.
TEST(ResidualRuns, PooledMomentsAreWaldAndWolfowitzs) {
    const ResidualRuns r = residual_runs(
        {curve({0.1, 0.2, -0.1, 0.3}), curve({-1, -2, 0.5, 0.5, -0.2, -0.1})});
    ASSERT_TRUE(r.made);
    EXPECT_EQ(r.runs, 6);
    EXPECT_EQ(r.positive, 5);
    EXPECT_EQ(r.negative, 5);
    EXPECT_NEAR(r.expected, 2.5 + 11.0 / 3.0, 1e-12);
    EXPECT_NEAR(r.variance, 0.25 + 8.0 / 9.0, 1e-12);
    EXPECT_NEAR(r.z, (6 - 2.5 - 11.0 / 3.0) / std::sqrt(0.25 + 8.0 / 9.0), 1e-12);
    ASSERT_EQ(r.longest.size(), 2u);
    EXPECT_EQ(r.longest[0].length, 2);
}

// Curves of three residuals or fewer, each of one sign, are what a fit through few points
// leaves: left out, they raise neither a pattern nor a one-sign finding; a fourth point brings
// its curve in.
TEST(ResidualRuns, CurvesOfThreePointsOrFewerTakeNoPart) {
    const std::vector<CurveSigns> short_curves = {curve({0.1, 0.2, 0.3}), curve({-0.1, -0.2}),
                                                  curve({0.4})};
    const ResidualRuns every = residual_runs(short_curves);
    EXPECT_EQ(every.positive + every.negative, 6);
    EXPECT_FALSE(every.made);  // every curve of one sign: the one-sign finding
    const ResidualRuns fewest = residual_runs(short_curves, FEWEST_POINTS_FOR_RUNS);
    EXPECT_EQ(fewest.positive + fewest.negative, 0);
    EXPECT_TRUE(fewest.longest.empty());
    std::vector<CurveSigns> with_four = short_curves;
    with_four.push_back(curve({0.1, -0.1, -0.2, 0.3}));
    const ResidualRuns four = residual_runs(with_four, FEWEST_POINTS_FOR_RUNS);
    EXPECT_EQ(four.positive + four.negative, 4);
    EXPECT_EQ(four.runs, 3);
}

}  // namespace
