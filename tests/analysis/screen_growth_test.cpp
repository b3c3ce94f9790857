// A screen's work grows in proportion to its wells: 10,000 and 20,000 curves, each its own
// group (--by well), cut into their parts and handed on with a fit that only counts what it is
// given (the fits themselves cost the same per well whatever the screen's size; bench/
// screen_speed.sh measures them). Every curve must reach exactly one group, once, and the work
// counted at 20,000 must be twice that at 10,000, group for group.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/group_screen.h"
#include "experiment/curves_model.h"
#include "model/law.h"
#include "tests/support/michaelis_menten.h"

namespace {

constexpr int POINTS = 12;

AnalysisInput screen_of(int wells) {
    AnalysisInput in;
    in.program = "velkor";
    in.law = *law_with_id("michaelis_menten_law");
    in.ranges.constant_min = {1.0, 0.1};
    in.ranges.constant_max = {100.0, 10.0};
    in.choices.by = EACH_WELL;
    for (int w = 0; w < wells; ++w) {
        MeasuredCurve c;
        c.file = "w" + std::to_string(w) + ".txt";
        c.s0 = 50.0;
        for (int i = 0; i < POINTS; ++i) {
            c.time.push_back(5.0 * i);
            c.value.push_back(50.0 - 2.0 * i);
            c.compared.push_back(i > 0);
        }
        in.curves.push_back(std::move(c));
    }
    return in;
}

struct Work {
    long long groups, curves, points, model_curves;
    std::set<int> indices;
    std::set<std::string> names;
};

Work screen_work(int wells) {
    const ScreenInput screen = screen_input(screen_of(wells));
    ScreenCounts counts;
    std::atomic<long long> model_curves{0};
    ScreenContext context{2, &counts, [&](const Model& part, const std::vector<double>&) {
                              model_curves += static_cast<long long>(part.curves.size());
                              return ModelFit{};
                          }};
    Work w{0, 0, 0, 0, {}, {}};
    fit_screen(screen, context, [&](const ScreenGroup& g) {
        w.indices.insert(g.index);
        w.names.insert(g.name);
        EXPECT_EQ(g.curves.size(), 1u) << g.name;
    });
    w.groups = counts.groups;
    w.curves = counts.curves;
    w.points = counts.points;
    w.model_curves = model_curves;
    return w;
}

TEST(ScreenGrowth, EveryWellOnceAndWorkInProportion) {
    const Work small = screen_work(10000), large = screen_work(20000);
    for (const auto& [wells, w] : {std::pair<int, const Work&>{10000, small}, {20000, large}}) {
        SCOPED_TRACE(wells);
        EXPECT_EQ(w.groups, wells);
        EXPECT_EQ(static_cast<int>(w.indices.size()), wells);
        EXPECT_EQ(static_cast<int>(w.names.size()), wells);
        EXPECT_EQ(w.curves, wells);
        EXPECT_EQ(w.model_curves, wells);
        EXPECT_EQ(w.points, static_cast<long long>(wells) * (POINTS - 1));
    }
    EXPECT_EQ(large.points, 2 * small.points);
}

// The groups' parts are cut from each group's own list of curves: a model of 20,000 groups
// lists each curve once.
TEST(ScreenGrowth, EachGroupListsItsOwnCurves) {
    const ScreenInput screen = screen_input(screen_of(20000));
    ASSERT_EQ(screen.model.group_curves.size(), 20000u);
    for (std::size_t g = 0; g < screen.model.group_curves.size(); ++g) {
        ASSERT_EQ(screen.model.group_curves[g].size(), 1u);
        EXPECT_EQ(screen.model.curves[screen.model.group_curves[g][0]].group, static_cast<int>(g));
    }
}

// Numbers of a fixed generator, the same with every standard library.
class Draws {
  public:
    explicit Draws(std::uint64_t seed) : engine_(seed) {}
    double uniform() { return (static_cast<double>(engine_() >> 11) + 0.5) * 0x1p-53; }
    double normal() {  // Box and Muller
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        return r * std::cos(6.283185307179586 * uniform());
    }

  private:
    std::mt19937_64 engine_;
};

// Wells of 40 reads every 15 s, Km log-uniform in 5 .. 2,000 uM against S0 in 50 .. 400 uM (so
// that some curves run off to a limit, Km bounded on one side only), 60 to 95 % of S0 used,
// noise of sd 1 uM.
AnalysisInput simulated_screen(int wells) {
    AnalysisInput in = screen_of(0);
    Draws draws(20261213);
    const auto log_uniform = [&draws](double low, double high) {
        return low * std::pow(high / low, draws.uniform());
    };
    for (int w = 0; w < wells; ++w) {
        const double km = log_uniform(5.0, 2000.0), s0 = log_uniform(50.0, 400.0);
        const double s_end = s0 * (1.0 - (0.6 + 0.35 * draws.uniform()));
        const double vmax = (s0 - s_end + km * std::log(s0 / s_end)) / 600.0;
        MeasuredCurve c;
        c.file = "w" + std::to_string(w) + ".txt";
        c.s0 = s0;
        for (int i = 0; i <= 40; ++i) {
            const double t = 15.0 * i;
            c.time.push_back(t);
            c.value.push_back(
                i == 0 ? s0 : testing_support::substrate_at(s0, km, vmax, t) + draws.normal());
            c.compared.push_back(i > 0);
        }
        in.curves.push_back(std::move(c));
    }
    return in;
}

// The screen's few starts reach the optimum that every start of the search reaches, and give
// each constant the same form (value, bound, not determined), well by well.
TEST(ScreenSearch, FewStartsReachTheOptimumOfAll) {
    const ScreenInput screen = screen_input(simulated_screen(80));
    std::vector<ScreenGroup> lean(80), full(80);
    ScreenContext context{2, nullptr, {}, {SCREEN_FITTED_STARTS, SCREEN_INTERVAL_BITS}};
    fit_screen(screen, context, [&](const ScreenGroup& g) { lean[g.index] = g; });
    context.effort = {};
    fit_screen(screen, context, [&](const ScreenGroup& g) { full[g.index] = g; });
    int bounds = 0;
    for (int g = 0; g < 80; ++g) {
        SCOPED_TRACE(full[g].name);
        ASSERT_TRUE(lean[g].made && full[g].made);
        EXPECT_EQ(full[g].starts_run, 12);
        EXPECT_EQ(lean[g].starts_run, SCREEN_FITTED_STARTS);
        EXPECT_LE(lean[g].sum_of_squares, full[g].sum_of_squares * (1.0 + 1e-6));
        ASSERT_EQ(lean[g].constants.size(), full[g].constants.size());
        for (std::size_t k = 0; k < full[g].constants.size(); ++k) {
            EXPECT_EQ(lean[g].constants[k].result.estimate, full[g].constants[k].result.estimate)
                << full[g].constants[k].name;
            bounds += full[g].constants[k].result.estimate != Estimate::VALUE;
        }
    }
    EXPECT_GT(bounds, 0) << "no well ran off to a limit: the case is not tested";
}

}  // namespace
