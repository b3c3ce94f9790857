// The report reduced to the free fit: every constant fitted, nothing held, no refits and no
// picture. PREFIX.json holds the law, the free fit, every point with its value at the free fit,
// the fitted curves drawn, and the warnings.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/fit_report.h"

// The rows of every curve as read, before any fit (no simulated values yet).
std::vector<CurveResult> curve_rows(const std::vector<MeasuredCurve>& curves);

// The free fit of report.model from the starts given (every constant of the model, each), every
// point's value and each curve drawn at it (at the first start where it was not made), and the
// free fit's warnings. Reads and writes `report` alone: fits of several laws run side by side.
void fit_free_only(FitReport& report, const std::vector<std::vector<double>>& starts);

// A curve as a script reads it: its points with their values at the fit, and the curve drawn.
nlohmann::ordered_json curve_json(const CurveResult& curve);

// `report` holds the problem's curves, model and ranges, and the input checks' warnings.
// Exit status as the report's: 0 done, 1 the file could not be written, 2 nothing to fit.
int report_free_fit_only(FitReport& report, const std::string& prefix);
