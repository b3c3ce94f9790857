// PREFIX.json: every figure of the report, for scripts.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "analysis/analysis.h"

// Numbers at full precision; what is undefined (NaN) is null. Returns false when the file
// cannot be written.
bool write_report_json(const Analysis& report, const std::string& path);

// Pieces of it that other outputs share: the free fit, and the warnings with their kinds.
nlohmann::ordered_json free_fit_json(const Analysis& report);
nlohmann::ordered_json warnings_json(const Analysis& report);
