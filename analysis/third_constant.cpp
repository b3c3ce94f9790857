/*
 * Finds a default search range for a law's third constant from the curves' initial concentrations
 * and time spans, and reads a "MIN,MAX" range given as an option. curve_extents reduces each curve
 * to its S0 and span, and derived_range scans those for the smallest and largest S0 and the
 * longest span.
 */
#include "analysis/third_constant.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// The fraction of activity lost over the longest curve at the range's midpoint: 1 - e^-1.
constexpr double DECAY_OVER_SPAN = 2.0;
}  // namespace

std::vector<CurveExtent> curve_extents(const std::vector<MeasuredCurve>& curves) {
    std::vector<CurveExtent> extents;
    for (const MeasuredCurve& c : curves) {
        // A curve of fewer than two points has no span and adds no extent, so the result may be
        // empty, which derived_range refuses.
        if (c.time.size() < 2) continue;
        extents.push_back({c.s0, c.time.back() - c.time.front()});
    }
    return extents;
}

bool derived_range(ConstantRole role, const std::vector<CurveExtent>& curves, Range& range) {
    if (curves.empty()) return false;
    // Low and high start at the first curve's S0, so the scan needs no sentinel; span starts at 0,
    // so all-zero spans leave the decay case refused.
    double low = curves.front().initial_concentration, high = low, span = 0.0;
    for (const CurveExtent& c : curves) {
        low = std::min(low, c.initial_concentration);
        high = std::max(high, c.initial_concentration);
        span = std::max(span, c.span);
    }
    if (role == ConstantRole::DIVISOR) {
        if (!(low > 0.0) || !std::isfinite(high)) return false;
        // Where every S0 is the same, e.g. all 40, the range widens to 20..80 so that low < high
        // still holds.
        range = low < high ? Range{low, high} : Range{0.5 * low, 2.0 * high};
        return true;
    }
    if (role == ConstantRole::DECAY_RATE) {
        if (!(span > 0.0) || !std::isfinite(span)) return false;
        // E.g. a longest span of 100 gives 0..0.02, whose midpoint 0.01 is one e-fold over that
        // span.
        range = Range{0.0, DECAY_OVER_SPAN / span};
        return true;
    }
    return false;
}

bool parse_range(const std::string& text, Range& range) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
    char* end = nullptr;
    range.low = std::strtod(a.c_str(), &end);
    // The empty check is needed because an empty half leaves end at the string's start, its
    // terminator, which would pass the end test.
    if (a.empty() || *end != '\0') return false;
    range.high = std::strtod(b.c_str(), &end);
    if (b.empty() || *end != '\0') return false;
    // The fit starts at the midpoint: a range too wide for a double to hold it is refused.
    return std::isfinite(range.low) && std::isfinite(range.high) && range.low < range.high &&
           std::isfinite(0.5 * (range.low + range.high));
}
