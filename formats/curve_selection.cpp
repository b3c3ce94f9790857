/*
 * Decides which source curves go on to the fit. select_curves first applies --wells and --exclude:
 * an item can match a curve by well and column, by name, or by measurement id, and every item's
 * matches are counted. It then refuses more than one COPASI-style species column among the curves
 * kept. Finally it leaves out, with a reason, each kept curve that is blank, empty or flat. A
 * curve with its own fault stops the import unless it is a blank. The item counts are checked at
 * once, or kept in ChoiceUse for require_choice_used once several sources are read.
 */
#include "formats/curve_selection.h"

#include <cmath>

#include "formats/table_cells.h"
#include "formats/text_encoding.h"

namespace formats {

namespace {

std::string name_of(const SourceCurve& c) {
    return c.column.empty() ? c.name : c.column;
}

// Every matching item is counted, not only the first, so `used` must have one slot per item.
bool covered(const std::vector<WellItem>& items, const SourceCurve& c, std::vector<int>* used) {
    bool any = false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (covers(items[i], c.well, name_of(c)) ||
            (c.name != name_of(c) && covers(items[i], c.well, c.name)) ||
            (!c.measurement_id.empty() && covers(items[i], "", c.measurement_id))) {
            any = true;
            if (used) ++(*used)[i];
        }
    return any;
}

void require_used(const std::vector<WellItem>& items, const std::vector<int>& used,
                  const std::string& option, const std::string& source) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (used[i] == 0)
            throw InputError(option + ": '" + printable(items[i].text) + "' names no curve of " +
                             source);
}

// The checks run in order: an S0 of 0 first, then the name, then the first label value that names
// a blank. An empty result means the curve is not a blank.
std::string blank_reason(const SourceCurve& c) {
    if (c.nominal_s0 && *c.nominal_s0 == 0.0) return "a blank (S0 = 0, " + c.nominal_from + ")";
    if (blank_name(c.name)) return "a blank (named '" + c.name + "')";
    for (const auto& [label, value] : c.labels)
        if (blank_name(value)) return "a blank (" + label + " " + value + ")";
    return "";
}

// A curve with no points and no left-out reads is not an empty well: it needs at least one read,
// and every one must have been left out as an empty cell.
bool empty_well(const SourceCurve& c) {
    if (!c.points.empty() || c.left_out.empty()) return false;
    for (const LeftOut& l : c.left_out)
        if (l.reason != "empty cell") return false;
    return true;
}

std::string flat_reason(const SourceCurve& c) {
    if (c.points.size() < FLAT_MIN_POINTS || c.measured != Measured::SUBSTRATE) return "";
    const SlopeFit fit = line_slope(c.points);
    // The negated comparison makes a NaN slope or error count as not flat. For example, a slope of
    // 0.02 with a standard error of 0.01 is flat, since 0.02 <= 3 * 0.01.
    if (!(std::fabs(fit.slope) <= FLAT_SLOPE_SIGMAS * fit.standard_error)) return "";
    return "flat: no change beyond the noise (slope " + brief_number(fit.slope) + " +- " +
           brief_number(fit.standard_error) + " " + c.conc.name + "/" + c.time.name + ")";
}

bool species_name(const std::string& name) {
    const std::string n = trimmed(name);
    // Needs more than two characters: "[S]" counts, but "[]" does not.
    return n.size() > 2 && n.front() == '[' && n.back() == ']';
}

}  // namespace

// This is an ordinary least-squares line. The error is sqrt(residual SS / (n - 2) / Stt). For
// example, (0,1), (1,2), (2,3) gives means 1 and 2, Stt = 2 and slope 1, with zero residuals and
// therefore an error of 0. Equal times make Stt 0 and give NaN.
SlopeFit line_slope(const std::vector<SourcePoint>& points) {
    const double n = static_cast<double>(points.size());
    if (points.size() < 3) return {NAN, NAN};
    double mt = 0, mv = 0;
    for (const SourcePoint& p : points)
        mt += p.time / n, mv += p.value / n;
    double stt = 0, stv = 0;
    for (const SourcePoint& p : points)
        stt += (p.time - mt) * (p.time - mt), stv += (p.time - mt) * (p.value - mv);
    if (!(stt > 0)) return {NAN, NAN};
    const double slope = stv / stt;
    double ss = 0;
    for (const SourcePoint& p : points) {
        const double r = p.value - mv - slope * (p.time - mt);
        ss += r * r;
    }
    return {slope, std::sqrt(ss / (n - 2) / stt)};
}

CurveChoice parse_curve_choice(const std::string& wells, const std::string& exclude) {
    CurveChoice choice;
    choice.wells_text = wells;
    choice.exclude_text = exclude;
    // An empty text leaves its list empty, which turns that filter off.
    if (!wells.empty()) choice.wells = parse_well_list(wells, "--wells");
    if (!exclude.empty()) choice.exclude = parse_well_list(exclude, "--exclude");
    return choice;
}

bool chosen_by_wells(const CurveChoice& choice, const SourceCurve& curve) {
    return covered(choice.wells, curve, nullptr);
}

void require_choice_used(const CurveChoice& choice, const ChoiceUse& use,
                         const std::string& sources) {
    require_used(choice.wells, use.wells, "--wells", sources);
    require_used(choice.exclude, use.exclude, "--exclude", sources);
}

void select_curves(Dataset& set, const CurveChoice& choice, ChoiceUse* use) {
    const std::size_t read = set.curves.size();
    ChoiceUse own;
    ChoiceUse& counted = use != nullptr ? *use : own;
    // Resizing keeps the counts earlier sources put into a shared ChoiceUse and only adds zeros
    // for new items.
    counted.wells.resize(choice.wells.size());
    counted.exclude.resize(choice.exclude.size());
    std::vector<int>& used_wells = counted.wells;
    std::vector<int>& used_exclude = counted.exclude;
    std::vector<SourceCurve> kept;
    std::size_t not_chosen = 0, excluded = 0;
    // --wells is tested first, so a curve it does not choose is never counted against --exclude
    // items. The curves are moved into `kept`, which is why set.curves is cleared before
    // refilling.
    for (SourceCurve& c : set.curves) {
        if (!choice.wells.empty() && !covered(choice.wells, c, &used_wells)) {
            ++not_chosen;
        } else if (!choice.exclude.empty() && covered(choice.exclude, c, &used_exclude)) {
            ++excluded;
        } else {
            kept.push_back(std::move(c));
        }
    }
    if (use == nullptr) require_choice_used(choice, own, set.source);
    if (!choice.wells.empty())
        set.notes.push_back("--wells " + choice.wells_text + ": " +
                            std::to_string(read - not_chosen) + " of " + std::to_string(read) +
                            " curves chosen");
    if (!choice.exclude.empty())
        set.notes.push_back("--exclude " + choice.exclude_text + ": " + std::to_string(excluded) +
                            " curves left out");
    // Only the curves that survive --wells and --exclude are checked, so choosing a single species
    // column passes.
    std::vector<std::string> species;
    for (const SourceCurve& c : kept)
        if (species_name(name_of(c))) species.push_back("'" + name_of(c) + "'");
    if (species.size() > 1)
        throw InputError(set.source + ": columns " + species[0] + " and " + species[1] +
                         " are species (COPASI's [X] notation), not curves of one substrate: "
                         "choose the substrate's column with --wells");
    set.curves.clear();
    for (SourceCurve& c : kept) {
        // A chosen curve's own fault stops the import, unless the curve is a blank.
        if (!c.fault.empty()) {
            const std::string blank = blank_reason(c);
            if (blank.empty()) throw InputError(c.fault);
            set.curves_left_out.push_back("'" + c.name + "': " + blank);
            continue;
        }
        // An empty well or column takes precedence over a blank's reason. An empty `well` marks a
        // table column rather than a plate well.
        std::string why = !empty_well(c)   ? blank_reason(c)
                          : c.well.empty() ? "an empty column (no value in any row)"
                                           : "an empty well (no value in any row)";
        // The flat test runs only on curves that are neither blank nor empty.
        if (why.empty()) why = flat_reason(c);
        if (why.empty()) {
            set.curves.push_back(std::move(c));
        } else {
            set.curves_left_out.push_back("'" + c.name + "': " + why);
        }
    }
}

}  // namespace formats
