// PREFIX.tsv of velkor-rates: one row per curve, with its rate by each method, the rate the
// secondary fit took (v0, its standard errors, the substrate it belongs to, its window) and
// its verdict. Numbers to 17 digits, NaN where there is none, as R and pandas read them.
#pragma once

#include <string>

#include "rates/rates_report.h"

bool write_rates_table(const RatesReport& report, const std::string& path);
