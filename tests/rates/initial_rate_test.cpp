// The three initial-rate methods on exact Michaelis-Menten curves (the closed form by Lambert's
// W of tests/support/michaelis_menten.h), against the law's own rates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "initial_rates/line_rate.h"
#include "initial_rates/log_rate.h"
#include "initial_rates/spline_rate.h"
#include "tests/support/michaelis_menten.h"

namespace {

using testing_support::substrate_at;

struct Curve {
    std::vector<double> t, y;
};

// `reads` equally spaced reads from time 0 until `conversion` of S0 is used.
Curve exact_curve(double s0, double km, double vmax, double conversion, int reads) {
    const double s_end = s0 * (1.0 - conversion);
    const double end = (km * std::log(s0 / s_end) + s0 - s_end) / vmax;
    Curve c;
    for (int i = 0; i < reads; ++i) {
        c.t.push_back(end * i / (reads - 1));
        c.y.push_back(substrate_at(s0, km, vmax, c.t.back()));
    }
    return c;
}

double law_rate(double s, double km, double vmax) {
    return vmax * s / (km + s);
}

struct Case {
    double s0, km, conversion;
    int reads;
    double line_tolerance, log_tolerance, spline_tolerance;  // relative
};

// The line's slope is the rate at its own time t*, where the substrate has fallen to
// S0 - consumed: both against the closed form. The logarithmic form's v0 and the spline's
// steepest slope are the rate at S0; the log form's error grows with the square of the
// conversion.
TEST(InitialRates, ExactCurvesGiveTheLawsRates) {
    const double vmax = 1.0;
    const Case cases[] = {
        {1.0, 1.0, 0.1, 21, 1e-4, 5e-4, 1e-6},   // S0 = Km
        {0.1, 1.0, 0.1, 21, 1e-4, 5e-4, 1e-6},   // first order
        {10.0, 1.0, 0.1, 21, 1e-4, 1e-4, 5e-4},  // near zero order
        {1.0, 1.0, 0.5, 41, 1e-3, 3e-3, 1e-6},   // half used
        {2.0, 0.5, 0.05, 12, 1e-4, 5e-4, 1e-4},  // few reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("S0 " + std::to_string(c.s0) + ", conversion " + std::to_string(c.conversion));
        const Curve curve = exact_curve(c.s0, c.km, vmax, c.conversion, c.reads);
        const double v0 = law_rate(c.s0, c.km, vmax);

        const InitialRate line = line_rate(curve.t, curve.y, true);
        ASSERT_TRUE(line.made);
        const double s_at = substrate_at(c.s0, c.km, vmax, line.time);
        EXPECT_NEAR(line.v0 / law_rate(s_at, c.km, vmax), 1.0, c.line_tolerance);
        EXPECT_NEAR((c.s0 - line.consumed) / s_at, 1.0, c.line_tolerance);

        const InitialRate log = log_rate(curve.t, curve.y, c.s0, true);
        ASSERT_TRUE(log.made);
        EXPECT_NEAR(log.v0 / v0, 1.0, c.log_tolerance);
        EXPECT_EQ(log.consumed, 0.0);

        const InitialRate spline = spline_rate(curve.t, curve.y);
        ASSERT_TRUE(spline.made);
        EXPECT_NEAR(spline.v0 / v0, 1.0, c.spline_tolerance);
        EXPECT_EQ(spline.time, 0.0);  // an MM curve only slows down
    }
}

// Km = 0: the curve is the straight line S0 - Vmax t, which every method follows exactly, and
// the automatic window takes every point of.
TEST(InitialRates, AStraightLineIsFollowedToItsEnd) {
    std::vector<double> t, y;
    for (int i = 0; i < 15; ++i) {
        t.push_back(0.7 * i * i / 14.0);  // uneven reads
        y.push_back(3.0 - 0.25 * t.back());
    }
    const InitialRate line = line_rate(t, y, true);
    EXPECT_EQ(line.points, 15);
    EXPECT_NEAR(line.v0, 0.25, 1e-12);
    EXPECT_NEAR(log_rate(t, y, 3.0, true).v0, 0.25, 1e-9);
    EXPECT_NEAR(spline_rate(t, y).v0, 0.25, 1e-9);
}

// A line's least-squares slope through a parabola a + b t + c t^2 is the parabola's slope at
// t* = mean + sum (t - mean)^3 / (2 sum (t - mean)^2), whatever the times.
TEST(InitialRates, TheLinesTimeIsWhereTheParabolaHasItsSlope) {
    const double a = 5.0, b = -0.3, c = 0.004;
    std::vector<double> t = {0.0, 0.5, 0.9, 2.0, 3.1, 3.3, 6.0}, y;
    for (double time : t)
        y.push_back(a + b * time + c * time * time);
    const InitialRate line = line_rate(t, y, false);
    EXPECT_NEAR(-line.v0, b + 2.0 * c * line.time, 1e-12);
    double mean = 0.0, second = 0.0, third = 0.0;
    for (double time : t)
        mean += time / t.size();
    for (double time : t) {
        second += (time - mean) * (time - mean);
        third += std::pow(time - mean, 3);
    }
    EXPECT_NEAR(line.time, mean + third / (2.0 * second), 1e-12);
}

// The automatic window stops where the curve bends: a straight stretch, then a sharp fall.
TEST(InitialRates, TheAutomaticWindowStopsAtABend) {
    std::vector<double> t, y;
    const double noise[] = {0.002, -0.001, 0.0015, -0.002, 0.001, -0.0005, 0.0012, -0.0018};
    for (int i = 0; i < 24; ++i) {
        t.push_back(i);
        const double bend = i > 11 ? 0.05 * (i - 11) * (i - 11) : 0.0;
        y.push_back(10.0 - 0.2 * i - bend + noise[i % 8]);
    }
    const InitialRate line = line_rate(t, y, true);
    EXPECT_GE(line.points, 11);
    EXPECT_LE(line.points, 14);
    EXPECT_NEAR(line.v0, 0.2, 0.01);
}

}  // namespace
