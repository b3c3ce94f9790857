// The third constant's default range from the curves, and a range as the command line gives
// it: values worked out here by hand.
#include "analysis/third_constant.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

MeasuredCurve curve(double s0, std::vector<double> time) {
    MeasuredCurve c;
    c.s0 = s0;
    c.value.assign(time.size(), s0);
    c.compared.assign(time.size(), true);
    c.time = std::move(time);
    return c;
}

// A curve's span runs from point 0 to its last point; a curve of one point has none. The
// divisor's range runs over the initial concentrations, the decay rate's from 0 to 2 / T.
TEST(ThirdConstant, RangesFromTheCurvesSpansAndConcentrations) {
    const std::vector<CurveExtent> extents = curve_extents(
        {curve(0.5, {0, 1, 2, 8}), curve(4.0, {0, 3}), curve(9.0, {0}), curve(2.0, {1, 2, 5})});
    ASSERT_EQ(extents.size(), 3u);
    EXPECT_EQ(extents[0].initial_concentration, 0.5);
    EXPECT_EQ(extents[0].span, 8.0);
    EXPECT_EQ(extents[1].span, 3.0);
    EXPECT_EQ(extents[2].initial_concentration, 2.0);
    EXPECT_EQ(extents[2].span, 4.0);

    Range r{};
    ASSERT_TRUE(derived_range(ConstantRole::DIVISOR, extents, r));
    EXPECT_EQ(r.low, 0.5);
    EXPECT_EQ(r.high, 4.0);
    ASSERT_TRUE(derived_range(ConstantRole::DECAY_RATE, extents, r));
    EXPECT_EQ(r.low, 0.0);
    EXPECT_EQ(r.high, 2.0 / 8.0);
    EXPECT_FALSE(derived_range(ConstantRole::AFFINITY, extents, r));
    EXPECT_FALSE(derived_range(ConstantRole::DIVISOR, {}, r));

    // One concentration: halved and doubled.
    ASSERT_TRUE(derived_range(ConstantRole::DIVISOR, {{3.0, 1.0}, {3.0, 2.0}}, r));
    EXPECT_EQ(r.low, 1.5);
    EXPECT_EQ(r.high, 6.0);
    EXPECT_FALSE(derived_range(ConstantRole::DECAY_RATE, {{3.0, 0.0}}, r));
}

TEST(ThirdConstant, ARangeIsTwoFiniteNumbersInOrder) {
    Range r{};
    ASSERT_TRUE(parse_range("0.5,2e3", r));
    EXPECT_EQ(r.low, 0.5);
    EXPECT_EQ(r.high, 2000.0);
    for (const char* bad : {"2,1", "1,1", "1", "1,", ",2", "1,2x", "a,2", "-1e308,1e308x",
                            "1.7e308,1.79e308", "0,inf", "nan,1"})
        EXPECT_FALSE(parse_range(bad, r)) << bad;
}

}  // namespace
