// velkor-rates' command line: the companions' common options and its own.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/rates_choices.h"
#include "initial_rates/point_selection.h"

struct RatesOptions {
    std::string error;  // a reason to stop with exit status 2
    bool help = false, version = false, all_panels = false;
    bool calibration_exact = false;  // the calibration and the blank held exact
    std::string parameter_file;
    std::string prefix = "rates";
    std::string time_unit, conc_unit;
    std::string by;
    std::optional<TimeWindow> window;
    std::optional<int> first;
    std::vector<CurveExclusion> exclusions;
    std::optional<double> max_signal;
    RatesChoices choices;
};

RatesOptions read_rates_options(int argc, char** argv);
void print_rates_usage(const char* program, std::ostream& out);
