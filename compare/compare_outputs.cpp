/*
 * Presents a finished Comparison three ways: a console report, a JSON document and a tab-separated
 * table. All three walk c.ranked in its stored order, so rank i + 1 is the law at index i. Each
 * law's per-constant vectors are read at the indices of its names. The report and the JSON also
 * carry the verdict, the design and the warnings, while the table holds only one row per constant.
 * Both file writers report success by the stream's state after closing.
 */
#include "compare/compare_outputs.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "analysis/answer_json.h"
#include "analysis/triage_outputs.h"
#include "text/number_text.h"

namespace {

using json = nlohmann::ordered_json;

// Non-finite values take significant()'s UNDEFINED form, so a failed quantity still fills its
// column.
std::string g(double v, int digits = 4) {
    return significant(v, digits, NonFinite::UNDEFINED);
}

std::string padded(const std::string& text, std::size_t width) {
    // Pads to the width, or adds one space when the text is as long or longer, so columns never
    // run together: padded("rank", 6) is "rank  ", and an 11-character name in width 11 becomes
    // the name plus one space.
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text + " ";
}

std::string side(double v) {
    return std::isnan(v) ? "unbounded" : g(v);
}

json interval(double low, double high) {
    return json::array({low, high});  // NaN is written as null
}

}  // namespace

// Whether any model fits more than the law's constants.
bool observations_vary(const Comparison& c) {
    // An empty ranking has no law fitted another way, so it gives false and the observation column
    // is left out.
    for (const LawFit& f : c.ranked)
        if (f.observation != "as measured") return true;
    return false;
}

void print_comparison(const Comparison& c) {
    // Decided once, so the header and every row either all carry the observation column or all
    // lack it, keeping the columns aligned.
    const bool observations = observations_vary(c);
    std::cout << "velkor-compare of " << c.parameter_file << ": " << c.points_compared
              << " points compared in " << c.curves << " curves, every constant of each law fitted"
              << (observations ? ", with each observation asked for" : "") << std::endl
              << std::endl;
    std::cout << padded("rank", 6) << padded("program", 11)
              << (observations ? padded("observation", 30) : std::string()) << padded("k", 4)
              << padded("sum of squares", 16) << padded("AICc", 10) << padded("dAICc", 9)
              << padded("weight", 9) << "runs test p" << std::endl;
    for (size_t i = 0; i < c.ranked.size(); ++i) {
        const LawFit& f = c.ranked[i];
        std::cout << padded(std::to_string(i + 1), 6) << padded(f.program, 11)
                  << (observations ? padded(f.observation, 30) : std::string())
                  << padded(std::to_string(f.k), 4) << padded(g(f.sum_of_squares, 6), 16)
                  << padded(g(f.aicc, 5), 10) << padded(g(f.delta, 3), 9)
                  << padded(g(f.weight, 3), 9) << g(f.residual_test_p, 2) << std::endl;
    }
    std::cout << std::endl << c.verdict << std::endl << std::endl;
    for (const std::string& left : c.left_out)
        std::cout << "left out by the choice of points: " << left << std::endl;
    for (const LawFit& f : c.ranked) {
        std::cout << f.program << " (" << f.law
                  << (f.observation == "as measured" ? "" : ", " + f.observation)
                  << "): " << f.formula << std::endl;
        // values, estimates, low, high and standard_errors are read at each index of names and
        // must be at least as long; units may be shorter, and the missing ones print no unit.
        for (size_t j = 0; j < f.names.size(); ++j) {
            const std::string unit =
                j < f.units.size() && !f.units[j].empty() ? " " + f.units[j] : "";
            std::cout << "    " << padded(f.names[j], 6);
            // 'below' means only an upper 95 % bound exists, so the estimate shows as less than
            // high, and 'above' is the reverse with low; other kinds print the value, a ± only for
            // a finite standard error, and both interval sides.
            if (f.estimates[j] == "below")
                std::cout << "< " << g(f.high[j], 4) << unit << " (95 %: bounded from above only)";
            else if (f.estimates[j] == "above")
                std::cout << "> " << g(f.low[j], 4) << unit << " (95 %: bounded from below only)";
            else if (f.estimates[j] == "not_determined")
                std::cout << g(f.values[j], 5) << unit << " not determined";
            else
                std::cout << g(f.values[j], 5)
                          << (std::isfinite(f.standard_errors[j])
                                  ? " ± " + g(f.standard_errors[j], 2)
                                  : std::string())
                          << unit << "  (95 %: " << side(f.low[j]) << " .. " << side(f.high[j])
                          << ")";
            std::cout << std::endl;
        }
    }
    std::cout << std::endl;
    for (const std::string& text : design_lines(c.triage.design))
        std::cout << text << std::endl;
    // With no warnings the report ends on "no warnings" and returns before the count line.
    if (c.warnings.empty()) {
        std::cout << "no warnings" << std::endl;
        return;
    }
    std::cout << "warnings (" << c.warnings.size() << "):" << std::endl;
    for (const Warning& w : c.warnings)
        std::cout << "  " << (w.file.empty() ? "" : w.file + ": ") << w.message << std::endl;
}

bool write_comparison_json(const Comparison& c, const std::string& path) {
    json models = json::array();
    for (const LawFit& f : c.ranked) {
        // Each per-constant object is keyed by the constant's name, so a name repeated within one
        // law keeps only its last values.
        json constants = json::object(), errors = json::object(), ci = json::object(),
             estimates = json::object();
        for (size_t j = 0; j < f.names.size(); ++j) {
            constants[f.names[j]] = f.values[j];
            errors[f.names[j]] = f.standard_errors[j];
            ci[f.names[j]] = interval(f.low[j], f.high[j]);
            estimates[f.names[j]] = f.estimates[j];
        }
        json units = json::object();
        // A unit is written only where both a name and a unit exist, so a shorter units list
        // simply leaves those names out.
        for (size_t j = 0; j < f.names.size() && j < f.units.size(); ++j)
            units[f.names[j]] = f.units[j];
        models.push_back({{"program", f.program},
                          {"law", f.law},
                          {"observation", f.observation},
                          {"formula", f.formula},
                          {"constants", constants},
                          {"standard_errors", errors},
                          {"ci95", ci},
                          {"estimates", estimates},
                          {"units", units},
                          {"answer", answer_json(f.answer)},
                          {"sum_of_squares", f.sum_of_squares},
                          {"points_compared", f.n},
                          {"k", f.k},
                          {"aicc", f.aicc},
                          {"delta_aicc", f.delta},
                          {"weight", f.weight},
                          {"residual_test_p", f.residual_test_p}});
    }
    json warnings = json::array();
    for (const Warning& w : c.warnings)
        warnings.push_back({{"file", w.file.empty() ? json(nullptr) : json(w.file)},
                            {"kind", w.kind},
                            {"message", w.message}});
    // The answer: the best law the verdict does not set aside, as every companion writes it.
    json answer = nullptr;
    // Ranked order makes this the best law with no contradiction, and answer stays null when there
    // is none; "best" below is always the top-ranked law, which may differ from the answer's law.
    for (const LawFit& f : c.ranked)
        if (contradiction(f).empty()) {
            answer = answer_json(f.answer);
            answer["program"] = f.program;
            answer["law"] = f.law;
            answer["observation"] = f.observation;
            break;
        }
    const json j = {{"parameter_file", c.parameter_file},
                    {"answer", answer},
                    {"points_compared", c.points_compared},
                    {"models", models},
                    {"best", c.ranked.empty() ? json(nullptr) : json(c.ranked.front().program)},
                    {"verdict", c.verdict},
                    {"design", design_json(c.triage.design)},
                    {"left_out", c.left_out},
                    {"warnings", warnings}};
    std::ofstream out(path, std::ios::binary);
    // Indented by two, with non-ASCII text kept as UTF-8, and invalid UTF-8 replaced rather than
    // thrown on, so a stray byte in a file name cannot stop the write.
    out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    out.close();
    // Closing first flushes the buffer, so a failed open or write shows up in the stream state
    // returned.
    return static_cast<bool>(out);
}

bool write_comparison_table(const Comparison& c, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "rank\tprogram\tk\tpoints_compared\tsum_of_squares\taicc\tdelta_aicc\tweight\t"
           "residual_test_p\tconstant\tvalue\tstandard_error\tci95_low\tci95_high\t"
           "observation\n";
    // %.17g gives every double enough digits to read back as the same value.
    const auto num = [](double v) { return number_text(v, "%.17g", NonFinite::R); };
    for (size_t i = 0; i < c.ranked.size(); ++i) {
        const LawFit& f = c.ranked[i];
        // One row per constant, with the law's own columns repeated on each row; a law with no
        // constants writes no rows.
        for (size_t j = 0; j < f.names.size(); ++j)
            out << i + 1 << '\t' << f.program << '\t' << f.k << '\t' << f.n << '\t'
                << num(f.sum_of_squares) << '\t' << num(f.aicc) << '\t' << num(f.delta) << '\t'
                << num(f.weight) << '\t' << num(f.residual_test_p) << '\t' << f.names[j] << '\t'
                << num(f.values[j]) << '\t' << num(f.standard_errors[j]) << '\t' << num(f.low[j])
                << '\t' << num(f.high[j]) << '\t' << f.observation << '\n';
    }
    out.close();
    return static_cast<bool>(out);
}
