/*
 * Builds a calibration of signal against concentration from standard wells and turns curves' reads
 * into concentrations with it. fit_calibration averages each well's reads, fits a line, and takes
 * a quadratic instead only when there are enough wells and levels, its AICc is lower and its slope
 * keeps one sign over the standards' range. It then widens the fitted signal range by the larger
 * of the residual and read-to-read noise. convert_curve uses that range and concentration_of on
 * each point, and counts its leave-outs and extrapolations on the shared Calibration.
 * measured_blank summarises blank reads with their sd and standard error.
 */
#include "import/calibration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "formats/table_cells.h"
#include "formats/text_encoding.h"
#include "initial_rates/polynomial_fit.h"
#include "statistics/information_criterion.h"

namespace velkor_import {

namespace {

using formats::brief_number;

// The wells' means, each concentration in the first well's unit.
std::vector<StandardMean> standard_means(const std::vector<const formats::StandardWell*>& wells,
                                         const std::string& where, formats::Unit& unit) {
    std::vector<StandardMean> means;
    for (const formats::StandardWell* w : wells) {
        if (w->reads.empty())
            throw formats::InputError(
                where + ": standard well '" + w->name + "': no read to calibrate with" +
                (w->fault.empty() ? " (every cell empty)" : " (" + w->fault + ")"));
        // The first well fixes the unit, and each later well's concentration is converted into it,
        // so all the levels compare in one unit.
        if (means.empty()) unit = w->unit;
        StandardMean m;
        m.name = w->name;
        m.well = w->well;
        m.concentration = formats::convert(w->concentration, w->unit, unit);
        double sum = 0.0;
        for (const formats::SourcePoint& p : w->reads) {
            m.reads.push_back(p.value);
            sum += p.value;
        }
        // The throw above guarantees at least one read, so this never divides by zero.
        m.signal = sum / static_cast<double>(m.reads.size());
        // A well with a single read gets no sd here.
        if (m.reads.size() > 1) {
            double ss = 0.0;
            for (double r : m.reads)
                ss += (r - m.signal) * (r - m.signal);
            m.sd = std::sqrt(ss / static_cast<double>(m.reads.size() - 1));
        }
        means.push_back(std::move(m));
    }
    return means;
}

// The read-to-read sd within the wells, pooled: sqrt(sum of squares / sum of (n_w - 1)).
double pooled_read_sd(const std::vector<StandardMean>& means) {
    double ss = 0.0, dof = 0.0;
    for (const StandardMean& m : means) {
        for (double r : m.reads)
            ss += (r - m.signal) * (r - m.signal);
        // A well with one read adds no degrees of freedom. If every well has one read, dof stays 0
        // and the result is NaN.
        dof += static_cast<double>(m.reads.size()) - 1.0;
    }
    return dof > 0.0 ? std::sqrt(ss / dof) : std::nan("");
}

std::size_t distinct(const std::vector<double>& values) {
    return std::set<double>(values.begin(), values.end()).size();
}

// The slope's sign is the same, and not 0, over the whole range.
bool monotone(double b, double q, double low, double high) {
    // The slope of a + b c + q c^2 is b + 2 q c, which is linear in c, so it keeps one sign on
    // [low, high] exactly when its two ends share a sign. For example, b = 1, q = -0.1 over 0..10
    // gives 1 and -1, so the curve is not monotone.
    const double at_low = b + 2.0 * q * low, at_high = b + 2.0 * q * high;
    return at_low * at_high > 0.0;
}

void take_fit(const PolynomialFit& fit, Calibration& c) {
    c.a = fit.c[0];
    c.b = fit.c[1];
    // A line fit has two coefficients, so q is 0 and quadratic is false.
    c.q = fit.c.size() > 2 ? fit.c[2] : 0.0;
    c.quadratic = fit.c.size() > 2;
    c.dof = fit.dof;
    c.residual_sd = fit.sigma();
    const double s2 = c.residual_sd * c.residual_sd;
    const int k = static_cast<int>(fit.c.size());
    c.covariance.assign(k, std::vector<double>(k, std::nan("")));
    // Symmetric by construction: the solve's rounding would leave it off by an ulp.
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            c.covariance[i][j] = s2 * 0.5 * (fit.unscaled(i, j) + fit.unscaled(j, i));
}

// AICc, -infinity for a form that fits the standards exactly (aicc() has no value for it, and
// it beats any form that does not).
double criterion(const PolynomialFit& fit, int n, int k) {
    if (n - k - 1 > 0 && !(fit.rss > 0.0)) return -std::numeric_limits<double>::infinity();
    return aicc(fit.rss, n, k);
}

std::string term(double v, const char* what) {
    // The sign is pulled out so the formula reads "- 2 c" rather than "+ -2 c".
    return (v < 0 ? " - " : " + ") + brief_number(std::fabs(v)) + what;
}

}  // namespace

double Calibration::concentration_of(double signal) const {
    const double d = signal - a;
    // On the linear branch, b is nonzero because fit_calibration refuses a line with slope 0.
    if (q == 0.0) return d / b;
    // This solves q c^2 + b c - d = 0. A NaN discriminant also fails the test below.
    const double discriminant = b * b + 4.0 * q * d;
    if (!(discriminant >= 0.0)) return std::nan("");
    const double middle = 0.5 * (low + high);
    // The root is taken on the branch whose slope sign matches the slope at the middle of the
    // range. The form 2d / (b ± sqrt) avoids cancellation. For example, a = 0, b = 1, q = 0.1 and
    // signal 2 give d = 2, sqrt(1.8) = 1.342, so c = 4 / 2.342 = 1.708.
    const double sign = b + 2.0 * q * middle >= 0.0 ? 1.0 : -1.0;
    const double denominator = b + sign * std::sqrt(discriminant);
    return denominator != 0.0 ? 2.0 * d / denominator : std::nan("");
}

std::string Calibration::formula() const {
    return "signal = " + brief_number(a) + term(b, " c") + (quadratic ? term(q, " c^2") : "");
}

Calibration fit_calibration(const std::vector<const formats::StandardWell*>& wells,
                            const std::string& where) {
    Calibration c;
    c.standards = standard_means(wells, where, c.unit);
    c.n = static_cast<int>(c.standards.size());
    std::vector<double> conc, signal;
    for (const StandardMean& m : c.standards) {
        conc.push_back(m.concentration);
        signal.push_back(m.signal);
    }
    const std::size_t levels = distinct(conc);
    // Duplicate concentrations count once as levels, so six wells at one level are still refused.
    if (c.n < CALIBRATION_WELLS || levels < 2)
        throw formats::InputError(where + ": " + std::to_string(c.n) + " standard wells at " +
                                  std::to_string(levels) + " concentrations: a calibration needs " +
                                  std::to_string(CALIBRATION_WELLS) +
                                  " wells or more, at 2 concentrations or more");
    c.low = *std::min_element(conc.begin(), conc.end());
    c.high = *std::max_element(conc.begin(), conc.end());
    const PolynomialFit line = polynomial_fit(conc.data(), signal.data(), c.n, 1, 0.0);
    // The negated comparison also refuses a NaN slope.
    if (!line.made || !(line.c[1] != 0.0) || !std::isfinite(line.c[1]))
        throw formats::InputError(where +
                                  ": the standards' signal does not change with their "
                                  "concentration: no calibration");
    c.aicc_linear = criterion(line, c.n, 2);
    take_fit(line, c);
    // The quadratic is only tried with QUADRATIC_WELLS wells or more and at least three levels.
    // Otherwise the line stands.
    if (c.n >= QUADRATIC_WELLS && levels >= 3) {
        const PolynomialFit square = polynomial_fit(conc.data(), signal.data(), c.n, 2, 0.0);
        if (square.made) {
            c.aicc_quadratic = criterion(square, c.n, 3);
            // A tie (both exact) keeps the line.
            if (c.aicc_quadratic < c.aicc_linear) {
                if (monotone(square.c[1], square.c[2], c.low, c.high))
                    take_fit(square, c);
                else
                    c.why_linear =
                        "the quadratic's AICc is lower, but it turns back within the standards' "
                        "range: the line is taken";
            }
        }
    }
    c.read_sd = pooled_read_sd(c.standards);
    double noise = c.residual_sd;
    // Noise is the larger of the two spreads that are finite. If neither is finite, noise is 0 and
    // the range is just the fitted signals at the extreme concentrations.
    if (std::isfinite(c.read_sd))
        noise = std::isfinite(noise) ? std::fmax(noise, c.read_sd) : c.read_sd;
    if (!std::isfinite(noise)) noise = 0.0;
    // fmin and fmax order the ends, because a falling calibration gives a higher signal at low.
    const double s_low = c.signal_of(c.low), s_high = c.signal_of(c.high);
    c.signal_low = std::fmin(s_low, s_high) - RANGE_NOISE * noise;
    c.signal_high = std::fmax(s_low, s_high) + RANGE_NOISE * noise;
    return c;
}

MeasuredBlank measured_blank(const formats::BlankReads& reads, int source, const std::string& plate,
                             const std::string& unit) {
    MeasuredBlank b;
    b.source = source;
    b.plate = plate;
    b.reads = reads;
    b.unit = unit;
    const std::size_t n = reads.values.size();
    if (n > 1) {
        double ss = 0.0;
        for (double v : reads.values)
            ss += (v - reads.mean) * (v - reads.mean);
        b.sd = std::sqrt(ss / static_cast<double>(n - 1));
        // The standard error is the sd over sqrt(n). With one value, neither is set.
        b.standard_error = b.sd / std::sqrt(static_cast<double>(n));
    }
    return b;
}

void convert_curve(formats::SourceCurve& curve, Calibration& calibration, int index) {
    std::vector<formats::SourcePoint> kept;
    kept.reserve(curve.points.size());
    const std::string range = "(" + brief_number(calibration.signal_low) + " .. " +
                              brief_number(calibration.signal_high) + ")";
    for (const formats::SourcePoint& p : curve.points) {
        const bool inside = calibration.in_range(p.value);
        // Both are computed first, since either check below may leave the point out.
        const double c = calibration.concentration_of(p.value);
        const std::string where = formats::place_text(curve.places, p.place);
        // Out-of-range points are dropped unless extrapolate is set. In-range points can still
        // fail on a NaN root.
        if (!inside && !calibration.extrapolate) {
            curve.left_out.push_back({where, "signal beyond the standards' range " + range +
                                                 ": not converted (--extrapolate converts it)"});
            ++calibration.left_out;
            continue;
        }
        if (!std::isfinite(c)) {
            curve.left_out.push_back(
                {where, "no concentration gives this signal on the calibration"});
            ++calibration.left_out;
            continue;
        }
        // This counts only points kept beyond the range, which happens only with extrapolate.
        if (!inside) ++calibration.converted_beyond;
        kept.push_back({p.time, c, p.place});
    }
    curve.points = std::move(kept);
    // The nominal S0 must be converted from the curve's old unit before conc is overwritten on the
    // next line. An unknown unit leaves it as written.
    if (curve.nominal_s0 && curve.conc.known())
        curve.nominal_s0 = formats::convert(*curve.nominal_s0, curve.conc, calibration.unit);
    curve.conc = calibration.unit;
    // The curve keeps the calibration's terms and its index, so later steps can tell its points
    // came from this calibration.
    curve.blank += calibration.a;
    curve.signal_factor = calibration.b;
    curve.quadratic = calibration.q;
    curve.calibration = index;
}

}  // namespace velkor_import
