/*
 * check_import asserts the promises of a finished import, and require traps on the first broken
 * one. safe_name limits the characters and length of curve file names. comment_keyword scans
 * parameter comments for velkor's keywords.
 */
#include "fuzz/import_checks.h"

#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "formats/table_cells.h"

namespace fuzz_support {

namespace {

using namespace velkor_import;

void require(bool promise) {
    if (!promise) __builtin_trap();
}

bool safe_name(const std::string& name) {
    // A name must not be empty, must not start with '.' or '-', must be at most 70 characters, and
    // may contain only letters, digits, '.', '-' and '_'.
    if (name.empty() || name[0] == '.' || name[0] == '-' || name.size() > 70) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

bool comment_keyword(const std::string& text) {
    std::istringstream lines(text);
    std::string line, word;
    while (std::getline(lines, line)) {
        // Only lines starting with '#' are read, split into words at whitespace; a keyword counts
        // only as a whole word.
        if (line.empty() || line[0] != '#') continue;
        std::istringstream words(line);
        while (words >> word)
            for (const char* k :
                 {"integration_steps", "max_iterations", "max_error", "const", "plot"})
                if (word == k) return true;
    }
    return false;
}

}  // namespace

void check_import(const ImportResult& r) {
    require(!r.problem.curves.empty());
    // For example, three curves with no mechanism file must give five files in all.
    std::size_t own = 2;  // params.txt, experiment.json, and an EnzymeML document's mechanism
    for (const auto& file : r.files)
        own += file.first == velkor_import::DOCUMENT_MECHANISM ? 1 : 0;
    require(r.files.size() == r.problem.curves.size() + own);
    require(r.verdicts.curves.size() == r.problem.curves.size());
    for (const velkor_import::Calibration& c : r.calibrations)
        require(std::isfinite(c.a) && std::isfinite(c.b) && c.b != 0.0 && c.n >= 3 &&
                c.signal_low <= c.signal_high);
    // The first file written must hold none of the keywords in its comment lines.
    require(!comment_keyword(r.files.front().second));
    require(std::isfinite(r.fit.km) && r.fit.km > 0 && std::isfinite(r.fit.vmax) && r.fit.vmax > 0);
    std::set<std::string> names;
    for (const ProblemCurve& c : r.problem.curves) {
        // Names are compared in lower case, so "A1.txt" and "a1.txt" count as duplicates.
        require(safe_name(c.file) && names.insert(formats::lower_case(c.file)).second);
        require(c.file != "params.txt" && c.file != "experiment.json" &&
                c.file != velkor_import::DOCUMENT_MECHANISM);
        require(c.s0 > 0 && std::isfinite(c.s0));
        require(c.points.size() >= 2 && c.points.size() <= MAX_POINTS);
        // Every read is written as measured, in order; velkor reaches a leading part of them.
        require(c.points[0].time == 0.0);
        require(c.velkor_reached >= 1 && c.velkor_reached <= c.points.size());
        // All reads reached exactly when no reason for stopping is recorded.
        require((c.velkor_reached == c.points.size()) == c.unreached_why.empty());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            require(std::isfinite(c.points[i].time) && std::isfinite(c.points[i].value));
            // Times must strictly increase: equal neighbouring times trap.
            if (i > 0) require(c.points[i].time > c.points[i - 1].time);
        }
        // A read the selection left out is no longer written, and says why.
        for (const SelectedOut& out : c.selection_out)
            require(!out.reason.empty() && out.point >= 0 && out.read.place >= 0);
    }
}

}  // namespace fuzz_support
