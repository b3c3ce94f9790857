// A rate law as JSON, for the programs that drive the reports: the program, the law's name,
// formula, equation and each constant's name, role and meaning.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "model/law.h"

nlohmann::ordered_json law_json(const std::string& program, const Law& law);
