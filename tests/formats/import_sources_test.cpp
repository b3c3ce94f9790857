// velkor-import's round three: the calibration from standards (against closed-form least
// squares), the reads the command line leaves out, and several sources into one folder.
#include <gtest/gtest.h>

#include <cmath>

#include "import/calibration.h"
#include "import/import_run.h"
#include "import/problem_builder.h"
#include "import/read_selection.h"

namespace {

using namespace velkor_import;

std::vector<formats::StandardWell> standards(const std::vector<double>& conc,
                                             const std::vector<double>& signal) {
    std::vector<formats::StandardWell> wells;
    for (std::size_t k = 0; k < conc.size(); ++k) {
        formats::StandardWell w;
        w.name = w.well = "C" + std::to_string(k + 1);
        w.concentration = conc[k];
        w.unit = *formats::concentration_unit("uM");
        // Two reads about the well's mean.
        w.reads = {{0.0, signal[k] - 0.001, 2}, {30.0, signal[k] + 0.001, 3}};
        wells.push_back(w);
    }
    return wells;
}

Calibration fit(const std::vector<formats::StandardWell>& wells) {
    std::vector<const formats::StandardWell*> pointers;
    for (const formats::StandardWell& w : wells)
        pointers.push_back(&w);
    return fit_calibration(pointers, "plate.csv");
}

}  // namespace

// The line is the closed form of simple regression: b = Sxy / Sxx, a = ybar - b xbar,
// var b = s^2 / Sxx, var a = s^2 (1 / n + xbar^2 / Sxx), cov = -xbar s^2 / Sxx. Exact
// quadratics are found exactly; one that turns back inside the range is not taken.
TEST(Calibration, TheFormByAICcAndItsCovariance) {
    const std::vector<double> conc = {0, 10, 20, 40, 60, 80, 100};
    const std::vector<double> noise = {0.002, -0.003, 0.001, 0.002, -0.001, -0.002, 0.001};
    std::vector<double> line;
    for (std::size_t k = 0; k < conc.size(); ++k)
        line.push_back(0.05 + 0.0136 * conc[k] + noise[k]);
    const Calibration c = fit(standards(conc, line));
    const double n = 7, xbar = 310.0 / 7;
    double ybar = 0, sxx = 0, sxy = 0, rss = 0;
    for (double y : line)
        ybar += y / n;
    for (std::size_t k = 0; k < conc.size(); ++k)
        sxx += (conc[k] - xbar) * (conc[k] - xbar), sxy += (conc[k] - xbar) * (line[k] - ybar);
    const double b = sxy / sxx, a = ybar - b * xbar;
    for (std::size_t k = 0; k < conc.size(); ++k)
        rss += std::pow(line[k] - a - b * conc[k], 2);
    const double s2 = rss / (n - 2);
    EXPECT_FALSE(c.quadratic);
    EXPECT_NEAR(c.a, a, 1e-12);
    EXPECT_NEAR(c.b, b, 1e-14);
    EXPECT_NEAR(c.covariance[1][1], s2 / sxx, 1e-9 * s2 / sxx);
    EXPECT_NEAR(c.covariance[0][0], s2 * (1 / n + xbar * xbar / sxx), 1e-9 * s2);
    EXPECT_NEAR(c.covariance[0][1], -xbar * s2 / sxx, 1e-9 * xbar * s2 / sxx);
    EXPECT_NEAR(c.residual_sd, std::sqrt(s2), 1e-12);
    EXPECT_NEAR(c.aicc_linear, n * std::log(rss / n) + 4 + 12 / (n - 3), 1e-9);
    EXPECT_NEAR(c.read_sd, 0.001 * std::sqrt(2.0), 1e-12);  // each well's two reads
    // The range: the standards' fitted signals widened by 3 times the larger noise.
    EXPECT_NEAR(c.signal_high, a + b * 100 + 3 * std::sqrt(s2), 1e-12);

    // A bend the detector makes, without noise: the quadratic, exactly; the inverse on its
    // branch through the range, for a falling signal too.
    for (const double sign : {1.0, -1.0}) {
        std::vector<double> bent;
        for (double x : conc)
            bent.push_back(sign * (0.04 + 0.018 * x - 3e-5 * x * x));
        const Calibration q = fit(standards(conc, bent));
        EXPECT_TRUE(q.quadratic);
        EXPECT_NEAR(q.q, sign * -3e-5, 1e-13);
        for (double x : {0.0, 12.5, 55.0, 100.0})
            EXPECT_NEAR(q.concentration_of(q.signal_of(x)), x, 1e-9) << x << " " << sign;
    }
    // A parabola whose top lies inside the standards' range gives no concentration there.
    std::vector<double> turning;
    for (double x : conc)
        turning.push_back(0.04 + 0.03 * x - 3e-4 * x * x);
    const Calibration t = fit(standards(conc, turning));
    EXPECT_FALSE(t.quadratic);
    EXPECT_NE(t.why_linear.find("turns back within the standards' range"), std::string::npos);

    EXPECT_THROW(fit(standards({0, 10}, {0.05, 0.2})), formats::InputError);
    EXPECT_THROW(fit(standards({10, 10, 10}, {0.2, 0.21, 0.19})), formats::InputError);
}

// The counts at their limits: 3 wells at 2 concentrations make a line; the quadratic is tried
// from 5 wells at 3 concentrations, not from 4 wells, nor from 5 at 2 concentrations; a signal
// exactly at either end of the range converts, and one just past it does not.
TEST(Calibration, EachCountAtItsLimitAndOneShort) {
    const auto bent = [](const std::vector<double>& conc) {
        std::vector<double> s;
        for (double x : conc)
            s.push_back(0.04 + 0.018 * x - 3e-5 * x * x);
        return s;
    };
    const Calibration three = fit(standards({0, 0, 50}, {0.05, 0.05, 0.95}));
    EXPECT_EQ(three.n, 3);
    EXPECT_NEAR(three.b, 0.018, 1e-15);
    const std::vector<double> four = {0, 30, 60, 100}, five = {0, 20, 40, 70, 100};
    EXPECT_FALSE(fit(standards(four, bent(four))).quadratic);
    EXPECT_TRUE(std::isnan(fit(standards(four, bent(four))).aicc_quadratic));
    EXPECT_TRUE(fit(standards(five, bent(five))).quadratic);
    const std::vector<double> two_levels = {0, 0, 0, 100, 100};
    EXPECT_TRUE(std::isnan(fit(standards(two_levels, bent(two_levels))).aicc_quadratic));

    const Calibration c = fit(standards({0, 50, 100}, {0.05, 0.95, 1.85}));
    EXPECT_TRUE(c.in_range(c.signal_low));
    EXPECT_TRUE(c.in_range(c.signal_high));
    EXPECT_FALSE(c.in_range(std::nextafter(c.signal_low, -1.0)));
    EXPECT_FALSE(c.in_range(std::nextafter(c.signal_high, 2.0)));
}

// A curve read as signals: each read converted within the range, the others left out with
// their reason (or converted when asked), S0 in the standards' unit, the conversion recorded.
TEST(Calibration, ConvertsACurvesSignals) {
    Calibration c = fit(standards({0, 50, 100}, {0.05, 0.05 + 0.9, 0.05 + 1.8}));
    formats::SourceCurve curve;
    curve.name = "A1";
    curve.places = "line";
    curve.conc = *formats::concentration_unit("mM");
    curve.nominal_s0 = 0.2;  // mM
    curve.signal_factor = 1.0;
    curve.blank = 0.01;
    curve.points = {{0, 0.05, 2}, {30, 0.95, 3}, {60, 1.85, 4}, {90, 2.5, 5}};
    formats::SourceCurve wider = curve;
    convert_curve(curve, c, 0);
    ASSERT_EQ(curve.points.size(), 3u);
    EXPECT_NEAR(curve.points[1].value, 50.0, 1e-9);
    EXPECT_EQ(curve.left_out.at(0).where, "line 5");
    EXPECT_EQ(curve.left_out[0].reason.find("signal beyond the standards' range"), 0u);
    EXPECT_EQ(c.left_out, 1);
    EXPECT_NEAR(*curve.nominal_s0, 200.0, 1e-12);
    EXPECT_EQ(curve.conc.name, "uM");
    EXPECT_NEAR(curve.blank, 0.01 + 0.05, 1e-12);
    EXPECT_NEAR(*curve.signal_factor, 0.018, 1e-12);
    c.extrapolate = true;
    convert_curve(wider, c, 0);
    EXPECT_NEAR(wider.points.back().value, (2.5 - 0.05) / 0.018, 1e-9);
    EXPECT_EQ(c.converted_beyond, 1);
}

TEST(ReadSelection, AWindowsTimesCarryTheirUnits) {
    const auto minutes = formats::time_unit("min");
    struct Case {
        const char* text;
        std::optional<formats::Unit> unit;
        double from, to;
    };
    for (const Case& k : {Case{"0,5min", std::nullopt, 0, 300}, Case{"30s,2 min", {}, 30, 120},
                          Case{"1,2", minutes, 60, 120}, Case{"0.5,1h", {}, 1800, 3600}}) {
        const TimeWindow w = parse_import_window(k.text, k.unit);
        EXPECT_DOUBLE_EQ(w.from, k.from) << k.text;
        EXPECT_DOUBLE_EQ(w.to, k.to) << k.text;
    }
    for (const char* bad : {"1,2", "2min,60s", "a,b", "0,5 parsecs", "0", "0,1,2min", "5min,"})
        EXPECT_THROW(parse_import_window(bad, std::nullopt), UsageError) << bad;
}

// Reads left out by number, window, ceiling and count; point 0, where S0 holds, is never
// lost: a nominal S0 takes the place of a read left out, an S0 that is the read keeps it.
TEST(ReadSelection, LeavesOutWhatTheCommandLineNames) {
    formats::Dataset set;
    set.source = "t.csv";
    for (const char* name : {"A1 (10 uM)", "B1 (10 uM)", "C1"}) {
        formats::SourceCurve c;
        c.name = c.column = name;
        c.well = std::string(name).substr(0, 2);
        c.places = "line";
        c.conc = *formats::concentration_unit("uM");
        c.time = *formats::time_unit("s");
        if (c.well != "C1") c.nominal_s0 = 10.0, c.nominal_from = "header";
        for (int i = 0; i < 6; ++i)
            c.points.push_back({30.0 * i, 10.0 - i, i + 2});
        set.curves.push_back(c);
    }
    BuildOptions o;
    o.time_unit = formats::time_unit("s");
    std::string error;
    ASSERT_TRUE(parse_exclusions("A1:2-3;C1:0", o.selection.exclusions, error)) << error;
    o.selection.max_signal = 9.5;
    o.selection.window = TimeWindow{0, 120};
    Problem p = build_problem(set, o);
    const ProblemCurve &a = p.curves[0], &b = p.curves[1], &c = p.curves[2];
    // A1: 10 at 0 s over the ceiling, replaced by '0 10'; points 2 and 3 excluded; 150 s
    // outside the window.
    EXPECT_TRUE(a.added_point_0);
    std::vector<double> kept;
    for (const Point& q : a.points)
        kept.push_back(q.time);
    EXPECT_EQ(kept, (std::vector<double>{0, 30, 120}));
    std::vector<int> numbers;
    for (const SelectedOut& out : a.selection_out)
        numbers.push_back(out.point);
    EXPECT_EQ(numbers, (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(a.left_out.at(1).reason, "excluded (--exclude)");
    EXPECT_EQ(b.points.size(), 5u);  // its point 0 replaced, 150 s out
    // C1: S0 is its first read, which stays though the ceiling and the exclusion name it.
    EXPECT_FALSE(c.added_point_0);
    EXPECT_EQ(c.points.front().place, 2);
    EXPECT_NE(c.warnings.at(0).find("is S0 itself"), std::string::npos);
    // --first 2 keeps two reads after an added point 0.
    BuildOptions first;
    first.selection.first = 2;
    p = build_problem(set, first);
    EXPECT_EQ(p.curves[0].points.size(), 2u);
    EXPECT_EQ(p.curves[0].selection_out.front().reason, "beyond the first 2 (--first)");
    // An exclusion names one curve, and a point it has.
    for (const char* bad : {"Z1:1", "A1:6"}) {
        BuildOptions wrong;
        ASSERT_TRUE(parse_exclusions(bad, wrong.selection.exclusions, error));
        EXPECT_THROW(build_problem(set, wrong), formats::InputError) << bad;
    }
}

// Two plates, each a source: their curves carry the plate, first among their labels, and in
// their files' names; a layout's plate column assigns its wells; a plate without standards
// takes the calibration of all of them.
TEST(Sources, SeveralPlatesIntoOneFolder) {
    // p1 holds standards of 0, 50 and 100 uM of the product (0.05 + 0.018 c) beside a well;
    // p2 a well alone.
    const std::string p1 =
        "Time (s),A1,C1,C2,C3\n0,0.05,0.05,0.95,1.85\n60,0.5,0.05,0.95,1.85\n"
        "120,0.95,0.05,0.95,1.85\n180,1.4,0.05,0.95,1.85\n";
    const std::string p2 = "Time (s),A1\n0,0.05\n60,0.5\n120,0.95\n180,1.4\n240,2.5\n";
    const std::string layout =
        "well,plate,s0 (uM),measured,standard (uM),variant\n"
        "A1,p1,200,product,,wt\nC1,p1,,,0,\nC2,p1,,,50,\nC3,p1,,,100,\n"
        "A1,p2,200,product,,m1\n";
    ImportOptions options;
    options.build.time_unit = formats::time_unit("s");
    const std::vector<InputFile> sources = {{"a/p1.csv", p1}, {"b/p2.csv", p2}};
    const ImportResult r = run_import(sources, {{"layout.csv", layout}}, options);
    ASSERT_EQ(r.sources.size(), 2u);
    EXPECT_EQ(r.sources[1].plate, "p2");
    ASSERT_EQ(r.problem.curves.size(), 2u);
    const ProblemCurve& c = r.problem.curves[1];
    EXPECT_EQ(c.file, "p2_A1.txt");
    EXPECT_EQ(c.labels.front(), (std::pair<std::string, std::string>{"plate", "p2"}));
    EXPECT_EQ(c.labels.back(), (std::pair<std::string, std::string>{"variant", "m1"}));
    ASSERT_EQ(r.calibrations.size(), 2u);  // p1's own, and all plates' for p2
    EXPECT_EQ(r.calibrations[1].plate, "all plates");
    EXPECT_EQ(*c.calibration, 1);
    EXPECT_NEAR(c.points[2].value, 200.0 - 50.0, 1e-9);  // 0.95: 50 uM of product
    EXPECT_EQ(c.points.size(), 4u);                      // 2.5 beyond the top standard
    EXPECT_NE(r.summary.find("sources (2), each a plate:"), std::string::npos);
    // Standards of one concentration calibrate nothing.
    std::string one = layout;
    for (const char* level : {",,,50,", ",,,100,"})
        one.replace(one.find(level), std::string(level).size(), ",,,0,");
    EXPECT_THROW(run_import(sources, {{"layout.csv", one}}, options), formats::InputError);
    // A plate the sources do not have is said; a layout of none of theirs is another's.
    const ImportResult more =
        run_import(sources, {{"layout.csv", layout + "A3,p9,10,,,\n"}}, options);
    EXPECT_NE(more.summary.find("layout layout.csv: 1 plate not among the sources (p9), 1 well "
                                "without a curve"),
              std::string::npos);
    EXPECT_THROW(run_import(sources, {{"layout.csv", "well,plate,s0 (uM)\nA1,p9,10\n"}}, options),
                 formats::InputError);
    // Layouts in another number than the sources.
    EXPECT_THROW(run_import({sources[0], sources[1], {"c/p3.csv", p2}},
                            {{"l1.csv", layout}, {"l2.csv", layout}}, options),
                 UsageError);
    // Two sources of one name are one plate twice.
    EXPECT_THROW(run_import({sources[0], {"c/p1.csv", p1}}, {}, options), formats::InputError);
}

// The parts of a source not read, in the summary: named by their file where there are two
// sources or more, by their lines alone from one.
TEST(Sources, PartsNotReadNamedByTheirFileFromTwoSources) {
    // SoftMax Pro plate format: rows A and B of columns 1 and 2, then a reduced grid.
    const std::string plate =
        "##BLOCKS= 1\r\n"
        "Plate:\tP\t1,1\tPlateFormat\tKinetic\tAbsorbance\tRaw\tFALSE\t2\t20\t20\t\t\t\t1\t340\t1\t"
        "2\t4\t\r\n"
        "Time(hh:mm:ss)\tTemperature(C)\t1\t2\t\t\r\n"
        "0:00\t37.0\t0.50\t0.40\t\t\r\n\t\t0.30\t0.20\t\t\r\n\t\t\r\n"
        "0:20\t37.1\t0.45\t0.36\t\t\r\n\t\t0.27\t0.18\t\t\r\n\t\t\r\n"
        "\t\t1\t2\t\r\n\t\t3\t4\t\r\n\t\t\r\n~End\r\n";
    ImportOptions options;
    options.build.time_unit = formats::time_unit("s");
    options.table.conc_unit = formats::concentration_unit("mM");
    const std::string region = ": lines 10\u201311: the reduced-data grid of plate 'P'";
    const ImportResult two = run_import({{"a/p1.txt", plate}, {"b/p2.txt", plate}}, {}, options);
    EXPECT_NE(two.summary.find("\n  a/p1.txt" + region), std::string::npos) << two.summary;
    EXPECT_NE(two.summary.find("\n  b/p2.txt" + region), std::string::npos) << two.summary;
    const ImportResult one = run_import({{"a/p1.txt", plate}}, {}, options);
    EXPECT_NE(one.summary.find("\n  lines 10\u201311: the reduced-data grid"), std::string::npos)
        << one.summary;
}
