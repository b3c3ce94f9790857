// velkor-rates' two pictures, as gnuplot scripts with their data inline:
//
//   PREFIX.gp         the rates against the substrate they were measured at, each with its
//                     weighting standard error, and the fitted laws (Michaelis-Menten solid,
//                     substrate inhibition dashed, Hill dotted); rates over [E] where kcat is
//                     fitted. One panel per group with --by (up to MOST_GROUP_PANELS).
//   PREFIX.curves.gp  one panel per curve: its points (the window's dark, the others used
//                     grey, those left out open) and the chosen method's fit over its window;
//                     beyond MOST_CURVE_PANELS curves with groups, one panel per group with its
//                     curves together (--all-panels: a panel per curve whatever their number).
#pragma once

#include <string>

#include "rates/rates_report.h"

constexpr std::size_t MOST_GROUP_PANELS = 96;
constexpr std::size_t MOST_CURVE_PANELS = 96;

bool write_rates_figure(const RatesReport& report, const std::string& prefix,
                        const std::string& path);
bool write_curves_figure(const RatesReport& report, const std::string& prefix,
                         const std::string& path);
