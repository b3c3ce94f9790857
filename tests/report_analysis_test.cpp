// The report's statistics against the closed-form progress curve: the standard error, the
// profile interval, R², the refits at the range ends and the free fit, each recomputed here
// from the Lambert-W solution instead of the integrator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/analyse.h"
#include "problem/problem_curves.h"
#include "program_fit/reproduced_fit.h"
#include "tests/support/michaelis_menten.h"

namespace {

using testing_support::substrate_at;

// The truth the curves are made from; the ranges at index 0 (Km) and 1 (Vmax) bracket these
// values, and the report is expected to return Vmax exactly as VMAX while Km is fitted.
constexpr double KM = 0.8, VMAX = 0.05;
// Point 0 of each curve is never compared, so 3 curves of 13 points give 36 compared points: 35
// degrees of freedom with one constant fitted and 34 with two.
constexpr int CURVES = 3, POINTS_PER_CURVE = 13;
constexpr double STARTS[CURVES] = {0.5, 1.0, 2.0};
// F(0.95; 1, 35) from a printed table of the F distribution: 36 points compared, one fitted.
constexpr double F_95_1_35 = 4.1213;

// Deterministic noise of amplitude up to 0.003 whose sign also flips with the parity of i. For
// example, curve 0, i = 1 gives -0.003 sin(2.3), about -0.0022. Each run sees the same data.
double noise(int curve, int i) {
    return 0.003 * std::sin(2.3 * i + 1.1 * curve) * (i % 2 == 0 ? 1.0 : -1.0);
}

// Holds the synthetic records and ranges that the analysis under test reads, plus closed-form
// helpers that recompute its statistics independently.
struct Problem {
    std::unique_ptr<PlotSet> plots = std::make_unique<PlotSet>();
    ConstantSet ranges{};

    Problem() {
        plots->plotCount = CURVES;
        for (int p = 0; p < CURVES; ++p) {
            Plot& plot = plots->plot[p];
            plot.initialConcentration = STARTS[p];
            plot.pointCount = POINTS_PER_CURVE;
            for (int i = 0; i < POINTS_PER_CURVE; ++i) {
                plot.point[i].time = 5.0 * i;
                // Point 0 is left exactly at S0, with no noise, because it is never compared.
                plot.point[i].concentration[0] =
                    substrate_at(STARTS[p], KM, VMAX, 5.0 * i) + (i == 0 ? 0.0 : noise(p, i));
            }
        }
        // Index 0 bounds Km (0.2 to 2.0) and index 1 bounds Vmax (0.03 to 0.07). The refit test
        // reads its Vmax ends from these numbers.
        ranges.constant_min[0] = 0.2;
        ranges.constant_max[0] = 2.0;
        ranges.constant_min[1] = 0.03;
        ranges.constant_max[1] = 0.07;
    }

    // The closed form at every compared point (all but point 0).
    std::vector<double> curve_values(double km, double vmax) const {
        // Curve by curve, points 1 to 12, in the same order as measured(), so rss and the
        // residuals pair each simulated value with its own read.
        std::vector<double> values;
        for (int p = 0; p < CURVES; ++p)
            for (int i = 1; i < POINTS_PER_CURVE; ++i)
                values.push_back(substrate_at(STARTS[p], km, vmax, 5.0 * i));
        return values;
    }
    std::vector<double> measured() const {
        std::vector<double> values;
        for (int p = 0; p < CURVES; ++p)
            for (int i = 1; i < POINTS_PER_CURVE; ++i)
                values.push_back(plots->plot[p].point[i].concentration[0]);
        return values;
    }
    double rss(double km, double vmax) const {
        const std::vector<double> sim = curve_values(km, vmax), v = measured();
        double sum = 0.0;
        for (size_t i = 0; i < v.size(); ++i)
            sum += (sim[i] - v[i]) * (sim[i] - v[i]);
        return sum;
    }
    // Derivatives of the closed form by central differences of relative step 1e-6.
    std::vector<double> jacobian(double km, double vmax, bool by_vmax) const {
        // The step is relative to the parameter being varied. The central difference has O(h²)
        // error, so for Km = 0.8 the step is 8e-7.
        const double h = 1e-6 * (by_vmax ? vmax : km);
        const std::vector<double> up =
            by_vmax ? curve_values(km, vmax + h) : curve_values(km + h, vmax);
        const std::vector<double> down =
            by_vmax ? curve_values(km, vmax - h) : curve_values(km - h, vmax);
        std::vector<double> j(up.size());
        for (size_t i = 0; i < j.size(); ++i)
            j[i] = (up[i] - down[i]) / (2.0 * h);
        return j;
    }
};

// The curves of the records as the companions' reader holds them.
std::vector<ReadCurve> read_curves(const PlotSet& plots) {
    // Only the first pointCount points of each fixed array are copied into the vector.
    std::vector<ReadCurve> curves(plots.plotCount);
    for (int p = 0; p < plots.plotCount; ++p) {
        curves[p].initialConcentration = plots.plot[p].initialConcentration;
        curves[p].pointCount = plots.plot[p].pointCount;
        curves[p].point.assign(plots.plot[p].point, plots.plot[p].point + plots.plot[p].pointCount);
    }
    return curves;
}

// Sums over a's length, so b must be at least as long as a.
double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

// Where f changes sign between a and b, by bisection.
double bisect(const std::function<double(double)>& f, double a, double b) {
    // Needs f(a) and f(b) of opposite sign. Each step moves the end whose sign matches f(b), so if
    // f rises and f(m) > 0, then b = m. 100 halvings shrink the bracket far below double
    // resolution.
    const bool rising = f(b) > 0.0;
    for (int i = 0; i < 100; ++i) {
        const double m = 0.5 * (a + b);
        ((f(m) > 0.0) == rising ? b : a) = m;
    }
    return 0.5 * (a + b);
}

class ReportAnalysis : public ::testing::Test {
  protected:
    // The analysis runs once per suite and is shared by every test through these static pointers.
    // problem_ must outlive report_ because the program_fit hook reads it, which is why teardown
    // deletes report_ first.
    static void SetUpTestSuite() {
        problem_ = new Problem();
        AnalysisInput in;
        in.program = "velkor";
        in.law = *law_with_id("michaelis_menten_law");
        in.ranges = constant_ranges(problem_->ranges);
        in.curves = measured_curves(read_curves(*problem_->plots), {});
        in.plot_lines = CURVES;
        AnalysisHooks hooks;
        hooks.program_fit = [] { return reproduce_fit(problem_->ranges, *problem_->plots); };
        report_ = new Analysis(analyse(in, hooks, {1}));
    }
    static void TearDownTestSuite() {
        delete report_;
        delete problem_;
    }
    static Problem* problem_;
    static Analysis* report_;
};
Problem* ReportAnalysis::problem_ = nullptr;
Analysis* ReportAnalysis::report_ = nullptr;

TEST_F(ReportAnalysis, ResidualSpreadAndRSquaredOfTheComparedPoints) {
    const Analysis& r = *report_;
    const double km = r.constants[0];
    EXPECT_EQ(r.points_compared, CURVES * (POINTS_PER_CURVE - 1));
    // Exact equality: Vmax is expected to come back held at its value, not fitted.
    EXPECT_EQ(r.constants[1], VMAX);
    EXPECT_NEAR(km, KM, 0.01);
    const double rss = problem_->rss(km, VMAX);
    EXPECT_NEAR(r.sum_of_squares / rss, 1.0, 1e-6);
    // 36 compared points minus the one fitted constant.
    EXPECT_NEAR(r.residual_sd, std::sqrt(rss / 35.0), 1e-9);
    const std::vector<double> v = problem_->measured();
    double mean = 0.0;
    for (double x : v)
        mean += x / v.size();
    double tss = 0.0;
    for (double x : v)
        tss += (x - mean) * (x - mean);
    EXPECT_NEAR(r.r_squared, 1.0 - rss / tss, 1e-9);
    // Point 0 of every curve is simulated but never compared.
    for (const CurveResult& curve : r.curves) {
        EXPECT_FALSE(curve.points[0].compared);
        EXPECT_EQ(curve.points_compared, POINTS_PER_CURVE - 1);
    }
}

TEST_F(ReportAnalysis, StandardErrorAndProfileIntervalMatchTheClosedForm) {
    const Analysis& r = *report_;
    const double km = r.constants[0];
    const double rss = problem_->rss(km, VMAX);
    const std::vector<double> j = problem_->jacobian(km, VMAX, false);
    // The one-parameter Gauss-Newton error: sqrt(s² / JᵀJ) with s² = RSS / 35 and J the derivative
    // by Km alone.
    const double se = std::sqrt(rss / 35.0 / dot(j, j));
    EXPECT_NEAR(r.standard_error / se, 1.0, 1e-4);

    // The profile level RSS_min (1 + F / 35). The interval's ends are where the profile RSS of Km
    // crosses it.
    const double level = rss * (1.0 + F_95_1_35 / 35.0);
    auto above = [&](double k) { return problem_->rss(k, VMAX) - level; };
    // Assumes both ends lie within 50 % of the estimate. At km itself above() is negative, since
    // RSS_min is below the level, so each bracket holds a sign change.
    const double low = bisect(above, 0.5 * km, km), high = bisect(above, km, 1.5 * km);
    // The table's four decimals of F move the ends by less than 1e-6 of Km.
    EXPECT_NEAR(r.ci95[0], low, 2e-6 * km);
    EXPECT_NEAR(r.ci95[1], high, 2e-6 * km);
    // The profile interval is expected to reach beyond one standard error on each side.
    EXPECT_LT(low, km - se);
    EXPECT_GT(high, km + se);
}

TEST_F(ReportAnalysis, RefitsAtTheEndsOfTheVmaxRangeAreMinimaOfTheirOwn) {
    const Analysis& r = *report_;
    for (int end = 0; end < 2; ++end) {
        // The two ends of the Vmax range set in Problem; Km is refitted at each.
        const double vmax = end == 0 ? 0.03 : 0.07;
        const double km = r.at_range_ends[1][end];
        ASSERT_GT(km, 0.0);
        // The refitted Km is a local minimum: moving it 0.1 % either way raises the sum of
        // squares.
        EXPECT_LT(problem_->rss(km, vmax), problem_->rss(km * 1.001, vmax));
        EXPECT_LT(problem_->rss(km, vmax), problem_->rss(km * 0.999, vmax));
    }
    // A smaller maximal rate needs a smaller Km to fall as fast.
    EXPECT_LT(r.at_range_ends[1][0], r.constants[0]);
    EXPECT_GT(r.at_range_ends[1][1], r.constants[0]);
}

TEST_F(ReportAnalysis, FreeFitIsTheLeastSquaresPointWithGaussNewtonErrors) {
    const ModelFit& f = report_->free_fit;
    ASSERT_TRUE(f.made);
    const double km = report_->free(0).value, vmax = report_->free(1).value;
    EXPECT_NEAR(km, KM, 0.05);
    EXPECT_NEAR(vmax, VMAX, 0.002);
    // The free fit has Vmax as an extra freedom, so its sum of squares cannot exceed that of the
    // held fit.
    EXPECT_LE(problem_->rss(km, vmax), problem_->rss(report_->constants[0], VMAX));
    // Exact curves: the fit's sum of squares is the closed form's, and the optimum's gradient
    // J^T r vanishes against |J| |r|.
    EXPECT_NEAR(f.sum_of_squares / problem_->rss(km, vmax), 1.0, 1e-12);
    const std::vector<double> jk = problem_->jacobian(km, vmax, false);
    const std::vector<double> jv = problem_->jacobian(km, vmax, true);
    std::vector<double> r = problem_->measured();
    const std::vector<double> sim = problem_->curve_values(km, vmax);
    for (size_t i = 0; i < r.size(); ++i)
        r[i] -= sim[i];
    EXPECT_LT(std::fabs(dot(jk, r)) / std::sqrt(dot(jk, jk) * dot(r, r)), 1e-6);
    EXPECT_LT(std::fabs(dot(jv, r)) / std::sqrt(dot(jv, jv) * dot(r, r)), 1e-6);

    // JᵀJ = [[a, b], [b, d]]. Its inverse has diagonal d/det and a/det, and the correlation is
    // (-b/det) / sqrt(a d / det²) = -b / sqrt(a d). s² divides by 34 because two constants are
    // fitted.
    const double a = dot(jk, jk), b = dot(jk, jv), d = dot(jv, jv);
    const double s2 = problem_->rss(km, vmax) / 34.0;
    const double det = a * d - b * b;
    EXPECT_NEAR(report_->free(0).standard_error / std::sqrt(s2 * d / det), 1.0, 1e-5);
    EXPECT_NEAR(report_->free(1).standard_error / std::sqrt(s2 * a / det), 1.0, 1e-5);
    // Maps the law's constants to their indices among the model's parameters, for looking up the
    // covariance.
    const std::vector<int>& law = report_->model.law_parameters[0];
    EXPECT_NEAR(f.covariance.correlation(law[0], law[1]), -b / std::sqrt(a * d), 1e-6);
}

}  // namespace
