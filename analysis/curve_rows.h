// The curves as the outputs show them: every point with the answer's value and the fit
// program's, and each curve drawn at the answer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/model.h"
#include "problem/measured_curves.h"

// One measured point of a curve, as the fits saw it, in the curve file's quantity (for a
// product's curve, S0 - P / n as the file holds it).
struct PointRow {
    double time;       // as written in the curve file
    double measured;   // the concentration read (0 where the line held none)
    double simulated;  // the answer's value there; NaN where undefined
    bool compared;     // whether it enters the answer's sum of squares
    // The fit program's value at its own fit, NaN where its simulation never reached the point,
    // and whether it enters the fit program's sum of squares.
    double held = 0.0;
    bool held_compared = false;
};

struct CurveResult {
    std::string file;  // as named on the plot line
    double initial_concentration;
    std::vector<PointRow> points;  // every point, in file order (point 0 first)
    // The answer's curve from point 0 to the last point, on the file's time axis (the time of
    // point 0 plus the model time), at a regular subset of times.
    std::vector<double> sim_time;
    std::vector<double> sim_value;
    // Stretches where the fit program's own curve departs from the exact curve of its fit by
    // more than a tenth of the residual sd: its curve there, on the same axis (empty where it
    // does not).
    std::vector<double> program_time;
    std::vector<double> program_value;
    // Of the fit program's fit: its compared points, their rms residual and R squared around
    // the curve's own mean (NaN where undefined).
    int points_compared;
    double rms_residual;
    double r_squared;
};

// The rows of every curve as read, before any fit (no values yet).
std::vector<CurveResult> curve_rows(const std::vector<MeasuredCurve>& curves);

// Times where a picture draws a curve: from point 0 to its last point, evenly.
std::vector<double> drawn_times(const CurveResult& curve);

// The rows' values and drawn curves at x of `model` (one model curve per row, in order), in the
// file's quantity, and which points the model compares.
void answer_values(const Model& model, const std::vector<double>& x,
                   std::vector<CurveResult>& rows);

// A curve as a script reads it: its points with their values at the fit, and the curve drawn.
nlohmann::ordered_json curve_json(const CurveResult& curve);
