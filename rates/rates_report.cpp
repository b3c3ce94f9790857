/*
 * Builds the outputs' unit words from the report's units, giving an empty word wherever a needed
 * unit is unknown.
 */
#include "rates/rates_report.h"

std::string rate_unit(const RatesReport& r) {
    if (r.conc_unit.empty() || r.time_unit.empty()) return "";
    return r.conc_unit + "/" + r.time_unit;
}

std::string constant_unit(const RatesReport& r, const std::string& key) {
    const std::string& c = r.conc_unit;
    const std::string& t = r.time_unit;
    if (key == "km" || key == "ksi" || key == "k_half") return c;
    if (key == "hill") return "1";
    if (key == "vmax") return rate_unit(r);
    if (t.empty()) return "";
    if (key == "vmax_km") return "1/" + t;
    // kcat units need [E] in the concentration unit. For example, uM and s give kcat_km the unit
    // "1/(uM s)".
    if (!r.enzyme_converted) return "";
    if (key == "kcat") return "1/" + t;
    if (key == "kcat_km" && !c.empty()) return "1/(" + c + " " + t + ")";
    return "";
}
