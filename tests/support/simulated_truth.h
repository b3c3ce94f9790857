// The simulated-truth check of a law: data made with known constants and a fixed noise, then
// the model engine's free fit of every constant from many starts. Each start must find the
// truth within two of its standard errors, and all must reach the same optimum.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "experiment/curves_model.h"
#include "statistics/model_fit.h"
#include "tests/support/progress_curves.h"

namespace testing_support {

// Numbers of a fixed generator, the same with every standard library.
class Draws {
  public:
    explicit Draws(std::uint64_t seed) : engine_(seed) {}
    // Uniform in (0, 1).
    double uniform() { return (static_cast<double>(engine_() >> 11) + 0.5) * 0x1p-53; }
    // Standard normal, by Box and Muller.
    double normal() {
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        return r * std::cos(6.283185307179586 * uniform());
    }

  private:
    std::mt19937_64 engine_;
};

// A curve of the data: S0 and `points` points `spacing` apart from time 0.
struct TruthCurve {
    double s0, spacing;
    int points;
};

// Data of the law rate(k, t, S, S0) (k the constants in index order) at the constants
// `truth`, each point after point 0 with normal noise of standard deviation `noise`, made by a
// fine Runge-Kutta run; then `starts` free fits of the model engine's law `law_id`, each from
// the truth times factors drawn log-uniformly between 0.3 and 3. Each must find the truth
// within two standard errors, and all the same optimum.
template <class Rate>
void check_simulated_truth(const char* law_id, const std::vector<double>& truth, Rate rate,
                           const std::vector<TruthCurve>& curves, double noise, int starts = 10) {
    Draws draws(20240611);
    std::vector<MeasuredCurve> measured;
    for (const TruthCurve& c : curves) {
        MeasuredCurve m;
        m.s0 = c.s0;
        for (int i = 0; i < c.points; ++i)
            m.time.push_back(i * c.spacing);
        const auto law = [&](double t, double s, double s0) { return rate(truth.data(), t, s, s0); };
        const std::vector<double> exact = runge_kutta_curve(law, c.s0, m.time);
        for (int i = 0; i < c.points; ++i) {
            m.value.push_back(exact[i] + (i == 0 ? 0.0 : noise * draws.normal()));
            m.compared.push_back(i > 0 && m.value.back() > 0.0);
        }
        measured.push_back(m);
    }
    const Model model = curves_model(*law_with_id(law_id), measured);
    const std::vector<int>& k = model.law_parameters[0];

    std::vector<double> optimum;
    for (int start = 0; start < starts; ++start) {
        std::vector<double> factor, from;
        for (std::size_t j = 0; j < truth.size(); ++j) {
            factor.push_back(0.3 * std::pow(10.0, draws.uniform()));
            from.push_back(factor[j] * truth[j]);
        }
        const ModelFit fit = fit_model(model, {{start_values(model, from)}, {}, false});
        char line[256];
        int length = std::snprintf(line, sizeof line, "start %d: from", start);
        for (std::size_t j = 0; j < truth.size(); ++j)
            length += std::snprintf(line + length, sizeof line - length, " %.3f", factor[j]);
        length += std::snprintf(line + length, sizeof line - length,
                                " x truth, RSS %.10e, (fitted - truth) / se:", fit.sum_of_squares);
        for (std::size_t j = 0; j < truth.size() && fit.made; ++j)
            length += std::snprintf(line + length, sizeof line - length, " %+.3f (%.6g)",
                                    (fit.x[k[j]] - truth[j]) / fit.constants[k[j]].standard_error,
                                    fit.x[k[j]]);
        std::printf("%s\n", line);
        ASSERT_TRUE(fit.made && fit.converged && fit.covariance.defined) << line;
        for (std::size_t j = 0; j < truth.size(); ++j)
            EXPECT_LE(std::fabs(fit.x[k[j]] - truth[j]), 2.0 * fit.constants[k[j]].standard_error)
                << "constant " << j << ", " << line;
        optimum.push_back(fit.sum_of_squares);
    }
    // The same optimum from every start: exact curves and an analytic Jacobian converge to it
    // within rounding.
    double lowest = optimum[0];
    for (const double v : optimum)
        lowest = std::fmin(lowest, v);
    for (int start = 0; start < starts; ++start)
        EXPECT_LE(optimum[start] - lowest, 1e-12 * lowest) << "start " << start;
}

}  // namespace testing_support
