// The secondary fit of rates against the substrate: exact rates give the law's constants, the
// limits of the data give one-sided bounds, a profile's ends lie on its level, and simulated
// initial-rate plates with known truth are covered by the 95 % intervals.
#include "initial_rates/secondary_fit.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/rates_analysis.h"
#include "initial_rates/line_rate.h"
#include "tests/support/michaelis_menten.h"

namespace {

const SecondaryLaw& law(int k) {
    return secondary_laws()[k];
}

std::vector<RatePoint> michaelis_menten_rates(double km, double vmax, const std::vector<double>& s,
                                              const std::vector<double>& wobble) {
    std::vector<RatePoint> points;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double v = vmax * s[i] / (km + s[i]) * (1.0 + wobble[i % wobble.size()]);
        points.push_back({s[i], 1.0, v, 1.0 / (0.02 * v * 0.02 * v)});
    }
    return points;
}

// Exact rates: every law that holds Michaelis-Menten finds it; substrate inhibition is bounded
// from below only in Ksi, Hill's n is 1.
TEST(SecondaryFit, ExactRatesGiveTheLawsConstants) {
    const std::vector<RatePoint> points =
        michaelis_menten_rates(2.0, 3.0, {0.4, 0.8, 1.6, 3.2, 6.4, 10.0}, {0.0});
    const SecondaryFit mm = fit_secondary(law(0), points, false);
    EXPECT_NEAR(mm.x[1], 2.0, 1e-8);
    EXPECT_NEAR(mm.x[0], 3.0, 1e-8);
    EXPECT_NEAR(mm.constants[2].value, 1.5, 1e-8);
    const SecondaryFit hill = fit_secondary(law(2), points, false);
    EXPECT_NEAR(hill.x[2], 1.0, 1e-6);
    EXPECT_NEAR(hill.x[1], 2.0, 1e-6);
}

// Rates in proportion to S (every S far below Km): Km is bounded from below only, kcat/Km is a
// value; rates all alike (every S far above Km): Km is bounded from above only, Vmax a value.
TEST(SecondaryFit, LimitsOfTheDataAreOneSidedBounds) {
    const std::vector<double> s = {0.5, 1.0, 2.0, 4.0, 8.0};
    const std::vector<double> wobble = {0.01, -0.02, 0.015, -0.01, 0.005};
    const SecondaryFit first_order =
        fit_secondary(law(0), michaelis_menten_rates(1e5, 1e5, s, wobble), false);
    EXPECT_EQ(first_order.constants[1].estimate, Estimate::ABOVE);
    EXPECT_GT(first_order.constants[1].low, 8.0);
    EXPECT_TRUE(std::isnan(first_order.constants[1].standard_error));
    EXPECT_EQ(first_order.constants[2].estimate, Estimate::VALUE);
    EXPECT_NEAR(first_order.constants[2].value, 1.0, 0.05);
    const SecondaryFit saturated =
        fit_secondary(law(0), michaelis_menten_rates(1e-4, 2.0, s, wobble), false);
    EXPECT_EQ(saturated.constants[1].estimate, Estimate::BELOW);
    EXPECT_LT(saturated.constants[1].high, 0.5);
    EXPECT_EQ(saturated.constants[0].estimate, Estimate::VALUE);
    EXPECT_NEAR(saturated.constants[0].value, 2.0, 0.05);
}

// Km's profile in closed form (Vmax projected out): at each end of its interval it meets the
// level RSS_min (1 + F(0.95; 1, n - 2) / (n - 2)).
TEST(SecondaryFit, KmsIntervalEndsLieOnTheLevel) {
    const std::vector<RatePoint> points = michaelis_menten_rates(
        2.0, 3.0, {0.4, 0.8, 1.6, 3.2, 6.4, 10.0}, {0.03, -0.05, 0.02, 0.04, -0.03, 0.01});
    const SecondaryFit mm = fit_secondary(law(0), points, false);
    ASSERT_EQ(mm.constants[1].estimate, Estimate::VALUE);
    auto profile = [&points](double km) {
        double a = 0.0, b = 0.0, vv = 0.0;
        for (const RatePoint& p : points) {
            const double g = p.s / (km + p.s);
            a += p.w * p.v * g;
            b += p.w * g * g;
            vv += p.w * p.v * p.v;
        }
        return vv - a * a / b;
    };
    const int n = static_cast<int>(points.size());
    const double f = boost::math::quantile(boost::math::fisher_f(1.0, n - 2.0), 0.95);
    const double level = profile(mm.x[1]) * (1.0 + f / (n - 2));
    EXPECT_NEAR(profile(mm.constants[1].low) / level, 1.0, 1e-7);
    EXPECT_NEAR(profile(mm.constants[1].high) / level, 1.0, 1e-7);
    EXPECT_NEAR(mm.rss / profile(mm.x[1]), 1.0, 1e-12);
}

class Draws {
  public:
    explicit Draws(std::uint64_t seed) : engine_(seed) {}
    double uniform() { return (static_cast<double>(engine_() >> 11) + 0.5) * 0x1p-53; }
    double normal() {
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        return r * std::cos(6.283185307179586 * uniform());
    }

  private:
    std::mt19937_64 engine_;
};

// Initial-rate plates with known truth: 8 S0 from 0.2 to 5 Km, [E] per well within 15 %,
// 12 reads until 10 % of the lowest S0 is used, noise a tenth of that fall. Each curve's
// line on its automatic window, its rate paired with the substrate at the window's centre,
// the rates weighted by the pooled noise: the 95 % intervals of Km and kcat cover the truth
// in about 95 % of plates (the bench's 200 plates through the program: bench/rates_coverage.py).
TEST(SecondaryFit, IntervalsCoverTheTruthOnInitialRatePlates) {
    Draws draws(2031);
    const int plates = 150, reads = 12;
    int km_covered = 0, kcat_covered = 0;
    for (int plate = 0; plate < plates; ++plate) {
        const double km = 0.5 * std::pow(4.0, draws.uniform()), kcat = 2.0, stock = 0.01;
        const double lowest = 0.2 * km,
                     end = 0.1 * lowest * (km + lowest) / (lowest * kcat * stock);
        const double noise = 0.1 * 0.1 * lowest;
        std::vector<InitialRate> rates;
        std::vector<double> enzyme, s0;
        double rss = 0.0, dof = 0.0;
        for (int c = 0; c < 8; ++c) {
            s0.push_back(lowest * std::pow(25.0, c / 7.0));
            enzyme.push_back(stock * (0.85 + 0.3 * draws.uniform()));
            std::vector<double> t, y;
            for (int i = 0; i < reads; ++i) {
                t.push_back(end * i / (reads - 1));
                y.push_back(testing_support::substrate_at(s0[c], km, kcat * enzyme[c], t.back()) +
                            noise * draws.normal());
            }
            rates.push_back(line_rate(t, y, true));
            rss += rates[c].sigma * rates[c].sigma * rates[c].dof;
            dof += rates[c].dof;
        }
        const double pooled = std::sqrt(rss / dof);
        std::vector<RatePoint> points;
        for (int c = 0; c < 8; ++c) {
            const double se = pooled * rates[c].design;
            points.push_back({s0[c] - rates[c].consumed, enzyme[c], rates[c].v0, 1.0 / (se * se)});
        }
        const SecondaryFit fit = fit_secondary(law(0), points, true);
        ASSERT_EQ(fit.constants[1].estimate, Estimate::VALUE);
        ASSERT_EQ(fit.constants[0].estimate, Estimate::VALUE);
        km_covered += fit.constants[1].low <= km && km <= fit.constants[1].high;
        kcat_covered += fit.constants[0].low <= kcat && kcat <= fit.constants[0].high;
    }
    // 150 plates: a binomial standard deviation of 1.8 %; a fault in the standard errors or a
    // bias of the rates moves these far beyond.
    EXPECT_GE(km_covered, 0.91 * plates);
    EXPECT_LE(km_covered, 0.99 * plates);
    EXPECT_GE(kcat_covered, 0.91 * plates);
    EXPECT_LE(kcat_covered, 0.99 * plates);
}

// AICc = n ln(RSS / n) + 2k + 2k(k + 1) / (n - k - 1), undefined without n > k + 1.
TEST(SecondaryFit, AiccIsItsFormula) {
    EXPECT_NEAR(aicc(2.0, 10, 2), 10 * std::log(0.2) + 4 + 12.0 / 7, 1e-12);
    EXPECT_TRUE(std::isnan(aicc(2.0, 4, 3)));
}

}  // namespace

namespace {

// A plate whose every curve differs in S0, [E] and the time it was read for, without noise:
// each curve's rates, by every method, are the law's at the substrate each was taken at, with
// that curve's own [E]; and the secondary fit of them gives kcat and Km back.
TEST(RatesAnalysis, EachCurvesOwnS0EnzymeAndWindow) {
    const double km = 1.0, kcat = 2.0;
    struct Own {
        double s0, enzyme;
    };
    const std::vector<Own> own = {{0.3, 0.5}, {0.8, 1.0}, {1.5, 0.25}, {3.0, 0.75}, {6.0, 1.5}};
    std::vector<RateCurve> curves;
    for (const Own& o : own) {
        RateCurve c;
        c.file = c.name = "c" + std::to_string(curves.size()) + ".txt";
        c.s0 = o.s0;
        c.enzyme = o.enzyme;
        // Read for as long as about 15 % of S0 takes: each curve's span its own.
        const double vmax = kcat * o.enzyme, v0 = vmax * o.s0 / (km + o.s0);
        const double span = 0.15 * o.s0 / v0;
        for (int i = 0; i < 25; ++i) {
            const double t = span * i / 24.0;
            c.time.push_back(t);
            c.value.push_back(testing_support::substrate_at(o.s0, km, vmax, t));
            c.signal.push_back(o.s0 - c.value.back());
            c.left_out.push_back("");
        }
        curves.push_back(c);
    }
    const RatesAnalysis a = analyse_rates(curves, RatesChoices{}, "uM");
    ASSERT_EQ(a.curves.size(), own.size());
    EXPECT_TRUE(a.kcat);
    for (std::size_t c = 0; c < own.size(); ++c) {
        for (int m = 0; m < RATE_METHODS; ++m) {
            const InitialRate& r = a.curves[c].rates[m];
            ASSERT_TRUE(r.made) << "curve " << c << ", " << method_name(RateMethod(m));
            const double s = a.curves[c].substrate[m];
            EXPECT_NEAR(s, own[c].s0 - r.consumed, 1e-12 * own[c].s0);
            const double v = kcat * own[c].enzyme * s / (km + s);
            EXPECT_NEAR(r.v0, v, 0.01 * v) << "curve " << c << ", " << method_name(RateMethod(m));
            EXPECT_LE(r.to, curves[c].time.back() * (1 + 1e-12)) << "curve " << c;
        }
        EXPECT_TRUE(a.curves[c].in_fit) << c << ": " << a.curves[c].not_in_fit;
    }
    ASSERT_EQ(a.groups.size(), 1u);
    const SecondaryFit* mm = nullptr;
    for (const SecondaryFit& f : a.groups[0].laws)
        if (std::string(f.law->id) == "michaelis_menten") mm = &f;
    ASSERT_NE(mm, nullptr);
    ASSERT_TRUE(mm->made);
    EXPECT_TRUE(mm->kcat);
    EXPECT_NEAR(mm->x[0], kcat, 0.01 * kcat);
    EXPECT_NEAR(mm->x[1], km, 0.02 * km);
}

}  // namespace
