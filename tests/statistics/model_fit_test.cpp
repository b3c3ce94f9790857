// The companions' fits on the model engine, against calculations made here another way: the
// blocked solves against one dense SVD of the whole Jacobian, the fit by groups against the fit
// of everything at once, a group's profile with the others as a prior against the whole model's
// profile, and the bounds of zero- and first-order curves against profiles worked out here by
// a one-dimensional search. The data are Michaelis-Menten's closed form (tests/support), not the
// engine's.
#include "statistics/model_fit.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/curves_model.h"
#include "import/provisional_fit.h"
#include "model/curve_residuals.h"
#include "statistics/blocked_least_squares.h"
#include "statistics/group_fits.h"
#include "statistics/model_profile.h"
#include "statistics/profile_interval.h"
#include "tests/support/michaelis_menten.h"

namespace {

using testing_support::substrate_at;

const Law& michaelis_menten() {
    return *law_with_id("michaelis_menten_law");
}

// Deterministic noise of the given size.
double noise(int curve, int i, double size) {
    return size * std::sin(1.7 * i + 2.9 * curve + 0.3);
}

struct Truth {
    double km, vmax, s0_error = 0.0, baseline = 0.0, t0 = 0.0;
};

// Curves of the closed form at `truth`, one group per entry of `groups` (each with its own Km
// and Vmax), S0s off their nominal values by s0_error * (c - 1.5), a baseline, a dead time; the
// substrate observed, or the product it becomes.
Model plate(const std::vector<Truth>& groups, const std::vector<double>& s0s, double noise_size,
            const ObservationOptions& options, int points = 12, double spacing = 5.0,
            Observed observed = Observed::SUBSTRATE) {
    std::vector<ModelCurve> curves;
    std::vector<std::string> names;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Truth& t = groups[g];
        names.push_back("g" + std::to_string(g));
        for (std::size_t c = 0; c < s0s.size(); ++c) {
            ModelCurve curve;
            curve.observed = observed;
            curve.name = names.back() + "-" + std::to_string(c);
            curve.group = static_cast<int>(g);
            curve.s0 = s0s[c];
            const double true_s0 = s0s[c] * (1.0 + t.s0_error * (static_cast<double>(c) - 1.5));
            const int first = options.fit_s0 || options.baseline || options.dead_time ? 0 : 1;
            for (int i = first; i < points; ++i) {
                const double time = spacing * i;
                curve.t.push_back(time);
                const double s = substrate_at(true_s0, t.km, t.vmax, time + t.t0);
                curve.y.push_back((observed == Observed::SUBSTRATE ? s : true_s0 - s) + t.baseline +
                                  noise(static_cast<int>(g * s0s.size() + c), i, noise_size));
                curve.point.push_back(i);
            }
            curves.push_back(curve);
        }
    }
    return make_model(michaelis_menten(), curves,
                      groups.size() > 1 ? names : std::vector<std::string>{}, options);
}

// Every compared point's residual and the Jacobian's free columns, dense.
void dense(const Model& m, const std::vector<double>& x, const FreeConstants& free,
           Eigen::VectorXd& r, Eigen::MatrixXd& j, std::vector<int>& columns) {
    columns.clear();
    for (int k = 0; k < m.size(); ++k)
        if (free[k]) columns.push_back(k);
    r.resize(m.points());
    j = Eigen::MatrixXd::Zero(m.points(), static_cast<Eigen::Index>(columns.size()));
    Eigen::Index row = 0;
    for (int c = 0; c < static_cast<int>(m.curves.size()); ++c) {
        const CurveResiduals cr = curve_residuals(m, c, x);
        for (Eigen::Index i = 0; i < cr.r.size(); ++i, ++row) {
            r[row] = cr.r[i];
            for (std::size_t k = 0; k < cr.columns.size(); ++k) {
                const auto at = std::find(columns.begin(), columns.end(), cr.columns[k]);
                if (at != columns.end())
                    j(row, at - columns.begin()) = cr.jacobian(i, static_cast<Eigen::Index>(k));
            }
        }
    }
}

std::vector<double> start_of(const Model& m, double km, double vmax) {
    return start_values(m, {km, vmax});
}

// Where f (increasing from below the level) reaches it, by bisection.
double bisect(const std::function<double(double)>& f, double level, double low, double high) {
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (low + high);
        (f(mid) < level ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

// The minimum over Vmax of RSS with Km held, by golden section on ln Vmax.
double rss_over_vmax(const Model& m, double km, double low, double high) {
    auto rss = [&](double ln_v) { return sum_of_squares(m, start_of(m, km, std::exp(ln_v))); };
    double a = std::log(low), b = std::log(high);
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int i = 0; i < 200; ++i) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        (rss(c) < rss(d) ? b : a) = (rss(c) < rss(d) ? d : c);
    }
    return rss(0.5 * (a + b));
}

TEST(BlockedLeastSquares, StepsAndCovarianceAreThoseOfTheDenseProblem) {
    // Two groups, each curve's S0, a shared dead time, the product observed: every level of the
    // blocks. (The product already formed at the first read tells the dead time from S0.)
    ObservationOptions options;
    options.fit_s0 = options.dead_time = true;
    const Model m = plate({{0.8, 0.05, 0.03, 0.0, 2.0}, {1.5, 0.07, -0.02, 0.0, 2.0}},
                          {0.5, 1.0, 2.0, 4.0}, 0.002, options, 12, 5.0, Observed::PRODUCT);
    std::vector<double> x = start_of(m, 1.0, 0.06);
    x[m.dead_time_parameter] = 1.0;
    const FreeConstants free = every_constant(m);
    const Linearisation at = linearise(m, x, free);
    Eigen::VectorXd r;
    Eigen::MatrixXd j;
    std::vector<int> columns;
    dense(m, x, free, r, j, columns);
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(j, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd gauss_newton = svd.solve(r);
    const std::vector<double> step = damped_step(m, at, column_scales(m, at), 0.0);
    for (std::size_t k = 0; k < columns.size(); ++k)
        EXPECT_NEAR(step[columns[k]], gauss_newton[static_cast<Eigen::Index>(k)],
                    1e-8 * (1.0 + std::fabs(gauss_newton[static_cast<Eigen::Index>(k)])))
            << parameter_label(m, columns[k]);

    const double s2 = 2.5e-6;
    const Covariance c = fit_covariance(m, at, free, s2);
    ASSERT_TRUE(c.defined);
    EXPECT_TRUE(c.not_determined.empty());
    const Eigen::VectorXd inverse_s = svd.singularValues().cwiseInverse();
    const Eigen::MatrixXd dense_cov =
        s2 * svd.matrixV() * inverse_s.cwiseAbs2().asDiagonal() * svd.matrixV().transpose();
    for (std::size_t a = 0; a < columns.size(); ++a) {
        const double se =
            std::sqrt(dense_cov(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(a)));
        EXPECT_NEAR(c.standard_error[columns[a]] / se, 1.0, 1e-8) << parameter_label(m, columns[a]);
    }
    // Within a group's block: its law constants with each other and with the shared t0.
    const int km0 = m.law_parameters[0][0], v0 = m.law_parameters[0][1], t0 = m.dead_time_parameter;
    auto index = [&](int p) {
        return std::find(columns.begin(), columns.end(), p) - columns.begin();
    };
    EXPECT_NEAR(c.covariance(km0, v0), dense_cov(index(km0), index(v0)),
                1e-8 * std::fabs(dense_cov(index(km0), index(v0))));
    EXPECT_NEAR(c.covariance(km0, t0), dense_cov(index(km0), index(t0)),
                1e-8 * std::fabs(dense_cov(index(km0), index(t0))));
}

TEST(BlockedLeastSquares, ADeadTimeWithEveryS0FittedIsNamedNotDetermined) {
    // S(t + t0; S0) = S(t; S(t0; S0)): with the substrate observed and every S0 free, any dead
    // time fits as well as another.
    ObservationOptions options;
    options.fit_s0 = options.dead_time = true;
    const Model m = plate({{0.8, 0.05, 0.0, 0.0, 2.0}}, {0.5, 1.0, 2.0}, 0.002, options);
    std::vector<double> x = start_of(m, 0.8, 0.05);
    x[m.dead_time_parameter] = 2.0;
    const FreeConstants free = every_constant(m);
    const Covariance c = fit_covariance(m, linearise(m, x, free), free, 1e-6);
    ASSERT_EQ(c.not_determined.size(), 1u);
    EXPECT_EQ(c.not_determined.front().front(), m.dead_time_parameter);
    EXPECT_TRUE(std::isfinite(c.standard_error[m.law_parameters[0][0]]));
}

TEST(BlockedLeastSquares, ASignalFactorWithEveryS0FittedIsNamedNotDetermined) {
    // y = phi S(t; S0, Km, Vmax) is unchanged by phi / c with S0, Km and Vmax times c.
    ObservationOptions options;
    options.fit_s0 = options.fit_factor = true;
    const Model m = plate({{0.8, 0.05}}, {0.5, 1.0, 2.0}, 0.002, options);
    std::vector<double> x = start_of(m, 0.8, 0.05);
    const FreeConstants free = every_constant(m);
    const Covariance c = fit_covariance(m, linearise(m, x, free), free, 1e-6);
    ASSERT_EQ(c.not_determined.size(), 1u);
    const std::vector<int>& set = c.not_determined.front();
    EXPECT_NE(std::find(set.begin(), set.end(), m.factor_parameter), set.end());
    EXPECT_TRUE(std::isnan(c.standard_error[m.factor_parameter]));
    // The others, with the factor held, are determined.
    EXPECT_TRUE(std::isfinite(c.standard_error[m.law_parameters[0][0]]));
    EXPECT_TRUE(std::isfinite(c.standard_error[m.s0_parameter[1]]));
}

// A profile of closed form, RSS(c) = R0 + a (c - v)^2 with R0 = 2: its ends are
// v -+ sqrt(R0 F(0.95; 1, n - k) / ((n - k) a)), F = t(0.975; n - k)^2 from Student's density
// integrated by Simpson's rule (n - k = 10: F = 4.964602743730711), each end to the 30 bits the
// search resolves. Reaching 0 below, the lower side is unbounded; a value on the limit, or no
// more points than constants, gives no interval.
TEST(ProfileInterval, EndsOfAQuadraticProfileAreItsClosedForm) {
    const double v = 3.0, a = 8.0, r0 = 2.0, f = 4.964602743730711;
    const auto rss = [&](double c) { return r0 + a * (c - v) * (c - v); };
    const double half = std::sqrt(r0 * f / (10.0 * a)), bits = std::ldexp(1.0, 1 - EXACT_BITS);
    const ProfileInterval p = profile_interval(rss, v, r0, 12, 2, 0.1);
    ASSERT_TRUE(p.made);
    ASSERT_EQ(p.lower.kind, IntervalEnd::FOUND);
    ASSERT_EQ(p.upper.kind, IntervalEnd::FOUND);
    EXPECT_NEAR(p.lower.value, v - half, bits * v);
    EXPECT_NEAR(p.upper.value, v + half, bits * (v + half));

    const auto shallow = [&](double c) { return r0 + 1e-3 * (c - v) * (c - v); };
    const ProfileInterval wide = profile_interval(shallow, v, r0, 12, 2, 10.0);
    ASSERT_TRUE(wide.made);
    EXPECT_EQ(wide.lower.kind, IntervalEnd::UNBOUNDED);
    EXPECT_EQ(wide.lower.value, 0.0);
    EXPECT_NEAR(wide.upper.value, v + half * std::sqrt(a / 1e-3),
                bits * (v + half * std::sqrt(a / 1e-3)));

    EXPECT_FALSE(profile_interval(rss, 0.0, r0, 12, 2, 0.1, EXACT_BITS, {0.0, 10.0}).made);
    EXPECT_FALSE(profile_interval(rss, 10.0, r0, 12, 2, 0.1, EXACT_BITS, {0.0, 10.0}).made);
    EXPECT_FALSE(profile_interval(rss, v, r0, 2, 2, 0.1).made);
    EXPECT_FALSE(profile_interval(rss, v, NAN, 12, 2, 0.1).made);
}

// The import's first estimate, Levenberg-Marquardt of its own in ln Km and ln Vmax on the
// closed form, and the companions' fit on the model engine are two implementations of one
// least-squares problem: on noisy curves they meet at one optimum with one standard error.
TEST(ProvisionalFit, MeetsTheModelEnginesFitOnNoisyCurves) {
    const Model m = plate({{40.0, 1.2}}, {10.0, 40.0, 160.0}, 0.4, {}, 15, 8.0);
    velkor_import::Problem p;
    for (const ModelCurve& c : m.curves) {
        velkor_import::ProblemCurve curve;
        curve.s0 = c.s0;
        curve.points.push_back({0.0, c.s0, 0});
        for (std::size_t i = 0; i < c.t.size(); ++i)
            curve.points.push_back({c.t[i], c.y[i], c.point[i]});
        p.curves.push_back(curve);
    }
    const velkor_import::FreeFit first = velkor_import::provisional_free_fit(p);
    const ModelFit fit = fit_model(m, {{start_of(m, 40.0, 1.2)}, {}, false});
    ASSERT_TRUE(fit.made);
    const ConstantResult& km = fit.constants[m.law_parameters[0][0]];
    const ConstantResult& vmax = fit.constants[m.law_parameters[0][1]];
    EXPECT_NEAR(first.km, km.value, 1e-6 * km.value);
    EXPECT_NEAR(first.vmax, vmax.value, 1e-6 * vmax.value);
    EXPECT_NEAR(first.km_se, km.standard_error, 1e-4 * km.standard_error);
    EXPECT_NEAR(first.vmax_se, vmax.standard_error, 1e-4 * vmax.standard_error);
    EXPECT_GT(std::fabs(km.value - 40.0), 1e-3);  // the noise moved it: not the truth's echo
}

// From five times off in both constants, the damping walks to the optimum in a few steps: the
// fit converges well inside its iteration budget, where RSS is least along each constant
// (central differences of the sum of squares, not the fit's Jacobian), and agrees with the fit
// started at the truth.
TEST(LevenbergMarquardt, FromFiveTimesOffReachesTheOptimumInFewSteps) {
    const Model m = plate({{1.0, 0.05}}, {0.5, 1.0, 2.0, 4.0}, 0.002, {});
    const FreeConstants free = every_constant(m);
    const LeastSquaresFit near = levenberg_marquardt(m, start_of(m, 1.0, 0.05), free);
    for (const std::vector<double>& start : {start_of(m, 5.0, 0.01), start_of(m, 0.2, 0.25)}) {
        const LeastSquaresFit far = levenberg_marquardt(m, start, free);
        ASSERT_TRUE(far.converged && near.converged);
        EXPECT_LE(far.iterations, 25);
        for (int k = 0; k < m.size(); ++k) {
            EXPECT_NEAR(far.x[k], near.x[k], 1e-7 * near.x[k]) << parameter_label(m, k);
            for (double h : {-1e-4, 1e-4}) {
                std::vector<double> x = far.x;
                x[k] *= 1.0 + h;
                EXPECT_GT(sum_of_squares(m, x), far.at.rss) << parameter_label(m, k);
            }
        }
    }
}

TEST(ModelFit, GroupsFittedApartReachTheWholeOptimumAndFindTheirTruth) {
    ObservationOptions options;
    options.fit_s0 = true;
    const std::vector<Truth> truth = {{0.5, 0.04, 0.02}, {1.0, 0.06, -0.03}, {2.0, 0.05, 0.01}};
    const Model m = plate(truth, {0.5, 1.0, 2.0, 4.0}, 0.003, options);
    const std::vector<double> start = start_of(m, 1.0, 0.05);
    const FreeConstants free = every_constant(m);
    const LeastSquaresFit apart = fit_groups_apart(m, {start}, free, 1);
    const LeastSquaresFit together = levenberg_marquardt(m, start, free);
    ASSERT_TRUE(apart.converged && together.converged);
    EXPECT_NEAR(apart.at.rss / together.at.rss, 1.0, 1e-10);
    for (int k = 0; k < m.size(); ++k)
        EXPECT_NEAR(apart.x[k], together.x[k], 1e-6 * std::fabs(together.x[k]))
            << parameter_label(m, k);

    const ModelFit fit = fit_model(m, {{start}, {}, true});
    ASSERT_TRUE(fit.made);
    for (std::size_t g = 0; g < truth.size(); ++g) {
        const ConstantResult& km = fit.constants[m.law_parameters[g][0]];
        ASSERT_EQ(km.estimate, Estimate::VALUE);
        EXPECT_LT(std::fabs(km.value - truth[g].km), 3.0 * km.standard_error) << g;
        EXPECT_LT(km.low, km.value);
        EXPECT_GT(km.high, km.value);
        // The specificity's own profile lies around the ratio of the two.
        const ConstantResult& ratio = fit.specificity[g];
        ASSERT_EQ(ratio.estimate, Estimate::VALUE);
        EXPECT_NEAR(ratio.value, fit.x[m.law_parameters[g][1]] / km.value, 1e-12 * ratio.value);
        EXPECT_LT(ratio.low, ratio.value);
        EXPECT_GT(ratio.high, ratio.value);
    }
}

TEST(ModelFit, AGroupsProfileWithTheOthersAsAPriorIsTheWholeModelsProfile) {
    // A dead time shared by three groups: a group's interval of Km, worked out on its own part
    // with the others as a prior on t0, against the whole model's profile.
    ObservationOptions options;
    options.dead_time = true;
    const std::vector<Truth> truth = {
        {0.5, 0.04, 0, 0, 3.0}, {1.0, 0.06, 0, 0, 3.0}, {2.0, 0.05, 0, 0, 3.0}};
    const Model m = plate(truth, {0.5, 1.0, 2.0, 4.0}, 0.003, options);
    std::vector<double> start = start_of(m, 1.0, 0.05);
    start[m.dead_time_parameter] = 1.0;
    const ModelFit fit = fit_model(m, {{start}, {}, true});
    ASSERT_TRUE(fit.made && fit.converged);
    EXPECT_NEAR(fit.x[m.dead_time_parameter], 3.0,
                3.0 * fit.constants[m.dead_time_parameter].standard_error);

    const int km1 = m.law_parameters[1][0];
    const double level = fit.sum_of_squares * (1.0 + 3.9 / (fit.n - fit.k));  // any level will do
    auto whole = [&](double c) {
        std::vector<double> x = fit.x;
        x[km1] = c;
        FreeConstants free = every_constant(m);
        free[km1] = false;
        return levenberg_marquardt(m, x, free).at.rss;
    };
    const double value = fit.x[km1];
    const double exact_high = bisect(whole, level, value, 3.0 * value);
    // The same end found on the part: its RSS plus the other groups' offset.
    std::vector<int> shared;
    const std::vector<Eigen::MatrixXd> rows = shared_rows_of_groups(m, fit.optimum.at, shared);
    const FittedPart part = fitted_part(m, 1, fit.optimum, fit.optimum.free, rows, shared);
    int km_part = part.part.model.law_parameters[0][0];
    auto on_part = [&](double c) {
        std::vector<double> x = part.x;
        x[km_part] = c;
        FreeConstants free = part.free;
        free[km_part] = false;
        return levenberg_marquardt(part.part.model, x, free).at.rss + part.offset;
    };
    EXPECT_NEAR(on_part(value) / fit.sum_of_squares, 1.0, 1e-10);
    const double part_high = bisect(on_part, level, value, 3.0 * value);
    EXPECT_NEAR(part_high / exact_high, 1.0, 1e-4);
}

TEST(ModelFit, ZeroOrderCurvesBoundKmFromAboveAndFirstOrderCurvesFromBelow) {
    // Zero order: S0 ten thousand times Km. The fit ends at the profile's lowest point, at
    // Km = 0 or (where the noise makes the profile turn just before 0) just above it, and the
    // bound is where the profile over Vmax reaches the level.
    const Model zero = plate({{0.001, 0.1}}, {10.0, 20.0, 40.0}, 0.02, {}, 13);
    const ModelFit z = fit_model(zero, {{start_of(zero, 1.0, 0.1)}, {}, true});
    ASSERT_TRUE(z.made);
    const ConstantResult& km = z.constants[zero.law_parameters[0][0]];
    ASSERT_EQ(km.estimate, Estimate::BELOW);
    EXPECT_LT(km.value, 0.2 * km.high);
    EXPECT_TRUE(std::isnan(km.standard_error));
    // F(0.95; 1, 34) from a printed table: 36 points, two constants.
    const double level_z = z.sum_of_squares * (1.0 + 4.1300 / 34.0);
    auto profile_z = [&](double c) { return rss_over_vmax(zero, c, 0.01, 1.0); };
    // No lower point of the profile: not at 0, nor around the fit's Km.
    for (double c : {0.0, 0.5 * km.value, 2.0 * km.value})
        EXPECT_LE(z.sum_of_squares, profile_z(c) * (1.0 + 1e-12)) << c;
    EXPECT_NEAR(km.high / bisect(profile_z, level_z, 0.0, 10.0), 1.0, 1e-3);
    // Vmax's upper end: above the optimum a Km above 0 slows the curves back towards the data,
    // so the profile over Km, from its bound at 0 upwards, is what reaches the level there.
    const ConstantResult& vmax = z.constants[zero.law_parameters[0][1]];
    ASSERT_EQ(vmax.estimate, Estimate::VALUE);
    auto profile_v = [&](double v) {
        double a = 0.0, b = 1.0;
        const double g = 0.5 * (std::sqrt(5.0) - 1.0);
        auto rss = [&](double c) { return sum_of_squares(zero, start_of(zero, c, v)); };
        for (int i = 0; i < 60; ++i) {
            const double c = b - g * (b - a), d = a + g * (b - a);
            (rss(c) < rss(d) ? b : a) = (rss(c) < rss(d) ? d : c);
        }
        return std::fmin(rss(0.0), rss(0.5 * (a + b)));
    };
    double low = vmax.value, high = 2.0 * vmax.value;
    for (int i = 0; i < 40; ++i)
        (profile_v(0.5 * (low + high)) < level_z ? low : high) = 0.5 * (low + high);
    EXPECT_NEAR(vmax.high / (0.5 * (low + high)), 1.0, 1e-4);

    // First order: S0 a ten-thousandth of Km. Km and Vmax grow together without end; the bound is
    // where the profile, falling towards that limit, reaches the level.
    const Model first = plate({{1e4, 500.0}}, {0.5, 1.0, 2.0}, 0.002, {}, 13);
    const ModelFit f = fit_model(first, {{start_of(first, 1.0, 0.05)}, {}, true});
    ASSERT_TRUE(f.made);
    const ConstantResult& km_first = f.constants[first.law_parameters[0][0]];
    ASSERT_EQ(km_first.estimate, Estimate::ABOVE);
    EXPECT_TRUE(std::isnan(km_first.standard_error));
    const double level_f = f.sum_of_squares * (1.0 + 4.1300 / 34.0);
    // Decreasing in c: the crossing from above.
    auto profile_f = [&](double c) { return -rss_over_vmax(first, c, 1e-4, 1e6); };
    EXPECT_NEAR(km_first.low / bisect(profile_f, -level_f, 1e-3, 1e4), 1.0, 1e-3);
    // Vmax / Km, the first-order rate constant, is determined.
    EXPECT_EQ(f.specificity[0].estimate, Estimate::VALUE);
    EXPECT_NEAR(f.specificity[0].value, 0.05, 3.0 * f.specificity[0].standard_error);
}

// Michaelis and Menten's 1913 curves, as the fit programs read them (every point after the
// first compared).
std::vector<MeasuredCurve> curves_of_1913() {
    std::vector<MeasuredCurve> curves;
    for (const char* name :
         {"s0_333mM.txt", "s0_167mM.txt", "s0_83.3mM.txt", "s0_41.6mM.txt", "s0_20.8mM.txt"}) {
        std::ifstream in(std::string(VELKOR_SOURCE_DIR) + "/examples/mm1913/" + name);
        MeasuredCurve c;
        c.file = name;
        bool first = true;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            double a = 0.0, b = 0.0;
            if (first) {
                words >> c.s0;
                first = false;
                continue;
            }
            words >> a >> b;
            c.time.push_back(a);
            c.value.push_back(b);
            c.compared.push_back(c.time.size() > 1);
        }
        curves.push_back(c);
    }
    return curves;
}

TEST(ModelFit, EveryIntervalEndIsWhereAFreshProfileReachesTheLevel) {
    // Each law of the comparison on the 1913 data: at each end of each interval the profile,
    // minimised afresh from the optimum, is at the level; a hundredth inside, below it.
    const std::vector<MeasuredCurve> curves = curves_of_1913();
    const struct {
        const char* law;
        std::vector<double> start;
    } laws[] = {{"michaelis_menten_law", {30.0, 0.76}},
                {"product_inhibition_law", {30.0, 0.76, 176.9}},
                {"enzyme_inactivation_law", {30.0, 0.76, 0.00073}},
                {"substrate_inhibition_law", {30.0, 0.76, 176.9}}};
    for (const auto& l : laws) {
        const Model m = curves_model(*law_with_id(l.law), curves);
        const ModelFit fit = fit_model(m, {{start_values(m, l.start)}, {}, true});
        ASSERT_TRUE(fit.made && fit.converged) << l.law;
        // F(0.95; 1, n - k) = t(0.975; n - k)^2, t from a printed table: n = 31.
        const double t = fit.k == 2 ? 2.045230 : 2.048407;
        const double f = t * t;
        const double level = fit.sum_of_squares * (1.0 + f / (fit.n - fit.k));
        for (int j : m.law_parameters[0]) {
            const ConstantResult& c = fit.constants[j];
            ASSERT_EQ(c.estimate, Estimate::VALUE) << l.law << " " << parameter_label(m, j);
            for (double end : {c.low, c.high}) {
                const double inside = c.value + 0.99 * (end - c.value);
                std::vector<double> none(m.size(), 0.0);
                ModelProfile fresh(m, fit.x, fit.optimum.free, none, j);
                EXPECT_NEAR(fresh(end) / level, 1.0, 1e-6)
                    << l.law << " " << parameter_label(m, j) << " at " << end;
                ModelProfile fresh_inside(m, fit.x, fit.optimum.free, none, j);
                EXPECT_LT(fresh_inside(inside), level) << l.law << " " << parameter_label(m, j);
            }
        }
    }
}

}  // namespace
