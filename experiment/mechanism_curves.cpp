/*
 * Fills each model curve's starting amounts and observation from the mechanism's species and the
 * experiment's description. describe_mechanism_curves walks the curves in order and finds each
 * one's record by file name. For every species it picks a start by its InitialKind: the literal
 * number, the record's enzyme concentration (enzyme_of), or a group label parsed as a
 * concentration (column_of). observation_of then chooses the Observation whose factor and offset
 * the curve takes. Any missing record, unit or label throws InputError naming the curve file.
 */
#include "experiment/mechanism_curves.h"

#include <cmath>
#include <limits>

#include "formats/table_cells.h"
#include "formats/units.h"
#include "mechanism/mechanism.h"

namespace {

using formats::InputError;

// Marks species whose start is worked out later, at each evaluation: S0 and constants keep it.
const double NaN = std::numeric_limits<double>::quiet_NaN();

std::string species_text(const Mechanism& m, int s) {
    return "the mechanism (" + m.file + ") starts " + m.species[s].name;
}

// The caller gets `record` only through `d`, so a non-null record means `d` is non-null too; the
// check on `record` therefore also guards the uses of `d` below.
double enzyme_of(const Mechanism& m, int s, const MeasuredCurve& curve, const CurveRecord* record,
                 const ExperimentDescription* d) {
    if (record == nullptr || !record->enzyme)
        throw InputError(curve.file + ": " + species_text(m, s) +
                         " at the curve's enzyme concentration, which " + EXPERIMENT_FILE +
                         " does not give for it (give it in the layout's 'enzyme' column)");
    if (!d->enzyme.known() || !d->concentration.known())
        throw InputError(curve.file + ": " + species_text(m, s) + " at the curve's enzyme " +
                         "concentration, whose unit " + EXPERIMENT_FILE + " does not know");
    return formats::convert(*record->enzyme, d->enzyme, d->concentration);
}

// The label of `column` (the header as written, else the header whose name without its unit is
// it), with the header's unit where it has one.
const std::pair<std::string, std::string>* label_of(const CurveRecord& record,
                                                    const std::string& column) {
    // An exact header match wins, even when a later label would match by name.
    for (const auto& label : record.groups)
        if (label.first == column) return &label;
    // Only then is the wanted name trimmed and lower-cased and compared with each label's name as
    // split_label gives it, so a unit written in the header does not stop the match.
    const std::string wanted = formats::lower_case(formats::trimmed(column));
    for (const auto& label : record.groups)
        if (formats::split_label(label.first).name == wanted) return &label;
    return nullptr;
}

// The label's value must parse as a finite concentration of at least 0; otherwise InputError
// quotes the column and what it holds.
double column_of(const Mechanism& m, int s, const MeasuredCurve& curve, const CurveRecord* record,
                 const ExperimentDescription* d) {
    const std::string& column = m.species[s].initial.column;
    const auto* label = record != nullptr ? label_of(*record, column) : nullptr;
    if (label == nullptr)
        throw InputError(curve.file + ": " + species_text(m, s) + " from the layout's column '" +
                         column + "', which " + EXPERIMENT_FILE +
                         " does not give for this curve (its groups)");
    const std::optional<formats::Concentration> value =
        formats::parse_concentration(label->second, false);
    if (!value || !std::isfinite(value->value) || value->value < 0.0)
        throw InputError(curve.file + ": column '" + label->first + "' holds '" + label->second +
                         "': " + species_text(m, s) + " from it, so expected a concentration >= 0");
    // The unit comes from the cell itself, else from the header, as in a cell "5" under "I (uM)".
    // Without either, or when the description's concentration unit is unknown, the number is
    // returned unconverted.
    std::optional<formats::Unit> unit = value->unit;
    if (!unit) {
        const std::string header_unit = formats::split_label(label->first).unit;
        if (!header_unit.empty()) unit = formats::concentration_unit(header_unit);
    }
    if (!unit || !d->concentration.known()) return value->value;
    return formats::convert(value->value, *unit, d->concentration);
}

// A product curve looks for an observation of its product_species, and any other curve one of its
// species_id. An empty id, or one the mechanism does not observe, falls back to the generic
// "product" or "substrate" observation, and only the absence of that one throws. A null record
// always falls back to "substrate".
const Observation* observation_of(const Mechanism& m, const MeasuredCurve& curve,
                                  const CurveRecord* record) {
    const bool product = record != nullptr && record->measured == formats::Measured::PRODUCT;
    if (record != nullptr) {
        const std::string& id = product ? record->product_species : record->species_id;
        if (!id.empty())
            if (const Observation* o = m.observation(id)) return o;
    }
    const char* what = product ? "product" : "substrate";
    const Observation* o = m.observation(what);
    if (o == nullptr)
        throw InputError(curve.file + ": a curve of the " + what + ", and the mechanism (" +
                         m.file + ") does not say what that observes: add 'observe " + what +
                         " = SPECIES'");
    return o;
}

}  // namespace

// model.curves is indexed rather than grown, so it must already hold at least one entry per
// measured curve.
void describe_mechanism_curves(Model& model, const std::vector<MeasuredCurve>& curves,
                               const ExperimentDescription* d) {
    const Mechanism& m = *model.law.mechanism;
    const int n = static_cast<int>(m.species.size());
    bool from_s0 = false;
    for (const MechanismSpecies& s : m.species)
        from_s0 = from_s0 || s.initial.kind == InitialKind::S0;
    // This is checked before any curve is filled, so the refusal leaves every curve untouched.
    if (model.options.fit_s0 && !from_s0)
        throw InputError(m.file +
                         ": no species starts at S0 ('initial X = S0'), so there is no "
                         "S0 to fit (--fit-s0)");
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const MeasuredCurve& curve = curves[c];
        const CurveRecord* record = d != nullptr ? d->curve(curve.file) : nullptr;
        ModelCurve& out = model.curves[c];
        // Sized to the mechanism's species; a species whose start is left to evaluation keeps NaN.
        out.initial.assign(n, NaN);
        for (int s = 0; s < n; ++s) {
            const InitialValue& v = m.species[s].initial;
            switch (v.kind) {
                case InitialKind::NUMBER:
                    out.initial[s] = v.number;
                    break;
                case InitialKind::ENZYME:
                    out.initial[s] = enzyme_of(m, s, curve, record, d);
                    break;
                case InitialKind::COLUMN:
                    out.initial[s] = column_of(m, s, curve, record, d);
                    break;
                case InitialKind::S0:
                case InitialKind::CONSTANT:
                    break;  // at each evaluation
            }
        }
        // Every curve gets an observation, or the call throws before the next curve.
        const Observation* o = observation_of(m, curve, record);
        out.observation = o->factor;
        out.observation_offset = o->offset;
    }
}
