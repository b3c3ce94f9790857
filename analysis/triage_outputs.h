// The triage as every companion writes it: in PREFIX.json each curve's verdict with its
// figures and the design's verdict, and in the summary the design's block:
//
//   the design:
//     curves: 3 progress curve informative, 1 initial rate only
//     km: determined by the curves (...)
//     - what to measure next
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "initial_rates/curve_triage.h"

// One curve's triage; `s0_over_km`: its S0 over the answer's Km, NaN where unknown.
nlohmann::ordered_json triage_json(const CurveTriage& triage, double s0_over_km);

nlohmann::ordered_json design_json(const DesignVerdict& design);

// The summary's block, a line each, without line ends.
std::vector<std::string> design_lines(const DesignVerdict& design);
