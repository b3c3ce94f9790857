/*
 * Applies the command line's read selection to built curves. select_reads resolves each --exclude
 * item to one curve through CurveNames, judge_reads adds the window, ceiling and --first reasons
 * for each read, and apply_reasons removes the reads and records them. Each point has one reason
 * string, and the first reason entered is the one kept, so exclusions are entered before the other
 * tests. parse_import_window turns the --window text into seconds for the selection.
 */
#include "import/read_selection.h"

#include <cctype>
#include <unordered_map>

#include "formats/plate_wells.h"
#include "formats/table_cells.h"
#include "formats/text_encoding.h"
#include "import/import_options.h"

namespace velkor_import {

namespace {

using formats::number_text;

struct TimeText {
    double value = 0.0;
    std::optional<formats::Unit> unit;
};

// "30s", "5 min", "0.5": the number and its unit, if it has one.
std::optional<TimeText> time_text(const std::string& text) {
    const std::string t = formats::trimmed(text);
    // The number runs up to the last digit or dot, and the rest is the unit: "30s" splits into 30
    // and s, "5 min" into 5 and min, and "0.5" has no unit.
    const std::size_t last = t.find_last_of("0123456789.");
    if (last == std::string::npos) return std::nullopt;
    TimeText out;
    const auto number = formats::parse_number(t.substr(0, last + 1), false);
    // Infinite or NaN times are refused like unreadable ones; an unknown unit also returns
    // nullopt.
    if (!number || !std::isfinite(*number)) return std::nullopt;
    out.value = *number;
    const std::string unit = formats::trimmed(t.substr(last + 1));
    if (!unit.empty()) {
        out.unit = formats::time_unit(unit);
        if (!out.unit) return std::nullopt;
    }
    return out;
}

std::string stem_of(const std::string& file) {
    // Only a name longer than ".txt" loses the suffix, so ".txt" on its own stays as it is.
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0
               ? file.substr(0, file.size() - 4)
               : file;
}

// The curves by every name an --exclude item may give: file, file without .txt, the name in
// the source, the well. Built once, so that many items over many curves stay linear.
struct CurveNames {
    std::unordered_map<std::string, std::vector<std::size_t>> files, names, wells;

    explicit CurveNames(const std::vector<ProblemCurve>& curves) {
        for (std::size_t k = 0; k < curves.size(); ++k) {
            files[curves[k].file].push_back(k);
            // A file is found both as written and without .txt; the stem key is added only when it
            // differs, so a curve is not listed twice under one key.
            if (stem_of(curves[k].file) != curves[k].file)
                files[stem_of(curves[k].file)].push_back(k);
            names[curves[k].label].push_back(k);
            if (!curves[k].well.empty()) wells[curves[k].well].push_back(k);
        }
    }

    std::vector<std::size_t> of(const std::string& name) const {
        // Files are tried first, then names, and the well last through its canonical spelling, so
        // a text that matches a file never reaches the labels; a name shared by several curves
        // returns all of them.
        for (const auto* map : {&files, &names})
            if (const auto at = map->find(name); at != map->end()) return at->second;
        if (const auto well = formats::canonical_well(name))
            if (const auto at = wells.find(*well); at != wells.end()) return at->second;
        return {};
    }
};

std::size_t excluded_curve(const std::vector<ProblemCurve>& curves, const CurveNames& names,
                           const std::string& name) {
    const std::vector<std::size_t> found = names.of(name);
    if (found.empty())
        throw formats::InputError("--exclude: no curve '" + formats::printable(name) +
                                  "' (a curve file as written, its name in the source, or its "
                                  "well)");
    // An ambiguous name is refused, and the message lists at most three of its curves' files.
    if (found.size() > 1) {
        std::string files;
        for (std::size_t k = 0; k < found.size() && k < 3; ++k)
            files += (k ? ", " : "") + curves[found[k]].file;
        throw formats::InputError("--exclude: '" + formats::printable(name) + "' names " +
                                  std::to_string(found.size()) + " curves (" + files +
                                  (found.size() > 3 ? ", ..." : "") + "): name its file");
    }
    return found.front();
}

void leave_out(std::vector<std::string>& reasons, std::size_t i, const std::string& why) {
    // The first reason wins: a read that is both excluded and outside the window keeps "excluded".
    if (reasons[i].empty()) reasons[i] = why;
}

// The reasons of one curve's reads, exclusions already entered.
void judge_reads(const ProblemCurve& c, const ReadSelection& s, std::vector<std::string>& reasons) {
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const Point& p = c.points[i];
        if (p.place < 0) continue;  // a point 0 added: no read
        if (s.max_signal && p.signal >= *s.max_signal)
            leave_out(reasons, i,
                      "at or above the detector's ceiling " + number_text(*s.max_signal) +
                          " (--max-signal)");
        // Point times are turned into seconds with the source time unit's factor, so they can be
        // compared with the window, which is held in seconds.
        const double seconds = p.time * c.source_time.factor;
        if (s.window && (seconds < s.window->from || seconds > s.window->to))
            leave_out(reasons, i, "outside the window (--window)");
    }
    if (!s.first) return;
    int taken = 0;
    // --first counts, in point order, only real reads that nothing else left out. Example: with
    // --first 3, an added point 0 and read 2 outside the window, reads 1, 3 and 4 are taken and
    // read 5 is beyond.
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        if (c.points[i].place < 0 || !reasons[i].empty()) continue;
        if (++taken > *s.first)
            reasons[i] = "beyond the first " + std::to_string(*s.first) + " (--first)";
    }
}

void apply_reasons(ProblemCurve& c, std::vector<std::string>& reasons) {
    // Point 0 gets its own handling only when it is a read with a reason; an added point 0 never
    // has one.
    if (!c.points.empty() && c.points[0].place >= 0 && !reasons[0].empty()) {
        const std::string where = formats::place_text(c.places, c.points[0].place);
        // With S0 from the first point, the read is S0 itself, so it stays, its reason is dropped
        // and a warning is added.
        if (c.s0_from_first) {
            c.warnings.push_back("point 0 (" + where +
                                 ") is S0 itself (S0 from the first point): kept, though the "
                                 "selection leaves it out");
            reasons[0].clear();
        } else {
            c.selection_out.push_back({0, c.points[0], reasons[0]});
            c.left_out.push_back({where, reasons[0]});
            // Otherwise the read is replaced by an added point at time 0 holding S0, with place
            // -1, so the curve still starts at S0.
            c.points[0] = Point{0.0, c.s0, -1};
            c.added_point_0 = true;
            c.origin = "point 0 (" + where + ") left out by the selection: point '0 " +
                       number_text(c.s0) + "' written in its place";
            // The reason is cleared so that the loop below keeps the new point 0.
            reasons[0].clear();
        }
    }
    std::vector<Point> kept;
    kept.reserve(c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        if (reasons[i].empty()) {
            kept.push_back(c.points[i]);
            continue;
        }
        // selection_out records each read with its index from before the selection, which is the
        // numbering --exclude uses.
        c.selection_out.push_back({static_cast<int>(i), c.points[i], reasons[i]});
        c.left_out.push_back({formats::place_text(c.places, c.points[i].place), reasons[i]});
    }
    c.points = std::move(kept);
}

}  // namespace

TimeWindow parse_import_window(const std::string& text, const std::optional<formats::Unit>& unit) {
    const std::string expected =
        "--window: '" + formats::printable(text) +
        "': expected T0,T1, two times from point 0 with T0 < T1, each with its unit (30s,5min) "
        "or in --time-unit";
    const std::size_t comma = text.find(',');
    // Exactly one comma is accepted; none or two give the usage message.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        throw UsageError(expected);
    const auto from = time_text(text.substr(0, comma)), to = time_text(text.substr(comma + 1));
    if (!from || !to) throw UsageError(expected);
    // Each end takes its own unit, else the other end's, else --time-unit's, so "0,5min" reads 0
    // in minutes too.
    const std::optional<formats::Unit> from_unit = from->unit ? from->unit
                                                   : to->unit ? to->unit
                                                              : unit;
    const std::optional<formats::Unit> to_unit = to->unit     ? to->unit
                                                 : from->unit ? from->unit
                                                              : unit;
    if (!from_unit || !to_unit)
        throw UsageError("--window: '" + formats::printable(text) +
                         "': the times have no unit: write it (--window 0,5min) or give "
                         "--time-unit");
    // Each value times its unit's factor gives the seconds that the selection compares in; T0 must
    // lie below T1, so "5,5s" is refused.
    const TimeWindow w{from->value * from_unit->factor, to->value * to_unit->factor};
    if (!(w.from < w.to)) throw UsageError(expected);
    return w;
}

void select_reads(std::vector<ProblemCurve>& curves, const ReadSelection& selection) {
    // With no option given, the curves stay untouched and no reasons are built.
    if (!selection.any()) return;
    std::vector<std::vector<std::string>> reasons(curves.size());
    for (std::size_t k = 0; k < curves.size(); ++k)
        reasons[k].assign(curves[k].points.size(), "");
    if (!selection.exclusions.empty()) {
        const CurveNames names(curves);
        for (const CurveExclusion& e : selection.exclusions) {
            const std::size_t k = excluded_curve(curves, names, e.curve);
            // Ranges are checked against the point count before the selection, with any added
            // point 0 included.
            const int last = static_cast<int>(curves[k].points.size()) - 1;
            for (const auto& range : e.ranges) {
                if (range.second > last)
                    throw formats::InputError("--exclude: " + curves[k].file + " has points 0 to " +
                                              std::to_string(last) + ", no point " +
                                              std::to_string(range.second));
                for (int p = range.first; p <= range.second; ++p)
                    if (curves[k].points[p].place >= 0)
                        leave_out(reasons[k], p, "excluded (--exclude)");
            }
        }
    }
    // Every exclusion is entered before any curve is judged, so for each read an exclusion's
    // reason takes precedence.
    for (std::size_t k = 0; k < curves.size(); ++k) {
        judge_reads(curves[k], selection, reasons[k]);
        apply_reasons(curves[k], reasons[k]);
    }
}

}  // namespace velkor_import
