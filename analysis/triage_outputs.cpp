/*
 * Turns curve and design triage results into JSON objects and summary lines. Non-finite numbers
 * and empty strings become JSON null, so a reader sees a missing value rather than NaN, and free
 * text goes through clean_utf8 first.
 */
#include "analysis/triage_outputs.h"

#include <cmath>

#include "text/utf8_text.h"

namespace {

using json = nlohmann::ordered_json;

json number(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

json text(const std::string& s) {
    return s.empty() ? json(nullptr) : json(clean_utf8(s));
}

}  // namespace

json triage_json(const CurveTriage& t, double s0_over_km) {
    const ProgressFit& p = t.progress;
    return {{"verdict", verdict_text(t.verdict)},
            {"verdict_key", verdict_key(t.verdict)},
            {"reason", text(t.reason)},
            {"points", t.points},
            {"conversion", number(t.conversion)},
            {"rate_fall", number(t.rate_fall)},
            {"curvature_t", number(t.curvature_t)},
            {"activity_t", number(t.activity_t)},
            {"ceiling_reads", t.ceiling_reads},
            {"s0_over_km", number(s0_over_km)},
            {"progress_fit",
             {{"made", p.made},
              {"km", number(p.made && !p.km_at_limit ? p.km : NAN)},
              {"km_relative_error", number(std::expm1(p.km_log_se))},
              {"km_at_limit", p.km_at_limit},
              {"determines_km", p.determined}}}};
}

json design_json(const DesignVerdict& d) {
    json counts = json::object(), constants = json::object();
    for (int v = 0; v < VERDICTS; ++v)
        counts[verdict_key(static_cast<Verdict>(v))] = d.counts[v];
    for (const auto& [key, words] : d.constants)
        constants[key] = words;
    json next = json::array();
    for (const std::string& n : d.next)
        next.push_back(clean_utf8(n));
    return {{"counts", counts}, {"constants", constants}, {"next", next}};
}

std::vector<std::string> design_lines(const DesignVerdict& d) {
    std::vector<std::string> lines{"the design:"};
    std::string counts;
    // Only nonzero counts are listed, comma-joined; with none at all the line reads "curves:
    // none".
    for (int v = 0; v < VERDICTS; ++v)
        if (d.counts[v] > 0)
            counts += (counts.empty() ? "" : ", ") + std::to_string(d.counts[v]) + " " +
                      verdict_text(static_cast<Verdict>(v));
    lines.push_back("  curves: " + (counts.empty() ? std::string("none") : counts));
    for (const auto& [key, words] : d.constants)
        lines.push_back("  " + key + ": " + words);
    for (const std::string& next : d.next)
        lines.push_back("  - " + next);
    return lines;
}
