/*
 * Carries the uncertainty of calibrations and measured blanks into the fitted constants' intervals
 * by fitting again with shifted conversions. conversion_plan decides from the curves' records
 * which calibrations and blanks move the fit, which cancel and which are held exact.
 * shifted_curves converts the curves again along one ConversionShift. conversion_shares runs a
 * refit at plus and minus each shift and sums the squared central differences per source.
 * with_conversion folds those variances into each constant's standard error and interval, and
 * conversion_line and uncarried_note describe the plan for the summary. The plan must come before
 * the shares, and the shares before with_conversion.
 */
#include "analysis/conversion_uncertainty.h"

#include <Eigen/Dense>
#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>
#include <set>

#include "statistics/parallel.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
// 0.975 is the upper quantile of a two-sided 95 % interval, which leaves 2.5 % in each tail.
constexpr double CONFIDENCE_QUANTILE = 0.975;  // a two-sided 95 % interval's

// An empty plate name adds nothing, so an experiment of a single plate reads "the calibration".
std::string of_plate(const std::string& plate) {
    return plate.empty() ? "" : " (plate " + plate + ")";
}

std::string calibration_name(const CalibrationRecord& c) {
    return "the calibration" + of_plate(c.plate);
}

std::string blank_name(const BlankRecord& b) {
    return "blank '" + b.column + "'" + of_plate(b.plate);
}

// Whether the curve's blank was taken off its own plate's standards too: then it cancels.
bool blank_cancels(const CurveRecord& r, const ExperimentDescription& d) {
    // A blank cannot cancel for a curve with no calibration, an index out of range, or a
    // calibration pooled from several sources. A curve without a source of its own is taken to
    // share the single one.
    if (!r.signal || !r.signal->calibration) return false;
    const int k = *r.signal->calibration;
    if (k < 0 || k >= static_cast<int>(d.calibrations.size())) return false;
    const std::vector<int>& sources = d.calibrations[k].sources;
    if (sources.size() != 1) return false;
    return !r.source || *r.source == sources.front();
}

// One standard deviation along each independent direction of V: V = L L^T, L's columns the
// eigenvectors of V's correlation matrix scaled back by its diagonal (the coefficients' scales
// differ by orders, which the correlation's eigenvectors do not mind). A coefficient without
// variance (held, or exact) has no direction.
std::vector<std::vector<double>> covariance_directions(const std::vector<std::vector<double>>& v) {
    // A row of the wrong length or any non-finite entry gives no directions, which
    // plan_calibration treats as a calibration held exact.
    const int k = static_cast<int>(v.size());
    std::vector<int> moving;
    for (int i = 0; i < k; ++i) {
        if (static_cast<int>(v[i].size()) != k) return {};
        for (int j = 0; j < k; ++j)
            if (!std::isfinite(v[i][j])) return {};
        // Only coefficients with positive variance take part. For a 3x3 V whose q variance is 0, m
        // is 2 and q's entry stays 0 in every direction.
        if (v[i][i] > 0.0) moving.push_back(i);
    }
    const int m = static_cast<int>(moving.size());
    Eigen::MatrixXd correlation(m, m);
    Eigen::VectorXd scale(m);
    for (int i = 0; i < m; ++i)
        scale(i) = std::sqrt(v[moving[i]][moving[i]]);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            correlation(i, j) = v[moving[i]][moving[j]] / (scale(i) * scale(j));
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(correlation);
    // A failed decomposition gives no directions, the same as a covariance without variance.
    if (eigen.info() != Eigen::Success) return {};
    std::vector<std::vector<double>> directions;
    for (int i = 0; i < m; ++i) {
        const double lambda = eigen.eigenvalues()(i);
        if (!(lambda > 0.0)) continue;  // a direction the standards leave without error
        // Each column is scale times eigenvector times sqrt(lambda), one column of L with L L^T
        // equal to V over the moving coefficients. Summing (g . l_i)^2 over the columns then gives
        // g^T V g.
        const Eigen::VectorXd l =
            scale.asDiagonal() * eigen.eigenvectors().col(i) * std::sqrt(lambda);
        // Every direction has all k entries, with zeros for fixed coefficients, so shift_curve can
        // read a, b and q by position.
        std::vector<double> direction(k, 0.0);
        for (int j = 0; j < m; ++j)
            direction[moving[j]] = l(j);
        directions.push_back(direction);
    }
    return directions;
}

void plan_calibration(const ExperimentDescription& d, int k, ConversionPlan& plan) {
    const CalibrationRecord& c = d.calibrations[k];
    const std::vector<std::vector<double>> directions = covariance_directions(c.covariance);
    // With fewer than one degree of freedom or no direction, the standards' scatter gives no
    // error; the calibration is listed as exact with that reason.
    if (c.dof < 1 || directions.empty()) {
        plan.exact.push_back(calibration_name(c) +
                             ": no scatter of its standards about it to measure its error by");
        return;
    }
    // The calibration's dof is kept for the Welch-Satterthwaite sum in with_conversion.
    ConversionSource s{"calibration", calibration_name(c), static_cast<double>(c.dof), {}};
    for (const std::vector<double>& l : directions) {
        ConversionShift shift;
        shift.calibration = k;
        shift.coefficients = l;
        s.directions.push_back(shift);
    }
    plan.sources.push_back(std::move(s));
}

void plan_blank(const ExperimentDescription& d, int b, bool some_moved, ConversionPlan& plan) {
    const BlankRecord& blank = d.blanks[b];
    // some_moved is false when every curve using this blank cancels it, so the blank is only named
    // as cancelled.
    if (!some_moved) {
        plan.cancelled.push_back(blank_name(blank));
        return;
    }
    // A missing, zero, negative or NaN standard error, or fewer than two reads, leaves the blank
    // exact and says its read count.
    if (!blank.standard_error || !(*blank.standard_error > 0.0) || blank.n < 2) {
        plan.exact.push_back(blank_name(blank) + ": " + std::to_string(blank.n) +
                             " read(s), no scatter to measure its mean's error by");
        return;
    }
    ConversionShift shift;
    shift.blank = b;
    shift.blank_shift = *blank.standard_error;
    // n reads give n - 1 degrees of freedom, so 3 reads give 2. The single direction moves only
    // the blank's mean, by one standard error.
    plan.sources.push_back({"blank", blank_name(blank), static_cast<double>(blank.n - 1), {shift}});
}

// The concentration whose signal is s on the branch through the middle of [low, high]
// (import/calibration.h): 2 (s - a) / (b + sign sqrt(b^2 + 4 q (s - a))).
double concentration_of(double s, double a, double b, double q, double middle) {
    // Solves a + b c + q c^2 = s in a form that stays accurate as q nears 0. With q == 0 it is d /
    // b: a 0.1, b 2, s 1.1 gives 0.5.
    const double d = s - a;
    if (q == 0.0) return d / b;
    const double discriminant = b * b + 4.0 * q * d;
    // The negated test also turns a NaN discriminant into NaN. A negative one means the signal
    // lies past the curve's turning point.
    if (!(discriminant >= 0.0)) return NaN;
    // The root is taken on the branch whose slope b + 2 q middle has this sign. With a 0, b 1, q
    // 1, s 2 and middle 1: the discriminant is 9, the denominator 4, and c is 1.
    const double sign = b + 2.0 * q * middle >= 0.0 ? 1.0 : -1.0;
    const double denominator = b + sign * std::sqrt(discriminant);
    return denominator != 0.0 ? 2.0 * d / denominator : NaN;
}

// The curve's values converted again: what was measured, m (source units), its signal, and m
// again by the shifted conversion.
void shift_curve(MeasuredCurve& c, const CurveRecord& r, const ExperimentDescription& d,
                 const ConversionShift& shift, double sign, bool calibration_moves,
                 bool blank_moves) {
    // to_source takes the file's concentration unit to the unit the conversion was made in; if
    // either unit is unknown the factor is 1.
    const bool known = d.concentration.known() && r.source_concentration.known();
    const double to_source = known ? d.concentration.factor / r.source_concentration.factor : 1.0;
    const bool product = r.measured == formats::Measured::PRODUCT;
    const double n = r.stoichiometry;
    // Without a signal record the conversion is the identity (a 0, b 1, q 0); without a
    // calibration, a and middle stay 0.
    double a = 0.0, b = 1.0, q = 0.0, middle = 0.0;
    if (r.signal) {
        b = r.signal->factor;
        q = r.signal->quadratic;
    }
    if (r.signal && r.signal->calibration) {
        const CalibrationRecord& cal = d.calibrations[*r.signal->calibration];
        a = cal.a;
        middle = 0.5 * (cal.low + cal.high);
    }
    // The unshifted a, b, q rebuild each point's signal, and only the copies take the shift, so
    // each point is recovered and then converted again.
    double a2 = a, b2 = b, q2 = q;
    if (calibration_moves) {
        a2 += sign * shift.coefficients[0];
        b2 += sign * shift.coefficients[1];
        // A linear calibration has two coefficients, so q keeps its value.
        if (shift.coefficients.size() > 2) q2 += sign * shift.coefficients[2];
    }
    // The blank's shift is subtracted from the signal: a blank mean higher by s_B lowers every
    // blank-corrected read by as much.
    const double blank = blank_moves ? sign * shift.blank_shift : 0.0;
    for (std::size_t i = 0; i < c.value.size(); ++i) {
        // Point 0, which the import added at S0, is not a read and keeps its value; non-finite
        // values are skipped as well.
        if (i == 0 && r.point_0_added) continue;
        const double v = c.value[i];
        if (!std::isfinite(v)) continue;
        // A product's file holds S0 - P / n, so the measured quantity is P = n (S0 - v). For
        // example S0 10, v 7, n 1 gives 3.
        const double m = (product ? n * (c.s0 - v) : v) * to_source;
        const double signal = a + b * m + q * m * m;
        const double m2 = concentration_of(signal - blank, a2, b2, q2, middle) / to_source;
        // The product is written back as S0 - P / n, in the file's quantity.
        c.value[i] = product ? c.s0 - m2 / n : m2;
    }
}

double t_quantile(double dof) {
    // The first test also catches NaN, which is clamped to 1. An infinite dof becomes 1e12, where
    // the quantile is the normal's, about 1.96.
    if (!(dof >= 1.0)) dof = 1.0;
    if (!std::isfinite(dof)) dof = 1e12;  // the normal's
    return boost::math::quantile(boost::math::students_t(dof), CONFIDENCE_QUANTILE);
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t k = 0; k < words.size(); ++k)
        text += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + words[k];
    return text;
}

}  // namespace

ConversionPlan conversion_plan(const ExperimentDescription& d,
                               const std::vector<std::string>& files, bool exact) {
    ConversionPlan plan;
    // Sets keep each calibration and blank once, in index order, however many curves share them.
    // Files without a record and indices out of range are skipped.
    std::set<int> calibrations, blanks, moved;
    for (const std::string& file : files) {
        const CurveRecord* r = d.curve(file);
        if (r == nullptr) continue;
        if (r->signal && r->signal->calibration && *r->signal->calibration >= 0 &&
            *r->signal->calibration < static_cast<int>(d.calibrations.size()))
            calibrations.insert(*r->signal->calibration);
        if (r->measured_blank && *r->measured_blank >= 0 &&
            *r->measured_blank < static_cast<int>(d.blanks.size())) {
            blanks.insert(*r->measured_blank);
            // A blank counts as moved if at least one of its curves does not cancel it.
            if (!blank_cancels(*r, d)) moved.insert(*r->measured_blank);
        }
    }
    // When exact is asked, every calibration and blank is listed without a reason and nothing is
    // propagated.
    if (exact) {
        plan.asked_exact = true;
        for (int k : calibrations)
            plan.exact.push_back(calibration_name(d.calibrations[k]));
        for (int b : blanks)
            plan.exact.push_back(blank_name(d.blanks[b]));
        return plan;
    }
    for (int k : calibrations)
        plan_calibration(d, k, plan);
    for (int b : blanks)
        plan_blank(d, b, moved.count(b) > 0, plan);
    return plan;
}

std::vector<MeasuredCurve> shifted_curves(const std::vector<MeasuredCurve>& curves,
                                          const ExperimentDescription& d,
                                          const ConversionShift& shift, double sign) {
    // The caller's curves stay unchanged. A curve without a record, or one the shift does not
    // touch, is copied as it is.
    std::vector<MeasuredCurve> out = curves;
    for (MeasuredCurve& c : out) {
        const CurveRecord* r = d.curve(c.file);
        if (r == nullptr) continue;
        // A calibration shift needs at least a and b. A blank shift is ignored for curves where
        // the blank cancels.
        const bool calibration_moves = shift.calibration >= 0 && r->signal &&
                                       r->signal->calibration == shift.calibration &&
                                       shift.coefficients.size() >= 2;
        const bool blank_moves =
            shift.blank >= 0 && r->measured_blank == shift.blank && !blank_cancels(*r, d);
        if (calibration_moves || blank_moves)
            shift_curve(c, *r, d, shift, sign, calibration_moves, blank_moves);
    }
    return out;
}

std::vector<std::vector<ConversionShare>> conversion_shares(const ConversionPlan& plan,
                                                            const ConversionRefit& refit, int count,
                                                            int threads) {
    // Shifts are flattened by source, then by direction. Job 2i is shift i at +1 and job 2i + 1 is
    // shift i at -1, and the reading loop below walks them in the same order.
    std::vector<const ConversionShift*> shifts;
    for (const ConversionSource& s : plan.sources)
        for (const ConversionShift& shift : s.directions)
            shifts.push_back(&shift);
    std::vector<std::vector<double>> values(2 * shifts.size());
    // Each job writes only its own slot of values.
    parallel_for(threads, static_cast<int>(values.size()), [&](int job) {
        values[job] = refit(*shifts[job / 2], job % 2 == 0 ? 1.0 : -1.0);
    });
    std::vector<std::vector<ConversionShare>> shares(count);
    std::size_t job = 0;
    for (const ConversionSource& s : plan.sources) {
        std::vector<double> variance(count, 0.0);
        for (std::size_t k = 0; k < s.directions.size(); ++k, job += 2) {
            const std::vector<double>& plus = values[job];
            const std::vector<double>& minus = values[job + 1];
            for (int i = 0; i < count; ++i) {
                // A refit that returns the wrong number of values makes d NaN, which turns this
                // source's variance NaN for every constant.
                const bool made = static_cast<int>(plus.size()) == count &&
                                  static_cast<int>(minus.size()) == count;
                // Central difference: with K at 2.3 for +l and 2.1 for -l, d is 0.1 and adds 0.01
                // to the variance.
                const double d = made ? 0.5 * (plus[i] - minus[i]) : NaN;
                variance[i] += d * d;
            }
        }
        for (int i = 0; i < count; ++i)
            shares[i].push_back({s.kind, variance[i], s.dof});
    }
    return shares;
}

ConstantResult with_conversion(const ConstantResult& fit,
                               const std::vector<ConversionShare>& shares,
                               const ConversionPlan& plan, double fit_dof) {
    ConstantResult r = fit;
    r.includes = {"fit"};
    // "fit" always comes first in includes. A bound, an undetermined value or a constant without
    // shares returns with only that entry.
    if (fit.estimate != Estimate::VALUE || shares.empty()) return r;
    double extra = 0.0;
    for (const ConversionShare& s : shares)
        extra += s.variance;
    // A NaN share from a failed refit leaves the fit's interval as it was, and uncarried_note then
    // counts the constant.
    if (!std::isfinite(extra)) return r;
    const double t_fit = t_quantile(fit_dof);
    const double low_half = fit.value - fit.low, high_half = fit.high - fit.value;
    // Without a finite standard error, se is the mean half-width over t_fit: halves 0.3 and 0.5
    // with t_fit 2 give 0.2.
    const double se = std::isfinite(fit.standard_error) ? fit.standard_error
                                                        : (low_half + high_half) / (2.0 * t_fit);
    const double total = se * se + extra;
    // Welch-Satterthwaite: the degrees of freedom of the sum of the variances.
    double spread = se * se * se * se / std::fmax(fit_dof, 1.0);
    for (const ConversionShare& s : shares)
        spread += s.variance * s.variance / std::fmax(s.dof, 1.0);
    const double t = t_quantile(spread > 0.0 ? total * total / spread : fit_dof);
    // Each half is turned back into a standard deviation by t_fit, grown by the extra variance and
    // scaled by the new t, so a skewed profile keeps its skew.
    const auto widened = [&](double half) {
        return t * std::sqrt((half / t_fit) * (half / t_fit) + extra);
    };
    r.low = fit.value - widened(low_half);
    r.high = fit.value + widened(high_half);
    // With no finite standard error from the fit, the result has none either.
    r.standard_error = std::isfinite(fit.standard_error) ? std::sqrt(total) : NaN;
    for (const ConversionShare& s : shares)
        if (std::find(r.includes.begin(), r.includes.end(), s.kind) == r.includes.end())
            r.includes.push_back(s.kind);
    // A blank that cancels in its plate's calibration is in the calibration's share.
    const auto has = [&r](const char* kind) {
        return std::find(r.includes.begin(), r.includes.end(), kind) != r.includes.end();
    };
    // If some blank cancelled and the calibration is included, the blank is named as carried
    // through it.
    if (!plan.cancelled.empty() && has("calibration") && !has("blank"))
        r.includes.push_back("blank");
    // Only a value whose fit interval lay above 0 turns into a bound here. Its low end and
    // standard error are dropped and its high end is kept.
    if (fit.low > 0.0 && !(r.low > 0.0)) {
        // The widened interval reaches 0: the constant is bounded from above only.
        r.estimate = Estimate::BELOW;
        r.low = NaN;
        r.standard_error = NaN;
    }
    return r;
}

std::string conversion_line(const ConversionPlan& plan) {
    // With no calibration or blank at all there is no line.
    if (!plan.any()) return "";
    if (plan.asked_exact)
        return "taken as exact (--calibration-exact): " + joined(plan.exact) +
               "; the intervals are the fit's alone";
    std::string text;
    std::vector<std::string> included;
    for (const ConversionSource& s : plan.sources)
        included.push_back(s.name);
    if (!included.empty())
        text = "the intervals include the uncertainty of " + joined(included) +
               " (delta method: fitted again with each moved by its standard error)";
    if (!plan.cancelled.empty())
        text += (text.empty() ? "" : "; ") + joined(plan.cancelled) +
                " cancels in its plate's calibration (its standards lost it too)";
    if (!plan.exact.empty())
        text += (text.empty() ? "" : "; ") + std::string("taken as exact: ") + joined(plan.exact);
    return text;
}

std::string uncarried_note(const ConversionPlan& plan, const std::vector<ConstantResult>& results) {
    // With no source carried there is nothing that could be missing.
    if (plan.sources.empty()) return "";
    int left = 0;
    for (const ConstantResult& r : results)
        if (r.estimate == Estimate::VALUE && r.includes.size() < 2) ++left;
    if (left == 0) return "";
    return "; not carried into " + std::to_string(left) +
           " value(s), whose refits could not be made: their intervals are the fit's alone";
}
