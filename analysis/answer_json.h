// The answer as scripts read it, the same in every companion's PREFIX.json:
//
//   "answer": { "fit": "experiment" | "free" | "held",
//               "starts": { "run": N, "reached_best": M },
//               "constants": { "km": C, "vmax" or "kcat": C, ..., "kcat_km": C },
//               "groups": [ { "name": ..., "constants": { ... } }, ... ] }   (with groups)
//
// each constant C as {"value", "standard_error", "ci95": [low, high], "estimate", "bound",
// "interval", "unit"}: standard_error null unless the estimate is "value" and the interval
// agrees with it, bound the one-sided bound or null, an end of ci95 null where unbounded. With
// groups, "constants" is empty and each group holds its own.
#pragma once

#include <nlohmann/json.hpp>

#include "analysis/answer.h"
#include "statistics/model_fit.h"

// One constant's result, as above (without its unit).
nlohmann::ordered_json constant_json(const ConstantResult& c);

nlohmann::ordered_json answer_json(const Answer& answer);
