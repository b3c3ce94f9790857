// PREFIX.json of velkor-rates: every curve's rates, window, verdict and triage; the answer
// (the Michaelis-Menten fit of the rates, in the companions' answer form); every law's fit per
// group with its AICc ranking; the design's verdict; the warnings.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "rates/rates_report.h"

nlohmann::ordered_json rates_json(const RatesReport& report);
// The answer form of one constant: value, standard_error, ci95, estimate, bound, unit.
nlohmann::ordered_json constant_json(const ConstantResult& c, const std::string& unit);
bool write_rates_json(const RatesReport& report, const std::string& path);
