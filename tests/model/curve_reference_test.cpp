// The exact curves against the reference table (tests/model/reference_curves.py: bisection
// on t(S) in 40-digit decimals), by the law's own method and through the integrator, and what
// every law gives outside its domain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "model/law.h"
#include "model/ode_curve.h"
#include "model/substrate_curve.h"
#include "tests/model/reference_table.h"

namespace {

// The worst |S - expected| / S0 over a law's curves of the table, by `method`.
template <class Method>
std::map<std::string, double> worst_errors(Method method) {
    std::map<std::string, double> worst;
    for (const model_reference::Curve& curve : model_reference::curves()) {
        const Law* law = law_with_id(curve.law);
        EXPECT_NE(law, nullptr) << curve.law;
        if (law == nullptr) continue;
        const int n = static_cast<int>(curve.times.size());
        std::vector<SubstratePoint> out(n);
        method(*law, curve, out.data());
        double& error = worst[curve.law];
        for (int i = 0; i < n; ++i) {
            const double e = std::fabs(out[i].s - curve.expected[i]) / curve.s0;
            // NaN is the worst of all.
            error = std::isnan(e) ? std::numeric_limits<double>::infinity() : std::max(error, e);
        }
    }
    for (const auto& [law, error] : worst)
        std::cout << "  " << law << ": worst |S - reference| / S0 = " << error << std::endl;
    return worst;
}

TEST(ReferenceCurves, EachLawsOwnMethodIsExactToRounding) {
    // Lambert's W, the integrated forms and the working time of a decaying enzyme: the values
    // are exact to a few units of S0's rounding (2.2e-16), 1e-10 being the target.
    constexpr double TOLERANCE = 1e-13;
    const auto worst =
        worst_errors([](const Law& law, const model_reference::Curve& c, SubstratePoint* out) {
            substrate_curve(law, c.k.data(), c.s0, c.times.data(), static_cast<int>(c.times.size()),
                            out);
        });
    EXPECT_EQ(worst.size(), every_law().size());
    for (const auto& [law, error] : worst)
        EXPECT_LT(error, TOLERANCE) << law;
}

TEST(ReferenceCurves, TheIntegratorFollowsThemToo) {
    // Every law through the error-controlled integrator, whatever its own method.
    constexpr double TOLERANCE = 1e-10;
    const auto worst =
        worst_errors([](const Law& law, const model_reference::Curve& c, SubstratePoint* out) {
            ode_curve(law, c.k.data(), c.s0, c.times.data(), static_cast<int>(c.times.size()), out,
                      true);
        });
    for (const auto& [law, error] : worst)
        EXPECT_LT(error, TOLERANCE) << law;
}

TEST(ReferenceCurves, TheTimesMayComeInAnyOrder) {
    // Backwards, each method (and the integrator) gives the same values: a warm start or the
    // integrator's order must not leak into them.
    for (const model_reference::Curve& curve : model_reference::curves()) {
        const Law& law = *law_with_id(curve.law);
        std::vector<double> times(curve.times.rbegin(), curve.times.rend());
        const int n = static_cast<int>(times.size());
        std::vector<SubstratePoint> forwards(n), backwards(n), integrated(n);
        substrate_curve(law, curve.k.data(), curve.s0, curve.times.data(), n, forwards.data());
        substrate_curve(law, curve.k.data(), curve.s0, times.data(), n, backwards.data());
        ode_curve(law, curve.k.data(), curve.s0, times.data(), n, integrated.data(), false);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(backwards[n - 1 - i].s, forwards[i].s, 1e-15 * curve.s0) << law.id;
            EXPECT_NEAR(integrated[n - 1 - i].s, curve.expected[i], 1e-10 * curve.s0) << law.id;
        }
    }
}

TEST(CurveDomain, OutsideItEveryValueIsNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double k[3];
        double s0;
    };
    const Case cases[] = {
        {"Km < 0", {-0.1, 1.0, 2.0}, 1.0},     {"Vmax < 0", {0.5, -1.0, 2.0}, 1.0},
        {"Km NaN", {nan, 1.0, 2.0}, 1.0},      {"Vmax infinite", {0.5, inf, 2.0}, 1.0},
        {"S0 = 0", {0.5, 1.0, 2.0}, 0.0},      {"S0 < 0", {0.5, 1.0, 2.0}, -1.0},
        {"S0 infinite", {0.5, 1.0, 2.0}, inf}, {"S0 NaN", {0.5, 1.0, 2.0}, nan},
        {"third = 0", {0.5, 1.0, 0.0}, 1.0},   {"third < 0", {0.5, 1.0, -2.0}, 1.0},
        {"third NaN", {0.5, 1.0, nan}, 1.0},
    };
    const double times[] = {0.0, 1.0, 10.0};
    for (const Law& law : every_law()) {
        for (const Case& c : cases) {
            const bool decay =
                law.constants.size() > 2 && law.constants[2].role == ConstantRole::DECAY_RATE;
            // A decay rate may be 0 or below (a rising activity); a law of two ignores k[2].
            if (std::string(c.what).rfind("third", 0) == 0 &&
                (law.constants.size() < 3 || (decay && !std::isnan(c.k[2]))))
                continue;
            SubstratePoint out[3];
            substrate_curve(law, c.k, c.s0, times, 3, out);
            for (const SubstratePoint& p : out) {
                EXPECT_TRUE(std::isnan(p.s)) << law.id << ": " << c.what;
                EXPECT_TRUE(std::isnan(p.ds_dk[0]) && std::isnan(p.ds_ds0)) << law.id;
            }
        }
        // A bad time spoils its own point only.
        const double k[3] = {0.5, 1.0, 2.0};
        const double bad_times[] = {1.0, -1.0, nan, inf, 2.0};
        SubstratePoint out[5];
        substrate_curve(law, k, 1.0, bad_times, 5, out);
        EXPECT_FALSE(std::isnan(out[0].s) || std::isnan(out[4].s)) << law.id;
        for (int i = 1; i < 4; ++i)
            EXPECT_TRUE(std::isnan(out[i].s)) << law.id << " time " << i;
    }
}

TEST(CurveDomain, AtItsEdgesEveryValueIsASubstrate) {
    // Constants from 0 to far beyond any experiment, times up to the largest double: S stays
    // in [0, S0] and no derivative is NaN (one may be infinite: dS/dVmax where a rising
    // activity makes the working time infinite). Km/Kp and Km S0/Kp stay below 1e308.
    const double inf = std::numeric_limits<double>::infinity();
    const double affinities[] = {0.0, 1e-300, 1e-10, 1.0, 1e10, 1e100};
    const double rates[] = {0.0, 1e-300, 1e-10, 1.0, 1e10, 1e300};
    const double initial[] = {1e-10, 1.0, 1e10};
    const double thirds[] = {1e-10, 1.0, 1e10, 1e300, inf, -1e-10, -1.0, -1e10, -1e300};
    const double times[] = {0.0, 1e-300, 1e-5, 1.0, 1e5, 1e300, 1.7976931348623157e308};
    constexpr int N = sizeof(times) / sizeof(times[0]);
    for (const Law& law : every_law()) {
        for (const double km : affinities)
            for (const double vmax : rates)
                for (const double s0 : initial)
                    for (const double third : thirds) {
                        const double k[3] = {km, vmax, third};
                        if (!law_domain_holds(law, k, s0)) continue;
                        // The integrator's sensitivities need the rate's partial derivatives,
                        // of the order of Vmax/Km: doubles.
                        if (law.form == LawForm::ODE && km > 0.0 && vmax / km > 1e300) continue;
                        SubstratePoint out[N];
                        substrate_curve(law, k, s0, times, N, out);
                        for (int i = 0; i < N; ++i) {
                            const SubstratePoint& p = out[i];
                            const bool derivatives_are_numbers =
                                !std::isnan(p.ds_dk[0]) && !std::isnan(p.ds_dk[1]) &&
                                !std::isnan(p.ds_dk[2]) && !std::isnan(p.ds_ds0) &&
                                !std::isnan(p.ds_dt);
                            EXPECT_TRUE(p.s >= 0.0 && p.s <= s0 && derivatives_are_numbers)
                                << law.id << " k " << km << " " << vmax << " " << third << " S0 "
                                << s0 << " t " << times[i] << ": S " << p.s << " dS/dk "
                                << p.ds_dk[0] << " " << p.ds_dk[1] << " " << p.ds_dk[2]
                                << " dS/dS0 " << p.ds_ds0 << " dS/dt " << p.ds_dt;
                        }
                    }
    }
}

}  // namespace
