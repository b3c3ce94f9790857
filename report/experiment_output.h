// The experiment's fit in the report's outputs: a section of the summary, a key of the JSON
// and a table of every constant (PREFIX.constants.tsv), each constant with its standard error
// and 95 % interval, or the bound the data give:
//
//   per group    the law's constants (Km, kcat or Vmax, the third) and the specificity kcat/Km
//                (Vmax/Km), its interval from its own profile;
//   per curve    S0 (nominal, first sample, fitted; more than S0_OFF from the nominal is
//                flagged) and the baseline;
//   shared       the dead time t0 and the signal's factor.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "report/fit_report.h"

// A fitted S0 further than this share from its nominal value is flagged.
constexpr double S0_OFF = 0.05;

void print_experiment_summary(const FitReport& report);

// null where the report has no experiment's fit.
nlohmann::ordered_json experiment_json(const FitReport& report);

// PREFIX.constants.tsv: level, of (group or curve), constant, value, standard_error, ci95_low,
// ci95_high, estimate. False where it cannot be written.
bool write_constants_table(const FitReport& report, const std::string& path);

// The experiment's doubts: constants not determined (a dead time beside every S0, a factor
// beside them), constants bounded on one side only, S0s far from their nominal values,
// residuals in stretches.
void warn_about_experiment(FitReport& report);
