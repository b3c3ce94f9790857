/*
 * Reads an EnzymeML v2 JSON document into a Dataset. read_enzymeml chooses the species from those
 * with a measured course, from the reactions and from species_facts, then goes through the
 * measurements: the first protein with a concentration amount becomes the enzyme, and each
 * unsimulated species_data entry of the chosen species with a course becomes a curve through
 * read_course. For product data the curve is re-labelled against the substrate and its S0 taken
 * from the substrate's prepared amount. convert_signal, shared with the v1 archive reader, sets up
 * signal readings for division by --signal-per-conc.
 */
#include "formats/enzymeml_reader.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "formats/enzymeml_document.h"
#include "formats/enzymeml_species.h"
#include "formats/enzymeml_terms.h"
#include "formats/json_fields.h"
#include "formats/text_encoding.h"

namespace formats {

namespace {

using nlohmann::json;

// An absent is_simulated reads as false; one that is present but not a boolean throws.
bool simulated(const json& entry, const std::string& where) {
    const json* value = field(entry, "is_simulated");
    if (value && !value->is_boolean())
        throw InputError(where + ".is_simulated: expected true or false");
    return value && value->get<bool>();
}

// A non-empty list of either data or time counts as a course; read_course later requires the two
// lengths to match.
bool has_course(const json& entry, const std::string& where) {
    return !list_at(entry, "data", where).empty() || !list_at(entry, "time", where).empty();
}

// Species with a measured (not simulated) time course anywhere in the document.
std::set<std::string> species_with_courses(const json& measurements, const std::string& where) {
    std::set<std::string> found;
    for (std::size_t i = 0; i < measurements.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const json& entries = list_at(measurements[i], "species_data", at);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::string e = at + ".species_data[" + std::to_string(k) + "]";
            if (!simulated(entries[k], e) && has_course(entries[k], e))
                found.insert(text_at(entries[k], "species_id", e));
        }
    }
    return found;
}

// Rejects non-numbers as well as NaN and infinities; an integer is read as a double.
double finite_number(const json& value, const std::string& where) {
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        throw InputError(where + ": expected a number");
    return value.get<double>();
}

// Each reaction's reactants and products with their stoichiometries, default 1; reversible stays
// at ReactionRoles' default when absent and must be a boolean when present.
std::vector<ReactionRoles> reactions_of(const json& doc, const std::string& source) {
    std::vector<ReactionRoles> roles;
    const json& reactions = list_at(doc, "reactions", source);
    for (std::size_t i = 0; i < reactions.size(); ++i) {
        const std::string at = source + ": reactions[" + std::to_string(i) + "]";
        ReactionRoles r;
        r.id = text_at(reactions[i], "id", at);
        if (const json* reversible = field(reactions[i], "reversible")) {
            if (!reversible->is_boolean())
                throw InputError(at + ".reversible: expected true or false");
            r.reversible = reversible->get<bool>();
        }
        for (const char* side : {"reactants", "products"}) {
            const json& list = list_at(reactions[i], side, at);
            for (std::size_t k = 0; k < list.size(); ++k) {
                const std::string e = at + "." + side + "[" + std::to_string(k) + "]";
                const json* n = field(list[k], "stoichiometry");
                (side[0] == 'r' ? r.reactants : r.products)
                    .push_back({text_at(list[k], "species_id", e),
                                n ? finite_number(*n, e + ".stoichiometry") : 1.0});
            }
        }
        roles.push_back(std::move(r));
    }
    return roles;
}

// The enzyme's forms (proteins and complexes), the species in order, and those put in.
SpeciesFacts species_facts(const json& doc, const json& measurements, const std::string& source) {
    SpeciesFacts facts;
    for (const char* list : {"small_molecules", "proteins", "complexes"}) {
        const json& items = list_at(doc, list, source);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string id =
                text_at(items[i], "id", source + ": " + list + "[" + std::to_string(i) + "]");
            facts.order.push_back(id);
            if (list[0] != 's') facts.enzyme_forms.insert(id);
        }
    }
    for (std::size_t i = 0; i < measurements.size(); ++i) {
        const std::string at = source + ": measurements[" + std::to_string(i) + "]";
        const json& entries = list_at(measurements[i], "species_data", at);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::string e = at + ".species_data[" + std::to_string(k) + "]";
            for (const char* key : {"prepared", "initial"})
                if (const json* v = field(entries[k], key); v && v->is_number() && *v > 0)
                    facts.put_in.insert(text_at(entries[k], "species_id", e));
        }
    }
    return facts;
}

// A sorted set, so the enzyme search in read_enzymeml tries proteins in id order.
std::set<std::string> protein_ids(const json& doc, const std::string& source) {
    std::set<std::string> ids;
    const json& proteins = list_at(doc, "proteins", source);
    for (std::size_t i = 0; i < proteins.size(); ++i)
        ids.insert(text_at(proteins[i], "id", source + ": proteins[" + std::to_string(i) + "]"));
    return ids;
}

// notes refers to Dataset::notes, so notes added while reading land in the result.
struct Reading {
    const EnzymeMLOptions& options;
    UnitPolicy policy;
    std::vector<std::string>& notes;
};

// Fills a curve from one species_data entry; the curve comes in by value with its names set and is
// returned filled. With time [0, null, 2] and data [1.0, 0.9, null] it keeps sample 0 as a point
// and leaves out sample 1 for no time and sample 2 for no value.
SourceCurve read_course(const json& entry, const std::string& at, SourceCurve curve,
                        const Reading& how) {
    const json& data = list_at(entry, "data", at);
    const json& time = list_at(entry, "time", at);
    if (data.size() != time.size())
        throw InputError(at + ": " + std::to_string(time.size()) + " times but " +
                         std::to_string(data.size()) + " data values: expected as many of each");
    const std::string type = text_at(entry, "data_type", at);
    // A missing data_type is taken as a concentration; any type data_type_of files under other
    // throws.
    const DataTypeReading reading =
        type.empty() ? DataTypeReading{DataType::concentration, ""} : data_type_of(type);
    if (reading.type == DataType::other)
        throw InputError(at + ".data_type: '" + printable(type) +
                         "': only concentrations, and absorbances or fluorescence with "
                         "--signal-per-conc, are imported");
    // A type spelt other than its canonical word is noted, once for the whole document.
    if (!type.empty() && type != reading.word) {
        const std::string note = "data type '" + type + "' read as " + reading.word;
        if (std::find(how.notes.begin(), how.notes.end(), note) == how.notes.end())
            how.notes.push_back(note);
    }
    curve.time =
        enzymeml_time_unit(entry.value("time_unit", json()), at + ".time_unit", how.policy);
    if (reading.type == DataType::concentration) {
        curve.conc = enzymeml_concentration_unit(entry.value("data_unit", json()),
                                                 at + ".data_unit", how.policy);
    } else {
        std::optional<Unit> unit;
        if (const json* d = field(entry, "data_unit"))
            unit = optional_concentration_unit_of(unit_definition_of(*d, at + ".data_unit"),
                                                  how.policy);
        convert_signal(curve, reading.word, unit, how.options, at + ".data_type");
    }
    // prepared is kept as the nominal S0 exactly as written, with no unit conversion.
    if (const json* prepared = field(entry, "prepared")) {
        curve.nominal_s0 = finite_number(*prepared, at + ".prepared");
        curve.nominal_from = "prepared";
    }
    const double factor = curve.signal_factor.value_or(1.0);
    for (std::size_t k = 0; k < data.size(); ++k) {
        const std::string where = "sample " + std::to_string(k);
        // A null in either list leaves out the sample with its reason, the time's null being named
        // first; any other non-finite entry throws.
        if (time[k].is_null() || data[k].is_null()) {
            curve.left_out.push_back(
                {where, time[k].is_null() ? "no time (null)" : "no value (null)"});
            continue;
        }
        const double t = finite_number(time[k], at + ".time[" + std::to_string(k) + "]");
        const double v = finite_number(data[k], at + ".data[" + std::to_string(k) + "]");
        // The place is the sample's index, and signals are divided by the factor that
        // convert_signal set.
        curve.points.push_back({t, v / factor, static_cast<int>(k)});
    }
    return curve;
}

// The amount of a species put into a measurement: `prepared`, else `initial`, in its unit.
struct Amount {
    double value;
    Unit unit;
};
// Takes the first unsimulated entry of the species that has both a value and a data_unit that is a
// concentration; other entries are skipped. prepared is tried first, and initial only when
// initial_too is true.
std::optional<Amount> amount_of(const json& entries, const std::string& species,
                                const std::string& at, const Reading& how, bool initial_too) {
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string e = at + ".species_data[" + std::to_string(k) + "]";
        if (text_at(entries[k], "species_id", e) != species || simulated(entries[k], e)) continue;
        const json* value = field(entries[k], "prepared");
        std::string key = ".prepared";
        if (!value && initial_too) value = field(entries[k], "initial"), key = ".initial";
        const json* unit = field(entries[k], "data_unit");
        if (!value || !unit) continue;
        const auto u =
            optional_concentration_unit_of(unit_definition_of(*unit, e + ".data_unit"), how.policy);
        if (!u) continue;
        // A value present but not a finite number throws instead of being skipped.
        return Amount{finite_number(*value, e + key), *u};
    }
    return std::nullopt;
}

}  // namespace

// Prepares a curve of signal readings. It throws without --signal-per-conc, and throws when
// neither --conc-unit nor the data unit gives a concentration unit; --conc-unit wins over the data
// unit. Only conc and signal_factor are set; callers divide each value by the factor.
void convert_signal(SourceCurve& curve, const std::string& word,
                    const std::optional<Unit>& data_unit, const EnzymeMLOptions& options,
                    const std::string& where) {
    if (!options.signal_per_conc)
        throw InputError(where + ": values are " + word +
                         " readings: give --signal-per-conc F (the signal per unit of "
                         "concentration) to read them as concentrations");
    const std::optional<Unit> unit = options.conc_unit ? options.conc_unit : data_unit;
    if (!unit)
        throw InputError(where + ": values are " + word +
                         " readings without a concentration unit: give --conc-unit, the unit "
                         "--signal-per-conc is per");
    curve.conc = *unit;
    curve.signal_factor = options.signal_per_conc;
}

// Reads with default options apart from the species chosen.
Dataset read_enzymeml(const std::string& text, const std::string& source,
                      const std::string& species) {
    EnzymeMLOptions options;
    options.species = species;
    return read_enzymeml(text, source, options);
}

Dataset read_enzymeml(const std::string& text, const std::string& source,
                      const EnzymeMLOptions& options) {
    const json doc = parse_enzymeml(text, source);
    if (!doc.is_object())
        throw InputError(source + ": expected a JSON object (an EnzymeML document)");
    Dataset set{source, "enzymeml", "", {}, {}, {}, {}, "EnzymeML v2 document", {}, {}, {}};
    const std::string version = text_at(doc, "version", source);
    set.notes.push_back("EnzymeML document" + (version.empty() ? "" : ", version " + version));
    const json& measurements = list_at(doc, "measurements", source);
    const SpeciesChoice choice = choose_species(
        species_with_courses(measurements, source + ": measurements"), reactions_of(doc, source),
        options.species, source, species_facts(doc, measurements, source));
    set.species_id = choice.species;
    if (choice.product)
        set.notes.push_back(choice.species + ": a product of " + choice.reaction + " (from " +
                            choice.substrate + ", stoichiometry " +
                            number_text(choice.stoichiometry) + "): its course is product data");
    const std::set<std::string> enzymes = protein_ids(doc, source);
    Reading how{options, {options.units_from, nullptr}, set.notes};
    how.policy.notes = &set.notes;
    // Every measurement must be an object; its id, or else its index, labels its notes.
    for (std::size_t i = 0; i < measurements.size(); ++i) {
        const std::string at = source + ": measurements[" + std::to_string(i) + "]";
        const json& m = measurements[i];
        if (!m.is_object()) throw InputError(at + ": expected an object");
        const std::string id = text_at(m, "id", at);
        const std::string name = text_at(m, "name", at);
        const std::string label = id.empty() ? "measurements[" + std::to_string(i) + "]" : id;
        const json& entries = list_at(m, "species_data", at);
        std::optional<Amount> enzyme;
        // Each measurement looks up its own enzyme amount, taking prepared or else initial.
        for (const std::string& e : enzymes)
            if (!enzyme) enzyme = amount_of(entries, e, at, how, true);
        int curves = 0;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::string e = at + ".species_data[" + std::to_string(k) + "]";
            // Entries of other species are skipped; a simulated course of the chosen species is
            // noted, not read.
            if (text_at(entries[k], "species_id", e) != set.species_id) continue;
            if (simulated(entries[k], e)) {
                set.notes.push_back(label + ": simulated course of " + set.species_id +
                                    " not read");
                continue;
            }
            if (!has_course(entries[k], e)) continue;
            SourceCurve curve;
            curve.name = name.empty() ? label : name;
            curve.measurement_id = id;
            curve.species_id = set.species_id;
            curve.places = "sample";
            curve = read_course(entries[k], e, std::move(curve), how);
            // For product data the product's own prepared amount is dropped; the substrate's
            // prepared amount, converted into the curve's unit, becomes the nominal S0, and with
            // none the curve has no nominal S0.
            if (choice.product) {
                curve.measured = Measured::PRODUCT;
                curve.product_species = choice.species;
                curve.species_id = choice.substrate;
                curve.stoichiometry = choice.stoichiometry;
                curve.nominal_s0.reset();
                curve.nominal_from.clear();
                if (const auto s0 = amount_of(entries, choice.substrate, at, how, false)) {
                    curve.nominal_s0 = convert(s0->value, s0->unit, curve.conc);
                    curve.nominal_from = "prepared (" + choice.substrate + ")";
                }
            }
            if (enzyme) {
                curve.enzyme = enzyme->value;
                curve.enzyme_unit = enzyme->unit;
            }
            set.curves.push_back(std::move(curve));
            ++curves;
        }
        // A measurement without any curve of the chosen species leaves a note.
        if (curves == 0)
            set.notes.push_back(label + ": no time course of " + set.species_id + ", no curve");
    }
    return set;
}

}  // namespace formats
