// The command line's choice of points: the texts it accepts and refuses, and which points each
// choice leaves out of which curve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/rate_curves.h"
#include "experiment/experiment_description.h"
#include "formats/dataset.h"

namespace {

TEST(PointChoices, TextsAreReadOrRefusedWithTheOptionNamed) {
    TimeWindow w{};
    std::string error;
    EXPECT_TRUE(parse_window(" 1.5, 30", w, error));
    EXPECT_EQ(w.from, 1.5);
    EXPECT_EQ(w.to, 30.0);
    for (const char* bad : {"30,1.5", "1", "1,", ",2", "1,2,3", "nan,2", "1,1e999", "a,b"}) {
        error.clear();
        EXPECT_FALSE(parse_window(bad, w, error)) << bad;
        EXPECT_EQ(error.rfind("option --window", 0), 0u) << error;
    }
    int first = 0;
    EXPECT_TRUE(parse_first("6", first, error));
    EXPECT_EQ(first, 6);
    for (const char* bad : {"1", "-3", "2.5", "", "99999999999"})
        EXPECT_FALSE(parse_first(bad, first, error)) << bad;
    std::vector<CurveExclusion> e;
    EXPECT_TRUE(parse_exclusions("A1:3,5-7; b:c.txt:0", e, error));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].curve, "A1");
    EXPECT_TRUE(e[0].holds(6));
    EXPECT_FALSE(e[0].holds(4));
    EXPECT_EQ(e[1].curve, "b:c.txt");  // the last ':' ends the curve's name
    for (const char* bad : {"A1", ":3", "A1:", "A1:7-5", "A1:x", "A1:3;;B2:1", "A1:-1"}) {
        e.clear();
        EXPECT_FALSE(parse_exclusions(bad, e, error)) << bad;
    }
}

RateCurve curve(const std::string& file, std::vector<double> time) {
    RateCurve c;
    c.file = file;
    c.name = file;
    c.s0 = 1.0;
    c.time = time;
    for (double t : time) {
        c.value.push_back(1.0 - 0.01 * t);
        c.signal.push_back(0.01 * t);
        c.left_out.push_back("");
    }
    return c;
}

std::vector<int> used(const RateCurve& c) {
    std::vector<int> points;
    for (std::size_t i = 0; i < c.left_out.size(); ++i)
        if (c.left_out[i].empty()) points.push_back(static_cast<int>(i));
    return points;
}

TEST(PointChoices, EachChoiceLeavesOutItsPoints) {
    std::vector<RateCurve> curves = {curve("A1.txt", {0, 1, 2, 3, 4, 5, 6}),
                                     curve("B1.txt", {0, 2, 4, 6, 8})};
    PointChoices choices;
    choices.exclusions = {{"A1", {{1, 1}}}};  // the file without .txt
    choices.max_signal = 0.06;                // reads of 6 and more
    choices.first = 3;
    choose_points(curves, choices);
    EXPECT_EQ(used(curves[0]), std::vector<int>({0, 2, 3}));
    EXPECT_EQ(used(curves[1]), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(curves[0].left_out[6].rfind("at or above", 0), 0u);  // the ceiling says so
    // The first N in time, whatever the order of the reads (two at one time in file order).
    curves = {curve("A1.txt", {0, 4, 2, 6, 1, 1, 3})};
    choose_points(curves, {std::nullopt, 3, {}, std::nullopt});
    EXPECT_EQ(used(curves[0]), std::vector<int>({0, 4, 5}));
    curves = {curve("A1.txt", {0, 1, 2, 3, 4})};
    choose_points(curves, {TimeWindow{1.0, 3.0}, std::nullopt, {}, std::nullopt});
    EXPECT_EQ(used(curves[0]), std::vector<int>({1, 2, 3}));
    EXPECT_THROW(
        choose_points(curves, {std::nullopt, std::nullopt, {{"C9", {{0, 0}}}}, std::nullopt}),
        formats::InputError);
    EXPECT_THROW(
        choose_points(curves, {std::nullopt, std::nullopt, {{"A1.txt", {{2, 5}}}}, std::nullopt}),
        formats::InputError);
}

// What the detector read, recovered from a product's curve file (S0 - P in uM) whose source
// was read in mM through a quadratic calibration: blank + b P + q P^2 with P in mM, so that
// --max-signal compares the detector's own numbers.
TEST(PointChoices, TheSignalIsTheDetectorsInTheSourcesUnit) {
    ExperimentDescription d;
    d.concentration = *formats::concentration_unit("uM");
    CurveRecord r;
    r.file = "A1.txt";
    r.source_concentration = *formats::concentration_unit("mM");
    r.measured = formats::Measured::PRODUCT;
    r.signal = SignalRecord{18.0, 0.05, -30.0, std::nullopt};  // per mM
    d.curves.push_back(r);
    d.index_curves();
    MeasuredCurve m;
    m.file = "A1.txt";
    m.s0 = 100.0;
    m.time = {0.0, 1.0, 2.0};
    m.value = {100.0, 80.0, 40.0};  // P = 0, 20 and 60 uM
    m.compared = {true, true, true};
    const std::vector<RateCurve> c = rate_curves({m}, &d, "");
    const double p[] = {0.0, 0.02, 0.06};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c[0].signal[i], 0.05 + 18.0 * p[i] - 30.0 * p[i] * p[i], 1e-12) << i;
    PointChoices ceiling;
    ceiling.max_signal = 1.0;  // 0.05 + 1.08 - 0.108 = 1.022 at P = 60 uM
    std::vector<RateCurve> chosen = c;
    choose_points(chosen, ceiling);
    EXPECT_EQ(used(chosen[0]), (std::vector<int>{0, 1}));
}

}  // namespace
