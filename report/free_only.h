// The report reduced to the free fit: every constant fitted, nothing held, no refits and no
// picture. PREFIX.json holds the law, the answer (the free fit), the free fit, every point with
// its value at the free fit, the fitted curves drawn, and the warnings.
#pragma once

#include <string>

#include "analysis/analysis.h"

// Exit status as the report's: 0 done, 1 the file could not be written, 2 nothing to fit.
int report_free_fit_only(const Analysis& report, const std::string& prefix);
