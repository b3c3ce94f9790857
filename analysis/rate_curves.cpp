/*
 * Builds the curves velkor-rates works on from the measured ones, then marks the points the
 * command line leaves out. rate_curves copies each measured curve, checks it against the
 * experiment's record, derives the detector's signal and the enzyme concentration, and marks
 * points with no number or an import-added point 0. choose_points then adds the reasons from
 * --exclude, --max-signal, --window and --first. Both work through left_out, one string per point
 * where empty means kept, so choose_points needs curves whose left_out and signal are already
 * sized by rate_curves.
 */
#include "analysis/rate_curves.h"

#include <algorithm>
#include <cmath>

#include "experiment/curves_model.h"
#include "formats/dataset.h"
#include "formats/units.h"
#include "text/number_text.h"

namespace {

std::string number(double v) {
    return significant(v, 6);
}

// The curve a --exclude item names: its file, the file without ".txt", or its name.
int curve_named(const std::vector<RateCurve>& curves, const std::string& name) {
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const std::string& file = curves[c].file;
        const bool stem = file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0 &&
                          file.substr(0, file.size() - 4) == name;
        if (file == name || stem || curves[c].name == name) return static_cast<int>(c);
    }
    return -1;
}

// The first reason written stays, so the order of the checks in choose_points decides which reason
// a point shows; i must lie within left_out.
void leave_out(RateCurve& c, std::size_t i, const std::string& why) {
    if (c.left_out[i].empty()) c.left_out[i] = why;
}

}  // namespace

std::vector<RateCurve> rate_curves(const std::vector<MeasuredCurve>& curves,
                                   const ExperimentDescription* experiment, const std::string& by) {
    std::vector<RateCurve> out;
    // [E] is converted only where both the experiment's enzyme unit and its concentration unit are
    // known; otherwise the record's value is taken as it stands.
    const bool convert_enzyme =
        experiment != nullptr && experiment->enzyme.known() && experiment->concentration.known();
    for (const MeasuredCurve& m : curves) {
        RateCurve c;
        c.file = m.file;
        // The file stands as the name until the record, if there is one, supplies its own.
        c.name = m.file;
        c.s0 = m.s0;
        c.time = m.time;
        c.value = m.value;
        c.left_out.assign(m.time.size(), "");
        const CurveRecord* record = experiment != nullptr ? experiment->curve(m.file) : nullptr;
        // With a description, every curve file needs a record; without one, the curves pass as
        // measured.
        if (experiment != nullptr && record == nullptr)
            throw formats::InputError(EXPERIMENT_FILE + std::string(": no record of curve file '") +
                                      m.file + "': import the source again");
        if (!by.empty()) {
            c.group = group_label(record, m.file, by);
            if (c.group.empty())
                throw formats::InputError(m.file + ": no label '" + by +
                                          "' in the experiment's description: --by takes a "
                                          "label column every curve has");
        }
        // For a product, the concentration comes from the substrate used: s0 10, value 7 and
        // stoichiometry 2 give 2 x 3 = 6.
        const bool product = record != nullptr && record->measured == formats::Measured::PRODUCT;
        // The signal's factor is per unit of the source's concentration, which the file's may
        // not be; a calibration's square term counts too.
        const bool units = experiment != nullptr && record != nullptr &&
                           experiment->concentration.known() &&
                           record->source_concentration.known();
        // Rescales to the source's unit, for example factors 1e-3 over 1e-6 give 1000, so a
        // measured 0.5 reaches the signal model as 500; the scaling applies only where a signal
        // model is used.
        const double to_source =
            units ? experiment->concentration.factor / record->source_concentration.factor : 1.0;
        for (std::size_t i = 0; i < m.value.size(); ++i) {
            const double measured =
                product ? record->stoichiometry * (m.s0 - m.value[i]) : m.value[i];
            // A signal is pushed for every point, so signal stays aligned index by index with time
            // and value even where the point is left out.
            c.signal.push_back(record != nullptr && record->signal
                                   ? record->signal->signal(measured * to_source)
                                   : measured);
            if (!std::isfinite(m.value[i]) || !std::isfinite(m.time[i]))
                c.left_out[i] = "no number";
        }
        if (record != nullptr) {
            c.name = record->name.empty() ? m.file : record->name;
            // Plain assignment: this reason replaces any earlier one on point 0, "no number"
            // included.
            if (record->point_0_added && !c.left_out.empty())
                c.left_out[0] = "point 0: S0, written by the import, not a read";
            if (record->enzyme)
                c.enzyme = convert_enzyme ? formats::convert(*record->enzyme, experiment->enzyme,
                                                             experiment->concentration)
                                          : *record->enzyme;
        }
        out.push_back(std::move(c));
    }
    return out;
}

void choose_points(std::vector<RateCurve>& curves, const PointChoices& choices) {
    // Exclusions are applied before the per-point checks, so an excluded point keeps the
    // "--exclude" reason even if it also sits above the ceiling or outside the window.
    for (const CurveExclusion& e : choices.exclusions) {
        const int c = curve_named(curves, e.curve);
        if (c < 0)
            throw formats::InputError("--exclude: no curve '" + e.curve +
                                      "' (a curve file as on its plot line, or its name)");
        RateCurve& curve = curves[c];
        // The last index; only the upper end of each range is checked against it.
        const int last = static_cast<int>(curve.time.size()) - 1;
        for (const auto& range : e.ranges) {
            if (range.second > last)
                throw formats::InputError("--exclude: " + curve.file + " has points 0 to " +
                                          std::to_string(last) + ", no point " +
                                          std::to_string(range.second));
            for (int p = range.first; p <= range.second; ++p)
                leave_out(curve, p, "excluded (--exclude)");
        }
    }
    for (RateCurve& c : curves) {
        for (std::size_t i = 0; i < c.time.size(); ++i) {
            // A NaN signal compares false, so it is never marked here.
            if (choices.max_signal && c.signal[i] >= *choices.max_signal)
                leave_out(c, i,
                          "at or above the detector's ceiling " + number(*choices.max_signal) +
                              " (--max-signal)");
            // Raw file times are compared, not times shifted to point 0, and both ends of the
            // window count as inside.
            if (choices.window &&
                (c.time[i] < choices.window->from || c.time[i] > choices.window->to))
                leave_out(c, i, "outside the window (--window)");
        }
        // --first counts only points still kept, in time order, with equal times in file order.
        // With first = 3 and kept times 5, 1, 3, 2, the point at time 5 is marked.
        if (!choices.first) continue;
        // The first N in time, as the rates take them.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < c.time.size(); ++i)
            if (c.left_out[i].empty()) order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [&c](std::size_t a, std::size_t b) { return c.time[a] < c.time[b]; });
        for (std::size_t k = static_cast<std::size_t>(*choices.first); k < order.size(); ++k)
            c.left_out[order[k]] =
                "beyond the first " + std::to_string(*choices.first) + " (--first)";
    }
}
