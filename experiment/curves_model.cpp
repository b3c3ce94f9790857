#include "experiment/curves_model.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "experiment/mechanism_curves.h"
#include "model/mechanism_law.h"
#include "problem/compared_points.h"

namespace {

// A curve's compared points as the model takes them: times from point 0, the value measured.
// `every_point`: every point after point 0 with a number, not only those the fit programs
// compare (measured above 0): a product's file holds S0 - P / n, which a blank or a baseline
// carries to 0 and below with the reaction done, and a baseline's values may lie below 0.
ModelCurve model_curve(const MeasuredCurve& c, bool point_0, bool every_point = false) {
    ModelCurve m;
    m.name = c.file;
    m.s0 = c.s0;
    for (std::size_t i = 0; i < c.time.size(); ++i) {
        const bool first = i == 0 && point_0 && c.value[i] > 0.0;
        const bool taken =
            every_point ? compared_as_signal(static_cast<int>(i), c.value[i], c.time[i] - c.time[0])
                        : c.compared[i];
        if (!taken && !first) continue;
        m.t.push_back(c.time[i] - c.time[0]);
        m.y.push_back(c.value[i]);
        m.point.push_back(static_cast<int>(i));
    }
    return m;
}

// What one unit of the description's enzyme concentrations is in its curves' concentration
// unit: 1 where either is unknown (the import writes both in one unit).
double enzyme_scale(const ExperimentDescription& d) {
    if (!d.enzyme.known() || !d.concentration.known()) return 1.0;
    return d.enzyme.factor / d.concentration.factor;
}

}  // namespace

bool observes_nuisances(const ObservationOptions& o) {
    return o.fit_s0 || o.baseline || o.dead_time;
}

Model curves_model(const Law& law, const std::vector<MeasuredCurve>& curves,
                   const ObservationOptions& options) {
    std::vector<ModelCurve> model_curves;
    for (const MeasuredCurve& c : curves)
        model_curves.push_back(model_curve(c, observes_nuisances(options)));
    Model model = make_model(law, std::move(model_curves), {}, options);
    if (law.form == LawForm::MECHANISM) describe_mechanism_curves(model, curves, nullptr);
    return model;
}

std::string group_label(const CurveRecord* record, const std::string& file, const std::string& by) {
    const std::string label = record != nullptr ? record->group(by) : "";
    if (!label.empty() || by != EACH_WELL) return label;
    if (record == nullptr || record->well.empty()) return file;
    return record->plate.empty() ? record->well : record->plate + " " + record->well;
}

Model experiment_model(const Law& law, const std::vector<MeasuredCurve>& curves,
                       const ExperimentDescription* d, const ExperimentChoices& choices) {
    ObservationOptions options = choices.observation;
    const bool point_0 = choices.point_0 || observes_nuisances(options);
    std::vector<ModelCurve> model_curves;
    std::vector<std::string> groups;
    std::unordered_map<std::string, int> group_of;
    bool every_enzyme = d != nullptr && !curves.empty(), any_signal = false, any_product = false;
    for (const MeasuredCurve& c : curves) {
        const CurveRecord* record = d != nullptr ? d->curve(c.file) : nullptr;
        if (d != nullptr && record == nullptr)
            throw formats::InputError(EXPERIMENT_FILE + std::string(": no record of curve file '") +
                                      c.file + "': import the source again");
        // Point 0 is a sample unless the import added it at S0.
        const bool product = record != nullptr && record->measured == formats::Measured::PRODUCT;
        any_product = any_product || product;
        ModelCurve m = model_curve(c, point_0 && (record == nullptr || !record->point_0_added),
                                   product || options.baseline || choices.every_point);
        if (record != nullptr) {
            if (record->measured == formats::Measured::PRODUCT) {
                // The file holds S0 - P / n: the product is n (S0 - value).
                m.observed = Observed::PRODUCT;
                m.stoichiometry = record->stoichiometry;
                for (double& y : m.y)
                    y = record->stoichiometry * (c.s0 - y);
            }
            every_enzyme = every_enzyme && record->enzyme.has_value();
            // [E] in the curves' concentration unit, so that kcat = Vmax / [E] is per time.
            if (record->enzyme) m.enzyme = *record->enzyme * enzyme_scale(*d);
            any_signal = any_signal || record->signal.has_value();
        }
        if (!choices.by.empty()) {
            const std::string label = group_label(record, c.file, choices.by);
            if (label.empty())
                throw formats::InputError(c.file + ": no label '" + choices.by +
                                          "' in the experiment's description: --by takes a "
                                          "label column every curve has");
            // Looked up by name, not searched: a screen has as many groups as wells.
            const auto [at, added] = group_of.emplace(label, static_cast<int>(groups.size()));
            if (added) groups.push_back(label);
            m.group = at->second;
        }
        model_curves.push_back(std::move(m));
    }
    if (options.fit_factor && !any_signal)
        throw formats::InputError(
            "--fit-factor: no curve was read as a signal (an absorbance with its factor), so "
            "there is no factor to fit");
    // A mechanism's enzyme is a species of it, started from [E] where the file says so.
    options.kcat = every_enzyme && law.form != LawForm::MECHANISM;
    // With each S0 fitted, a law whose rate is of S alone makes the curve from S0 after t0 the
    // curve from S(t0) at once: t0 only renames S0, so it is held at 0. A product's curve
    // without a baseline still tells them apart, by the product formed before the first read.
    const bool renames_s0 = options.dead_time && options.fit_s0 && law.rate_of_s_alone &&
                            (options.baseline || !any_product);
    if (renames_s0) options.dead_time = false;
    Model model = make_model(law, std::move(model_curves), groups, options);
    model.dead_time_held = renames_s0;
    if (law.form == LawForm::MECHANISM) describe_mechanism_curves(model, curves, d);
    return model;
}

std::vector<double> law_start(const Law& law, const ConstantRanges& ranges) {
    if (law.form == LawForm::MECHANISM) return mechanism_start(law);
    std::vector<double> start;
    for (std::size_t j = 0; j < law.constants.size(); ++j)
        start.push_back(j < ranges.constant_min.size() ? ranges.midpoint(static_cast<int>(j))
                                                       : 0.0);
    return start;
}
