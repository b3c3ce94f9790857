// The derivatives of the exact curves, dS/dk_j, dS/dS0 and dS/dt, against central differences
// of the values and against the integrator's forward sensitivities, on every curve of the
// reference table.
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

// A derivative is compared as the change of S, in units of S0, for a relative change of the
// variable (v dS/dv / S0): what a fit sees. A variable at 0 (kd) is measured against its
// natural scale instead (1 over the curve's span), and t against itself, point by point.
struct Variable {
    int index;  // of the constant; VARIABLE_S0 or VARIABLE_T for those
    double scale;
};
constexpr int VARIABLE_S0 = -1;
constexpr int VARIABLE_T = -2;

double scale_at(Variable v, double t) {
    return v.index == VARIABLE_T ? t : v.scale;
}

// S at every time with the variable moved by `step` times its scale.
std::vector<double> moved(const Law& law, std::vector<double> k, double s0,
                          std::vector<double> times, Variable v, double step) {
    if (v.index >= 0) k[v.index] += step * v.scale;
    if (v.index == VARIABLE_S0) s0 += step * v.scale;
    if (v.index == VARIABLE_T)
        for (double& t : times)
            t += step * t;
    std::vector<SubstratePoint> out(times.size());
    substrate_curve(law, k.data(), s0, times.data(), static_cast<int>(times.size()), out.data(),
                    false);
    std::vector<double> s;
    for (const SubstratePoint& p : out)
        s.push_back(p.s);
    return s;
}

double derivative(const SubstratePoint& p, Variable v) {
    if (v.index >= 0) return p.ds_dk[v.index];
    return v.index == VARIABLE_S0 ? p.ds_ds0 : p.ds_dt;
}

// The variables of a curve. A constant without bound (a divisor of +infinity) has derivative
// 0, checked apart; Km = 0 cannot be moved both ways (below 0 is outside the domain).
std::vector<Variable> variables(const Law& law, const model_reference::Curve& c) {
    std::vector<Variable> out;
    for (int j = 0; j < static_cast<int>(c.k.size()); ++j) {
        if (std::isinf(c.k[j])) continue;
        if (c.k[j] == 0.0 && law.constants[j].role != ConstantRole::DECAY_RATE) continue;
        const double scale = c.k[j] != 0.0 ? std::fabs(c.k[j]) : 1.0 / c.times.back();
        out.push_back({j, scale});
    }
    out.push_back({VARIABLE_S0, c.s0});
    out.push_back({VARIABLE_T, 0.0});
    return out;
}

std::string name(const Law& law, Variable v) {
    if (v.index >= 0) return law.constants[v.index].name;
    return v.index == VARIABLE_S0 ? "S0" : "t";
}

// The relative steps of the central differences. A curve that runs far (u = ln(S0/S) up to
// 1e5 in the table) turns on a scale of 1/u of its constants: the steps run from coarse to
// fine, and the derivative must match the difference at one of them. A wrong formula matches
// none: it is off by a good part of the derivative at every step.
constexpr double STEPS[] = {1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};

TEST(CurveDerivatives, MatchCentralDifferencesOfTheValues) {
    // At the best step the difference is good to some 1e-11 of S0 (rounding 1e-16 over the
    // step, truncation the step squared times the third derivative).
    constexpr double TOLERANCE = 1e-8;
    std::map<std::string, double> worst;
    for (const model_reference::Curve& c : model_reference::curves()) {
        const Law& law = *law_with_id(c.law);
        const int n = static_cast<int>(c.times.size());
        std::vector<SubstratePoint> exact(n);
        substrate_curve(law, c.k.data(), c.s0, c.times.data(), n, exact.data());
        for (const Variable v : variables(law, c)) {
            std::vector<double> best(n, std::numeric_limits<double>::infinity());
            for (const double step : STEPS) {
                const auto up = moved(law, c.k, c.s0, c.times, v, step);
                const auto down = moved(law, c.k, c.s0, c.times, v, -step);
                for (int i = 0; i < n; ++i) {
                    const double scale = scale_at(v, c.times[i]);
                    const double difference = (up[i] - down[i]) / (2.0 * step);  // v dS/dv
                    best[i] = std::min(
                        best[i], std::fabs(difference - derivative(exact[i], v) * scale) / c.s0);
                }
            }
            for (int i = 0; i < n; ++i) {
                if (v.index == VARIABLE_T && c.times[i] == 0.0) continue;  // t < 0: no point
                double& w = worst[law.id + " " + name(law, v)];
                w = std::max(w, best[i]);
                EXPECT_LT(best[i], TOLERANCE)
                    << law.id << " d/d" << name(law, v) << " k0 " << c.k[0] << " k1 " << c.k[1]
                    << " S0 " << c.s0 << " t " << c.times[i] << ": " << derivative(exact[i], v);
            }
        }
        for (int j = 0; j < static_cast<int>(c.k.size()); ++j) {
            if (!std::isinf(c.k[j])) continue;
            for (const SubstratePoint& p : exact)
                EXPECT_EQ(p.ds_dk[j], 0.0) << law.id;
        }
    }
    for (const auto& [what, error] : worst)
        std::cout << "  " << what << ": worst against differences " << error << std::endl;
}

TEST(CurveDerivatives, MatchTheIntegratorsSensitivities) {
    // Integrated with the curve to the integrator's tolerance; Km = 0, where S runs out with a
    // corner, is the integrated forms' alone.
    constexpr double TOLERANCE = 1e-9;
    std::map<std::string, double> worst;
    for (const model_reference::Curve& c : model_reference::curves()) {
        if (c.k[0] == 0.0) continue;
        const Law& law = *law_with_id(c.law);
        const int n = static_cast<int>(c.times.size());
        std::vector<SubstratePoint> exact(n), integrated(n);
        substrate_curve(law, c.k.data(), c.s0, c.times.data(), n, exact.data());
        ode_curve(law, c.k.data(), c.s0, c.times.data(), n, integrated.data(), true);
        for (const Variable v : variables(law, c)) {
            for (int i = 0; i < n; ++i) {
                const double error =
                    std::fabs(derivative(integrated[i], v) - derivative(exact[i], v)) *
                    scale_at(v, c.times[i]) / c.s0;
                double& w = worst[law.id + " " + name(law, v)];
                w = std::max(w, error);
                EXPECT_LT(error, TOLERANCE)
                    << law.id << " d/d" << name(law, v) << " k0 " << c.k[0] << " k1 " << c.k[1]
                    << " S0 " << c.s0 << " t " << c.times[i] << ": " << derivative(exact[i], v)
                    << " against " << derivative(integrated[i], v);
            }
        }
    }
    for (const auto& [what, error] : worst)
        std::cout << "  " << what << ": worst against the integrator " << error << std::endl;
}

}  // namespace
