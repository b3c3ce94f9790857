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

#include "analysis/analysis.h"

// Groups whose constants the summary prints with their intervals; beyond, the files hold them.
constexpr std::size_t GROUPS_WITH_INTERVALS = 16;

void print_experiment_summary(const Analysis& report);

// What the experiment's fit fits besides the law's constants, in words: "kcat = Vmax / [E]
// curve by curve, each curve's S0, ...".
std::string experiment_described(const Analysis& report);

// null where the report has no experiment's fit.
nlohmann::ordered_json experiment_json(const Analysis& report);

// PREFIX.constants.tsv: level, of (group or curve), constant, value, standard_error, ci95_low,
// ci95_high, estimate. False where it cannot be written.
bool write_constants_table(const Analysis& report, const std::string& path);
