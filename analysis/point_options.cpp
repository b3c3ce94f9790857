/*
 * Registers, reads and applies the point-choice options shared by the companions.
 * read_point_options fills PointChoices from the command line and stops at the first bad value.
 * apply_point_choices makes the choice on rate curves (rate_curves, then choose_points) and copies
 * back onto the measured curves only the points an option left out, with one line per curve
 * grouping those points by reason.
 */
#include "analysis/point_options.h"

#include <algorithm>

#include "formats/place_ranges.h"

void add_point_options(StrictCommandLine& line) {
    line.value("window");
    line.value("first");
    line.value("exclude");
    line.value("max-signal");
}

std::string read_point_options(const StrictCommandLine& line, PointChoices& choices) {
    std::string error;
    if (line.given("window")) {
        // Each value is parsed into a local first, so a failed parse leaves the choices as they
        // were and returns the parser's message.
        TimeWindow w{};
        if (!parse_window(line.value_of("window"), w, error)) return error;
        choices.window = w;
    }
    if (line.given("first")) {
        int n = 0;
        if (!parse_first(line.value_of("first"), n, error)) return error;
        choices.first = n;
    }
    // Checked after both are read, so the two together fail in either order.
    if (choices.window && choices.first)
        return "options --window and --first both choose the window: give one";
    if (line.given("exclude") &&
        !parse_exclusions(line.value_of("exclude"), choices.exclusions, error))
        return error;
    if (line.given("max-signal")) {
        double x = 0.0;
        if (!parse_signal_ceiling(line.value_of("max-signal"), x, error)) return error;
        choices.max_signal = x;
    }
    return "";
}

const std::vector<std::string>& point_options_usage() {
    // Built once and returned by reference.
    static const std::vector<std::string> lines = {
        "  --window T0,T1      only the points with T0 <= t <= T1 (times as the files write them)",
        "  --first N           only the first N points of each curve",
        "  --exclude C:LIST    leave out the points LIST of curve C (e.g. A1:3,5-7;B2:0)",
        "  --max-signal X      leave out the reads at or above X, the detector's ceiling",
    };
    return lines;
}

bool chooses_points(const PointChoices& c) {
    return c.window || c.first || !c.exclusions.empty() || c.max_signal;
}

std::vector<std::string> apply_point_choices(std::vector<MeasuredCurve>& curves,
                                             const PointChoices& choices,
                                             const ExperimentDescription* experiment) {
    std::vector<std::string> said;
    // With no choice, the curves stay as they are and no line is written.
    if (!chooses_points(choices)) return said;
    std::vector<RateCurve> chosen = rate_curves(curves, experiment, "");
    choose_points(chosen, choices);
    // Bounded by both sizes, so curves without a chosen counterpart are untouched.
    for (std::size_t c = 0; c < curves.size() && c < chosen.size(); ++c) {
        // The reasons, each with the points it left out, in the order first met.
        std::vector<std::pair<std::string, std::vector<std::string>>> reasons;
        for (std::size_t i = 0; i < curves[c].compared.size(); ++i) {
            const std::string& why = chosen[c].left_out[i];
            // The rates' own notes on reads with no number, or point 0 added, are no choice.
            if (why.find("(--") == std::string::npos) continue;
            curves[c].compared[i] = false;
            auto at = std::find_if(reasons.begin(), reasons.end(),
                                   [&why](const auto& r) { return r.first == why; });
            // A vector rather than a map keeps the reasons in the order first met; a new reason is
            // appended with no points yet.
            if (at == reasons.end()) at = reasons.insert(reasons.end(), {why, {}});
            at->second.push_back("point " + std::to_string(i));
        }
        for (const auto& [why, points] : reasons)
            said.push_back(curves[c].file + ": " + formats::places_text(points) + " " + why);
    }
    return said;
}
