// velkor-rates' summary on standard output: the choices, each curve's rate and verdict (the
// first CURVES_LISTED), the answer (Michaelis-Menten on the rates: each constant a value with
// its interval, a one-sided bound or "not determined"), the laws by AICc, the design's
// verdict and what to measure next, and the warnings.
#pragma once

#include <ostream>
#include <string>

#include "rates/rates_report.h"

void print_rates_summary(const RatesReport& report, const std::string& prefix, std::ostream& out);

// "53.37 ± 1.5 uM (95 %: 50.43 .. 56.31)", "> 540 uM (95 %)", "not determined".
std::string constant_text(const ConstantResult& c, const std::string& unit);
