// A calibration from standards: wells of known concentration of what is measured (a layout's
// `standard (UNIT)` column) turn the other wells' signals into concentrations.
//
// Each standard well counts once, by the mean of its reads (the well, not the read, is what
// was pipetted: its scatter about the line holds the pipetting's error as well as the
// reader's). Fitted by least squares to the n wells' means (initial_rates/polynomial_fit.h),
//
//   linear      signal = a + b c
//   quadratic   signal = a + b c + q c^2    (from QUADRATIC_WELLS wells at 3 concentrations)
//
// and the form with the smaller AICc (statistics/information_criterion.h, k = 2 or 3) is
// taken; a tie, or an AICc that cannot be had, keeps the line. A quadratic that turns back
// within the standards' range (its slope b + 2 q c changes sign there) gives no concentration
// for a signal: the line is taken then, and that is said. The coefficients' covariance is
// s^2 (X^T X)^-1, s^2 = RSS / (n - k).
//
// The range: a signal converts when it lies within the standards' fitted signals widened by
// RANGE_NOISE times the noise (the larger of the residual sd and the standards' read-to-read
// sd), so that a read at 0 that the noise put below the lowest standard is no extrapolation.
// Beyond it a read is left out, with its reason, unless extrapolation is asked for.
//
// The concentration of a signal s is the root of the form on its branch through the range:
//
//   c = 2 (s - a) / (b + sign(b + 2 q c_mid) sqrt(b^2 + 4 q (s - a))),
//
// which is (s - a) / b for q = 0 and continuous in q (c_mid the middle of the range).
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "formats/dataset.h"

namespace velkor_import {

constexpr int CALIBRATION_WELLS = 3;  // a line with a degree of freedom
constexpr int QUADRATIC_WELLS = 5;    // an AICc of the quadratic: n - k - 1 > 0
constexpr double RANGE_NOISE = 3.0;

struct StandardMean {
    std::string name, well;
    double concentration = 0.0;  // in the calibration's unit
    double signal = 0.0;         // the mean of its reads
    double sd = std::nan("");    // of its reads; NaN from one read
    std::vector<double> reads;
};

struct Calibration {
    std::string plate;         // whose standards: a plate, "" for one source, or "all plates"
    std::vector<int> sources;  // the sources whose standards it was fitted to
    bool quadratic = false;
    double a = 0.0, b = 0.0, q = 0.0;
    std::vector<std::vector<double>> covariance;  // of a, b (and q)
    double residual_sd = 0.0;
    int n = 0, dof = 0;
    double aicc_linear = std::nan(""), aicc_quadratic = std::nan("");
    std::string why_linear;                      // a quadratic preferred but not usable
    formats::Unit unit;                          // of the concentrations
    double low = 0.0, high = 0.0;                // the standards' concentrations
    double signal_low = 0.0, signal_high = 0.0;  // the signals that convert
    double read_sd = std::nan("");  // pooled over the standards' reads, within the wells
    double blank_subtracted = 0.0;  // a --blank mean taken off every read first
    std::vector<StandardMean> standards;
    bool extrapolate = false;
    int converted_beyond = 0;  // reads converted beyond the range (extrapolate)
    int left_out = 0;          // reads left out beyond it

    double signal_of(double c) const { return a + b * c + q * c * c; }
    // NaN where no concentration on the range's branch gives the signal.
    double concentration_of(double signal) const;
    bool in_range(double signal) const { return signal >= signal_low && signal <= signal_high; }
    std::string formula() const;  // "signal = a + b c", with the numbers
};

// Fits the standards of `wells` (their reads as the reader gave them: the signal less any
// blank). `where` names them in messages. Throws formats::InputError for fewer than
// CALIBRATION_WELLS wells with a read, or fewer than 2 concentrations.
Calibration fit_calibration(const std::vector<const formats::StandardWell*>& wells,
                            const std::string& where);

// A measured blank (--blank): its reads' mean was taken off every value of its source; their
// sd and the mean's standard error sd / sqrt(n) say what that mean is worth.
struct MeasuredBlank {
    int source = 0;
    std::string plate;
    formats::BlankReads reads;
    std::string unit;  // "signal", or the unit the values were read in
    double sd = std::nan(""), standard_error = std::nan("");
};

MeasuredBlank measured_blank(const formats::BlankReads& reads, int source, const std::string& plate,
                             const std::string& unit);

// Converts a curve read as signals (factor 1, the blank's mean taken off) with calibration
// `index`: its points become concentrations in the calibration's unit, reads beyond the range
// left out (or converted, counted, with extrapolate), its nominal S0 put in that unit, and
// the conversion recorded (signal_factor b, quadratic q, blank: the reader's blank + a).
void convert_curve(formats::SourceCurve& curve, Calibration& calibration, int index);

}  // namespace velkor_import
