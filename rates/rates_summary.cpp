/*
 * Prints the plain-text summary. print_rates_summary writes the choices and noise, then calls
 * print_curves, then print_answer for each group, then print_ranking, then the design's lines and
 * the warnings. Numbers pass through g, which gives significant digits and prints non-finite
 * values as undefined. Standard errors pass through error_text, and columns are laid out with
 * padded. constant_text is also used outside this file.
 */
#include "rates/rates_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/triage_outputs.h"
#include "text/number_text.h"

namespace {

std::string g(double v, int digits = 4) {
    return significant(v, digits, NonFinite::UNDEFINED);
}

// A standard error to two significant digits, without an exponent where a reader would not
// want one: 0.00038, 2.7, 198.
std::string error_text(double se) {
    // Non-positive, NaN or infinite errors, and those outside [1e-4, 1e6), fall back to g.
    // Otherwise there are max(0, 1 - floor(log10 se)) decimals. For example, 0.00038 has floor -4
    // and gets 5 decimals; 2.7 gets 1; 198 has floor 2 and gets max(0, -1) = 0.
    if (!(se > 0.0) || !std::isfinite(se) || se < 1e-4 || se >= 1e6) return g(se, 2);
    const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(se))));
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, se);
    return text;
}

// Pads to width, then always adds one space, so a text at or over width is still kept apart from
// the next column.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text + " ";
}

std::string unit_text(const std::string& unit) {
    // A dimensionless unit ("1") or an unknown one prints nothing.
    return unit.empty() || unit == "1" ? "" : " " + unit;
}

void print_curves(const RatesReport& r, std::ostream& out) {
    const RatesAnalysis& a = r.analysis;
    const int m = static_cast<int>(a.choices.method);
    const std::string unit = rate_unit(r);
    out << padded("curve", 14) << padded("S0", 10) << padded("v0" + unit_text(unit), 24)
        << padded("window", 18) << "verdict" << std::endl;
    // Lists only the first CURVES_LISTED curves; the line after the loop counts the rest.
    for (std::size_t i = 0; i < r.curves.size() && i < CURVES_LISTED; ++i) {
        const RateCurve& c = r.curves[i];
        const CurveRates& cr = a.curves[i];
        const InitialRate& rate = cr.rates[m];
        // Windows are kept from the first point, so origin moves them back to the file's times.
        const double origin = c.time.empty() ? 0.0 : c.time.front();
        // + 0.0: a rate of -0 reads 0.
        const std::string v0 =
            rate.made ? g(rate.v0 + 0.0) + " ± " + error_text(cr.weight_error[m]) : "none";
        const std::string window = rate.made ? g(origin + rate.from, 3) + " .. " +
                                                   g(origin + rate.to, 3) + " (" +
                                                   std::to_string(rate.points) + ")"
                                             : "";
        out << padded(c.name, 14) << padded(g(c.s0), 10) << padded(v0, 24) << padded(window, 18)
            << verdict_text(cr.triage.verdict) << (cr.in_fit ? "" : " (not fitted)") << std::endl;
    }
    if (r.curves.size() > CURVES_LISTED)
        out << "... and " << r.curves.size() - CURVES_LISTED << " more curves: every one in the TSV"
            << std::endl;
}

void print_answer(const RatesReport& r, const SecondaryFit& mm, const std::string& indent,
                  std::ostream& out) {
    // Pairs each constant's index with its key, in the order km, then keys[0], then keys[2]. Index
    // 2 is printed whether or not kcat is fitted.
    const std::vector<std::pair<int, std::string>> shown = {
        {1, "km"}, {0, mm.keys[0]}, {2, mm.keys[2]}};
    for (const auto& [k, key] : shown) {
        out << indent << padded(mm.labels[k], 9)
            << constant_text(mm.constants[k], constant_unit(r, key)) << std::endl;
    }
    if (!mm.note.empty()) out << indent << "(" << mm.note << ")" << std::endl;
}

void print_ranking(const RatesReport& r, std::ostream& out) {
    const RatesAnalysis& a = r.analysis;
    // dAICc is taken against the first-ranked law. A law with a non-finite total shows "-" for its
    // rank and no dAICc.
    const double best = a.ranking.empty() ? NAN : a.total_aicc[a.ranking.front()];
    out << "the laws by AICc";
    if (a.groups.size() > 1)
        out << " (summed over " << a.ranked_groups << " of " << a.groups.size()
            << " groups: those with more rates than constants + 1)";
    out << ":" << std::endl;
    out << "  " << padded("rank", 5) << padded("law", 22) << padded("k", 2) << padded("AICc", 10)
        << "dAICc" << std::endl;
    for (std::size_t rank = 0; rank < a.ranking.size(); ++rank) {
        const int law = a.ranking[rank];
        const SecondaryLaw& l = secondary_laws()[law];
        const double aicc = a.total_aicc[law];
        out << "  " << padded(std::isfinite(aicc) ? std::to_string(rank + 1) : "-", 5)
            << padded(l.name, 22) << padded(std::to_string(1 + l.shapes), 2)
            << padded(g(aicc, 5), 10) << (std::isfinite(aicc) ? g(aicc - best, 3) : "")
            << std::endl;
    }
    // When no group had enough rates, no law was ranked on AICc.
    if (a.ranked_groups == 0)
        out << "  (AICc needs more rates than constants + 1: 5 rates for the three-constant laws)"
            << std::endl;
}

}  // namespace

// VALUE prints the estimate, its error and the 95 % interval. BELOW prints only the upper end,
// ABOVE only the lower end, and any other estimate prints "not determined".
std::string constant_text(const ConstantResult& c, const std::string& unit) {
    const std::string u = unit_text(unit);
    switch (c.estimate) {
        case Estimate::VALUE:
            return g(c.value) + " ± " + error_text(c.standard_error) + u + "  (95 %: " + g(c.low) +
                   " .. " + g(c.high) + ")";
        case Estimate::BELOW:
            return "< " + g(c.high) + u + " (95 %)";
        case Estimate::ABOVE:
            return "> " + g(c.low) + u + " (95 %)";
        default:
            return "not determined";
    }
}

void print_rates_summary(const RatesReport& r, const std::string& prefix, std::ostream& out) {
    const RatesAnalysis& a = r.analysis;
    int fitted = 0;
    // Counts the curves that entered the secondary fit; that is the number of rates the answer
    // line states.
    for (const CurveRates& c : a.curves)
        fitted += c.in_fit ? 1 : 0;
    out << r.program << " of " << r.parameter_file << ": " << r.curves.size()
        << " curves, rates by " << method_name(a.choices.method) << " (" << r.window
        << "), weights " << weighting_name(a.choices.weighting) << std::endl;
    const std::string unit = unit_text(r.conc_unit);
    out << "noise, pooled residual sd: line " << g(a.noise[0], 3) << ", log " << g(a.noise[1], 3)
        << ", spline " << g(a.noise[2], 3) << unit << std::endl
        << std::endl;
    print_curves(r, out);
    out << std::endl;
    out << "answer: Michaelis-Menten on " << fitted << " rates against S, every constant free"
        << (a.kcat ? ", kcat = Vmax / [E] curve by curve" : "") << std::endl;
    if (r.by.empty()) {
        if (!a.groups.empty()) print_answer(r, a.answer(0), "  ", out);
    } else {
        // Prints at most GROUPS_LISTED groups; the rest are pointed to in the JSON.
        for (std::size_t gi = 0; gi < a.groups.size() && gi < GROUPS_LISTED; ++gi) {
            out << "  " << r.by << " " << a.groups[gi].name << " (" << a.groups[gi].curves.size()
                << " rates)" << std::endl;
            print_answer(r, a.answer(static_cast<int>(gi)), "    ", out);
        }
        if (a.groups.size() > GROUPS_LISTED)
            out << "  ... and " << a.groups.size() - GROUPS_LISTED << " more groups in " << prefix
                << ".json" << std::endl;
    }
    if (!a.conversion.empty()) out << "  " << a.conversion << std::endl;
    out << std::endl;
    print_ranking(r, out);
    out << std::endl;
    for (const std::string& line : design_lines(a.design))
        out << line << std::endl;
    out << std::endl;
    if (a.warnings.empty()) out << "no warnings" << std::endl;
    for (const std::string& w : a.warnings)
        out << "warning: " << w << std::endl;
}
