// The conversion's uncertainty carried into the constants: closed forms where the constants
// scale with the calibration's factor, a blank's effect against a refit made here on curves
// shifted by hand, the re-conversion's round trip, and the intervals' widening.
#include "analysis/conversion_uncertainty.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <vector>

#include "experiment/curves_model.h"
#include "model/law.h"
#include "tests/support/michaelis_menten.h"

namespace {

constexpr double KM = 30.0, KCAT = 200.0, ENZYME = 0.01;  // uM, /min, uM
const std::vector<double> S0S = {20.0, 50.0, 100.0};

const Law& michaelis_menten() {
    return *law_with_id("michaelis_menten_law");
}

// Three curves of Michaelis-Menten, read as a signal (factor and blank); a product's curves
// hold S0 - P. `wobble`: a deterministic scatter, so that the fit has a residual.
ExperimentDescription description(bool product, bool point_0_added) {
    ExperimentDescription d;
    d.concentration = *formats::concentration_unit("uM");
    d.enzyme = d.concentration;
    d.time = *formats::time_unit("min");
    for (std::size_t k = 0; k < S0S.size(); ++k) {
        CurveRecord r;
        r.file = "A" + std::to_string(k + 1) + ".txt";
        r.source_concentration = d.concentration;
        r.measured = product ? formats::Measured::PRODUCT : formats::Measured::SUBSTRATE;
        r.point_0_added = point_0_added;
        r.s0 = S0S[k];
        r.enzyme = ENZYME;
        r.signal = SignalRecord{0.02, 0.0, 0.0, std::nullopt};
        d.curves.push_back(r);
    }
    d.index_curves();
    return d;
}

std::vector<MeasuredCurve> curves(bool wobble) {
    std::vector<MeasuredCurve> out;
    for (std::size_t k = 0; k < S0S.size(); ++k) {
        MeasuredCurve c;
        c.file = "A" + std::to_string(k + 1) + ".txt";
        c.s0 = S0S[k];
        for (int i = 0; i <= 12; ++i) {
            const double t = 5.0 * i;
            const double s = testing_support::substrate_at(c.s0, KM, KCAT * ENZYME, t);
            c.time.push_back(t);
            c.value.push_back(s + (wobble && i > 0 ? 0.05 * std::sin(1.7 * i + k) : 0.0));
            c.compared.push_back(i > 0);
        }
        out.push_back(c);
    }
    return out;
}

// The fit of the experiment's model from the truth, each S0 from its nominal value.
ModelFit fitted(const std::vector<MeasuredCurve>& c, const ExperimentDescription& d,
                const ExperimentChoices& choices, const std::vector<double>* from = nullptr) {
    const Model m = experiment_model(michaelis_menten(), c, &d, choices);
    std::vector<double> start;
    for (const Parameter& p : m.parameters)
        start.push_back(p.kind == ParameterKind::LAW ? (p.constant == 0 ? KM : KCAT)
                                                     : m.curves[p.curve].s0);
    return fit_model(m, {{from != nullptr ? *from : start}, {}, false, 1});
}

// Where the model holds Km and kcat.
std::vector<int> law_indices(const std::vector<MeasuredCurve>& c, const ExperimentDescription& d,
                             const ExperimentChoices& choices) {
    return experiment_model(michaelis_menten(), c, &d, choices).law_parameters[0];
}

// Km and kcat of the refit after the shift: what the report's refit does, by its parts.
ConversionRefit refit_of(const std::vector<MeasuredCurve>& c, const ExperimentDescription& d,
                         const ExperimentChoices& choices, const ModelFit& at) {
    const std::vector<int> law = law_indices(c, d, choices);
    return [&c, &d, choices, &at, law](const ConversionShift& shift, double sign) {
        const ModelFit f = fitted(shifted_curves(c, d, shift, sign), d, choices, &at.x);
        return f.made ? std::vector<double>{f.x[law[0]], f.x[law[1]]} : std::vector<double>();
    };
}

// Every concentration is (s - a) / b: with a = 0 and each S0 fitted, the curves scale by 1 / b
// and so do Km and kcat (Michaelis-Menten is homogeneous in concentration). The relative
// variance added to each is then the factor's, var(b) / b^2 (to within the central
// difference's (sigma / b)^2), whatever the intercept's variance is not.
TEST(ConversionUncertainty, ConstantsScaleWithTheCalibrationsFactor) {
    ExperimentDescription d = description(false, false);
    CalibrationRecord cal;
    cal.form = "linear";
    cal.b = 0.02;
    const double relative = 0.01;
    cal.covariance = {{0.0, 0.0}, {0.0, std::pow(relative * cal.b, 2)}};
    cal.dof = 10;
    cal.high = 200.0;
    cal.sources = {0};
    d.calibrations.push_back(cal);
    for (CurveRecord& r : d.curves)
        r.signal->calibration = 0;
    const std::vector<MeasuredCurve> c = curves(false);
    ExperimentChoices choices;
    choices.observation.fit_s0 = true;
    const ModelFit fit = fitted(c, d, choices);
    const std::vector<int> law = law_indices(c, d, choices);
    ASSERT_TRUE(fit.made);
    ASSERT_NEAR(fit.x[law[0]], KM, 1e-6);
    ASSERT_NEAR(fit.x[law[1]], KCAT, 1e-4);
    const ConversionPlan plan = conversion_plan(d, {"A1.txt", "A2.txt", "A3.txt"}, false);
    ASSERT_EQ(plan.sources.size(), 1u);
    EXPECT_EQ(plan.sources[0].directions.size(), 1u);  // the intercept is exact
    const auto shares = conversion_shares(plan, refit_of(c, d, choices, fit), 2, 1);
    for (int j = 0; j < 2; ++j) {
        ASSERT_EQ(shares[j].size(), 1u);
        EXPECT_EQ(shares[j][0].kind, "calibration");
        EXPECT_NEAR(shares[j][0].variance / (fit.x[law[j]] * fit.x[law[j]]), relative * relative,
                    1e-3 * relative * relative);
    }
    // Held as exact, nothing moves and the plan says so.
    const ConversionPlan exact = conversion_plan(d, {"A1.txt"}, true);
    EXPECT_TRUE(exact.sources.empty());
    EXPECT_NE(conversion_line(exact).find("taken as exact (--calibration-exact)"),
              std::string::npos);
}

// With the intercept uncertain too and correlated with the factor, the share is g^T V g, the
// gradient g found here by shifting the curves by hand along each coefficient alone
// (S = (s - a) / b: a moved by h gives S - h / b, b moved by h gives S b / (b + h)): the
// covariance is taken whole, which the standard errors alone would miss.
TEST(ConversionUncertainty, CalibrationsShareTakesTheCovarianceWhole) {
    ExperimentDescription d = description(false, false);
    CalibrationRecord cal;
    cal.form = "linear";
    cal.a = 0.0;
    cal.b = 0.02;
    const double sa = 4e-4, sb = 0.005 * cal.b, rho = -0.8;
    cal.covariance = {{sa * sa, rho * sa * sb}, {rho * sa * sb, sb * sb}};
    cal.dof = 10;
    cal.high = 200.0;
    cal.sources = {0};
    d.calibrations.push_back(cal);
    for (CurveRecord& r : d.curves)
        r.signal->calibration = 0;
    const std::vector<MeasuredCurve> c = curves(true);
    ExperimentChoices choices;
    choices.observation.fit_s0 = true;
    const ModelFit fit = fitted(c, d, choices);
    ASSERT_TRUE(fit.made);
    const std::vector<int> law = law_indices(c, d, choices);
    const auto shares = conversion_shares(conversion_plan(d, {"A1.txt"}, false),
                                          refit_of(c, d, choices, fit), 2, 1);
    for (int j = 0; j < 2; ++j) {
        double g[2];
        for (int coefficient = 0; coefficient < 2; ++coefficient) {
            const double h = coefficient == 0 ? sa : sb;
            double at[2];
            for (int side = 0; side < 2; ++side) {
                const double step = side == 0 ? h : -h;
                std::vector<MeasuredCurve> moved = c;
                for (MeasuredCurve& m : moved)
                    for (double& v : m.value)
                        v = coefficient == 0 ? v - step / cal.b : v * cal.b / (cal.b + step);
                at[side] = fitted(moved, d, choices, &fit.x).x[law[j]];
            }
            g[coefficient] = (at[0] - at[1]) / (2.0 * h);
        }
        const double whole =
            g[0] * g[0] * sa * sa + g[1] * g[1] * sb * sb + 2.0 * rho * g[0] * g[1] * sa * sb;
        const double alone = g[0] * g[0] * sa * sa + g[1] * g[1] * sb * sb;
        ASSERT_GT(std::fabs(whole - alone), 0.1 * whole);
        EXPECT_NEAR(shares[j][0].variance, whole, 1e-2 * whole);
    }
}

// A blank's error moves every product concentration by delta / factor: its share is the
// refit on curves shifted by hand here, value + delta / f (the file holds S0 - P).
TEST(ConversionUncertainty, BlanksShareIsTheRefitOnShiftedCurves) {
    ExperimentDescription d = description(true, true);
    BlankRecord blank;
    blank.column = "B1";
    blank.unit = "signal";
    blank.mean = 0.05;
    blank.standard_error = 0.004;
    blank.n = 12;
    d.blanks.push_back(blank);
    for (CurveRecord& r : d.curves) {
        r.measured_blank = 0;
        r.signal->blank = blank.mean;
    }
    std::vector<MeasuredCurve> c = curves(true);
    for (MeasuredCurve& m : c)
        m.value[0] = m.s0;  // point 0 written at S0 by the import: no read, never moved
    const ExperimentChoices choices;
    const ModelFit fit = fitted(c, d, choices);
    ASSERT_TRUE(fit.made);
    const ConversionPlan plan = conversion_plan(d, {"A1.txt", "A2.txt", "A3.txt"}, false);
    ASSERT_EQ(plan.sources.size(), 1u);
    EXPECT_EQ(plan.sources[0].kind, "blank");
    EXPECT_EQ(plan.sources[0].dof, 11.0);
    const auto shares = conversion_shares(plan, refit_of(c, d, choices, fit), 2, 1);

    std::vector<double> km(2);
    for (int side = 0; side < 2; ++side) {
        std::vector<MeasuredCurve> moved = c;
        const double delta = (side == 0 ? 1.0 : -1.0) * *blank.standard_error;
        for (MeasuredCurve& m : moved)
            for (std::size_t i = 1; i < m.value.size(); ++i)
                m.value[i] += delta / 0.02;
        km[side] = fitted(moved, d, choices, &fit.x).x[law_indices(c, d, choices)[0]];
    }
    const double expected = std::pow(0.5 * (km[0] - km[1]), 2);
    ASSERT_GT(expected, 1e-6);
    EXPECT_NEAR(shares[0][0].variance, expected, 1e-9 * expected);
}

// Converted again without a shift, every value comes back (a quadratic's root on its branch, a
// product's S0 - P, point 0 written by the import untouched); a blank subtracted from the same
// plate's standards cancels and moves nothing.
TEST(ConversionUncertainty, ConversionRoundTripsAndABlankCancelsInItsPlatesCalibration) {
    struct Case {
        bool product, point_0_added;
        double q;
    };
    for (const Case& k :
         {Case{false, false, 0.0}, Case{true, true, -3e-5}, Case{true, false, 2e-5}}) {
        ExperimentDescription d = description(k.product, k.point_0_added);
        CalibrationRecord cal;
        cal.a = 0.04;
        cal.b = 0.018;
        cal.q = k.q;
        cal.high = 150.0;
        cal.covariance = {{1e-6, 0.0, 0.0}, {0.0, 1e-8, 0.0}, {0.0, 0.0, 1e-12}};
        cal.dof = 9;
        cal.sources = {0};
        d.calibrations.push_back(cal);
        BlankRecord blank;
        blank.column = "B1";
        blank.standard_error = 0.001;
        blank.n = 30;
        d.blanks.push_back(blank);
        for (CurveRecord& r : d.curves) {
            r.signal = SignalRecord{cal.b, cal.a, cal.q, 0};
            r.measured_blank = 0;
        }
        const std::vector<MeasuredCurve> c = curves(true);
        const ConversionPlan plan = conversion_plan(d, {"A1.txt", "A2.txt"}, false);
        EXPECT_EQ(plan.cancelled, (std::vector<std::string>{"blank 'B1'"}));
        ASSERT_EQ(plan.sources.size(), 1u);
        EXPECT_EQ(plan.sources[0].directions.size(), 3u);
        ConversionShift none;
        none.calibration = 0;
        none.coefficients = {0.0, 0.0, 0.0};
        ConversionShift blank_only;
        blank_only.blank = 0;
        blank_only.blank_shift = 0.01;
        for (const ConversionShift& shift : {none, blank_only}) {
            const std::vector<MeasuredCurve> back = shifted_curves(c, d, shift, 1.0);
            for (std::size_t j = 0; j < c.size(); ++j)
                for (std::size_t i = 0; i < c[j].value.size(); ++i)
                    EXPECT_NEAR(back[j].value[i], c[j].value[i], 1e-10);
        }
        // The intercept alone moves a substrate's reads by -delta a / b, a product's by +.
        ConversionShift intercept = none;
        intercept.coefficients[0] = 0.0018;
        if (k.q == 0.0) {
            const std::vector<MeasuredCurve> moved = shifted_curves(c, d, intercept, 1.0);
            EXPECT_NEAR(moved[1].value[4] - c[1].value[4], (k.product ? 1.0 : -1.0) * 0.1, 1e-10);
        }
    }
}

// The fit's interval widened: h' = t(nu) sqrt((h / t(nu_fit))^2 + var); at many degrees of
// freedom t = 1.95996. A skewed profile keeps its skew; one reaching 0 becomes a bound; a
// bound stays the fit's.
TEST(ConversionUncertainty, IntervalsWidenBySharesAndAValueReachingZeroIsABound) {
    const double many = 1e7;
    const double t = boost::math::quantile(boost::math::students_t(many), 0.975);
    ConversionPlan plan;
    ConstantResult fit;
    fit.estimate = Estimate::VALUE;
    fit.value = 10.0;
    fit.standard_error = 1.0;
    fit.low = 10.0 - 1.5 * t;
    fit.high = 10.0 + 2.5 * t;
    const std::vector<ConversionShare> shares = {{"calibration", 2.0, many}, {"blank", 1.0, many}};
    const ConstantResult wide = with_conversion(fit, shares, plan, many);
    EXPECT_NEAR(wide.standard_error, 2.0, 1e-12);
    EXPECT_NEAR(wide.low, 10.0 - t * std::sqrt(1.5 * 1.5 + 3.0), 1e-6);
    EXPECT_NEAR(wide.high, 10.0 + t * std::sqrt(2.5 * 2.5 + 3.0), 1e-6);
    EXPECT_EQ(wide.includes, (std::vector<std::string>{"fit", "calibration", "blank"}));

    ConstantResult near_zero = fit;
    near_zero.low = 10.0 - t;
    const ConstantResult bound = with_conversion(near_zero, {{"blank", 30.0, many}}, plan, many);
    EXPECT_EQ(bound.estimate, Estimate::BELOW);
    EXPECT_NEAR(bound.high, 10.0 + t * std::sqrt(2.5 * 2.5 + 30.0), 1e-6);
    EXPECT_TRUE(std::isnan(bound.standard_error));

    ConstantResult above;
    above.estimate = Estimate::ABOVE;
    above.value = 100.0;
    above.standard_error = above.high = std::nan("");
    above.low = 40.0;
    const ConstantResult kept = with_conversion(above, shares, plan, many);
    EXPECT_EQ(kept.estimate, Estimate::ABOVE);
    EXPECT_EQ(kept.low, 40.0);
    EXPECT_EQ(kept.includes, (std::vector<std::string>{"fit"}));
}

}  // namespace
