// The triage on designs whose verdict is clear, each a curve made from Michaelis-Menten's
// closed form with a fixed noise; the design's verdict on answers whose bounds say what to
// measure next.
#include "initial_rates/curve_triage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/michaelis_menten.h"

namespace {

// A fixed pattern of noise in units of its standard deviation: the same curve every run.
double wobble(int i) {
    const double pattern[] = {0.9, -1.3, 0.4, 1.7, -0.6, -1.1, 0.2, 1.2, -0.3, -1.6, 0.8, -0.2};
    return pattern[i % 12];
}

struct Design {
    const char* name;
    double s0, km, conversion;  // of S0 used over the reads (0: no enzyme)
    int reads;
    double noise;
    double ceiling;  // the signal's (product read as 1 per concentration); 0: none
    Verdict expected;
};

TriageCurve curve_of(const Design& d) {
    TriageCurve c;
    c.s0 = d.s0;
    const double vmax = 1.0, s_end = d.s0 * (1.0 - d.conversion);
    const double end =
        d.conversion > 0.0 ? (d.km * std::log(d.s0 / s_end) + d.s0 - s_end) / vmax : 10.0;
    for (int i = 0; i < d.reads; ++i) {
        const double t = end * i / (d.reads - 1);
        const double s =
            d.conversion > 0.0 ? testing_support::substrate_at(d.s0, d.km, vmax, t) : d.s0;
        double product = d.s0 - s + d.noise * wobble(i);
        if (d.ceiling > 0.0) product = std::fmin(product, d.ceiling);
        c.time.push_back(t);
        c.value.push_back(d.s0 - product);
        c.signal.push_back(product);
    }
    return c;
}

TEST(CurveTriage, ClearDesignsGetTheirVerdict) {
    const Design designs[] = {
        {"zero order", 200.0, 1.0, 0.4, 30, 0.2, 0.0, Verdict::INITIAL_RATE_ONLY},
        {"initial rate only", 1.0, 1.0, 0.05, 12, 0.0005, 0.0, Verdict::INITIAL_RATE_ONLY},
        {"informative", 1.0, 1.0, 0.9, 40, 0.003, 0.0, Verdict::INFORMATIVE},
        {"inactive", 1.0, 1.0, 0.0, 20, 0.003, 0.0, Verdict::NO_ACTIVITY},
        {"saturated", 2.0, 1.0, 0.9, 30, 0.003, 1.2, Verdict::SATURATED},
        {"two reads", 1.0, 1.0, 0.05, 2, 0.0, 0.0, Verdict::INITIAL_RATE_ONLY},
    };
    for (const Design& d : designs) {
        const CurveTriage t = triage_curve(curve_of(d), TriageContext{d.noise, NAN});
        EXPECT_EQ(verdict_key(t.verdict), std::string(verdict_key(d.expected)))
            << d.name << ": " << t.reason;
    }
}

// A lag: the substrate falls ever faster, which Michaelis-Menten never makes; with 3 points or
// fewer no shape is judged at all.
TEST(CurveTriage, ALagIsNotTheLawsShapeButNeverOnThreePoints) {
    TriageCurve lag;
    lag.s0 = 1.0;
    for (int i = 0; i < 12; ++i) {
        lag.time.push_back(i);
        lag.value.push_back(1.0 - 0.004 * i * i + 0.001 * wobble(i));
    }
    EXPECT_EQ(triage_curve(lag, TriageContext{0.001, NAN}).verdict, Verdict::NOT_THE_LAWS_SHAPE);
    lag.time.resize(3);
    lag.value.resize(3);
    EXPECT_NE(triage_curve(lag, TriageContext{0.001, NAN}).verdict, Verdict::NOT_THE_LAWS_SHAPE);
    TriageCurve rising = curve_of({"", 1.0, 1.0, 0.0, 10, 0.001, 0.0, Verdict::NO_ACTIVITY});
    for (std::size_t i = 0; i < rising.value.size(); ++i)
        rising.value[i] += 0.01 * i;
    EXPECT_EQ(triage_curve(rising, TriageContext{0.001, NAN}).verdict, Verdict::NOT_THE_LAWS_SHAPE);
}

// The reads at a ceiling are those in runs of 3 or more equal to it.
TEST(CurveTriage, CeilingReadsAreRunsAtTheLevel) {
    const std::vector<bool> at = at_ceiling({0.1, 1.5, 1.5, 0.9, 1.5, 1.5, 1.5, 1.5}, 1.5);
    EXPECT_EQ(at, std::vector<bool>({false, false, false, false, true, true, true, true}));
}

// Each count of the triage at its limit and one short: CEILING_RUN equal reads at the highest
// signal, and SHAPE_POINTS points of a rising substrate.
TEST(CurveTriage, EachCountAtItsLimitAndOneShort) {
    struct Run {
        const char* why;
        std::vector<double> signal;
        std::vector<bool> at;
    };
    const std::vector<Run> runs = {
        {"three at the start", {1.5, 1.5, 1.5, 0.9}, {true, true, true, false}},
        {"two at the start", {1.5, 1.5, 0.9, 0.8}, {false, false, false, false}},
        {"three at the end", {0.2, 1.5, 1.5, 1.5}, {false, true, true, true}},
        {"two at the end", {0.2, 0.3, 1.5, 1.5}, {false, false, false, false}},
    };
    for (const Run& r : runs)
        EXPECT_EQ(at_ceiling(r.signal, 1.5), r.at) << r.why;

    // A course rising to a plateau of `run` reads at the plate's highest signal.
    const auto plateau = [](int run) {
        TriageCurve c;
        c.s0 = 2.0;
        for (int i = 0; i < 12; ++i) {
            c.time.push_back(i);
            c.signal.push_back(i < 12 - run ? 0.1 * i : 1.5);
            c.value.push_back(c.s0 - c.signal.back());
        }
        return c;
    };
    EXPECT_EQ(triage_curve(plateau(CEILING_RUN), TriageContext{0.001, 1.5}).verdict,
              Verdict::SATURATED);
    EXPECT_NE(triage_curve(plateau(CEILING_RUN - 1), TriageContext{0.001, 1.5}).verdict,
              Verdict::SATURATED);
    // Flat from end to end at its own highest read: no ceiling it shows; at the plate's, one.
    TriageCurve flat = plateau(12);
    EXPECT_NE(triage_curve(flat, TriageContext{0.001, NAN}).verdict, Verdict::SATURATED);
    EXPECT_EQ(triage_curve(flat, TriageContext{0.001, 1.5}).verdict, Verdict::SATURATED);

    for (const int n : {SHAPE_POINTS, SHAPE_POINTS - 1}) {
        TriageCurve rising;
        rising.s0 = 1.0;
        for (int i = 0; i < n; ++i) {
            rising.time.push_back(i);
            rising.value.push_back(1.0 + 0.05 * i + 0.001 * wobble(i));
        }
        const CurveTriage t = triage_curve(rising, TriageContext{0.001, NAN});
        EXPECT_LT(t.activity_t, -ACTIVITY_T) << n;
        EXPECT_EQ(t.verdict == Verdict::NOT_THE_LAWS_SHAPE, n >= SHAPE_POINTS) << n << t.reason;
    }
}

ConstantResult bound(Estimate e, double low, double high) {
    ConstantResult c;
    c.estimate = e;
    c.value = NAN;
    c.standard_error = NAN;
    c.low = low;
    c.high = high;
    return c;
}

// Km > 50 with S0 up to 10: the rates rise in proportion to S0, so the advice is S0 up to 5
// times the bound; Km < 0.1 with S0 from 1: S0 down to a fifth of the bound.
TEST(CurveTriage, TheDesignsVerdictSaysWhatToMeasureNext) {
    const ConstantResult value = bound(Estimate::VALUE, 1.0, 2.0);
    GroupAnswer above{"", bound(Estimate::ABOVE, 50.0, NAN), value, value, true, 1.0, 10.0};
    DesignVerdict d = design_verdict({}, {above}, "uM");
    ASSERT_FALSE(d.next.empty());
    EXPECT_NE(d.next.front().find("add S0 up to 250 uM"), std::string::npos) << d.next.front();
    EXPECT_EQ(d.constants.front().second, "bounded from below only");
    GroupAnswer below{"", bound(Estimate::BELOW, NAN, 0.1), value, value, true, 1.0, 10.0};
    d = design_verdict({}, {below}, "uM");
    EXPECT_NE(d.next.front().find("add S0 down to 0.02 uM"), std::string::npos) << d.next.front();
}

}  // namespace
