// What velkor-rates' outputs render: the curves as read, the analysis, and the words for its
// units and choices.
#pragma once

#include <string>
#include <vector>

#include "analysis/rates_analysis.h"
#include "initial_rates/rate_curve.h"

struct RatesReport {
    std::string program = "velkor-rates";
    std::string parameter_file;
    std::string time_unit, conc_unit;  // empty where unknown
    bool enzyme_converted = false;     // [E] in the concentration unit: kcat per time
    std::string by;                    // the group column, or empty
    std::string window;                // "automatic", "2 .. 30", "the first 6 points"
    bool all_panels = false;           // a panel per curve whatever their number
    std::vector<RateCurve> curves;
    RatesAnalysis analysis;
};

// The unit of a constant of the outputs ("km", "vmax", "kcat", "kcat_km", "vmax_km", "ksi",
// "k_half", "hill") and of the rates; empty where a unit is unknown.
std::string constant_unit(const RatesReport& r, const std::string& key);
std::string rate_unit(const RatesReport& r);

// The curves a summary names: the first few.
constexpr std::size_t CURVES_LISTED = 24;
constexpr std::size_t GROUPS_LISTED = 16;
