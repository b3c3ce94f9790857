/*
 * Reads an EnzymeML v1 archive into a Dataset. The manifest names the SBML entry; read_model_parts
 * then read_data_annotation fill one Model with units, species facts, reactions, column layouts,
 * measurements and data files. Both must finish before choose_species, since each adds to
 * facts.put_in. A Context then carries the model, archive, options, unit policy and chosen species
 * into read_measurement, which turns each measurement's CSV file into curves. Faults of the
 * document throw InputError naming the entry and the element; a measurement with no column of the
 * chosen species gives only a note.
 */
#include "formats/enzymeml_archive.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "formats/csv_records.h"
#include "formats/enzymeml_species.h"
#include "formats/enzymeml_terms.h"
#include "formats/table_cells.h"
#include "formats/text_encoding.h"
#include "formats/xml_part.h"
#include "formats/zip_archive.h"

namespace formats {

namespace {

// The manifest's format of an SBML document: a COMBINE identifier ending in "/sbml".
const char* const SBML_FORMAT_END = "/sbml";
// The enzymeml:data annotation must carry one of these two namespaces, or read_data_annotation
// throws.
const std::set<std::string> V1_NAMESPACES = {"http://sbml.org/enzymeml/version1",
                                             "http://sbml.org/enzymeml/version2"};
// Used only to recognise a document in EnzymeML v2's SBML form and name it in the error.
const char* const SBML_V2_NAMESPACE = "https://www.enzymeml.org/v2";

// One column of a format (layout): its zero-based index in the headerless CSV rows, its data type,
// unit id, species and replica label.
struct Column {
    std::size_t index = 0;
    std::string type, unit, species, replica;
    // True for isCalculated columns; these are left out of species_with_columns and of the curves.
    bool calculated = false;
    std::string init_conc_id;  // the oldest form: the id of its initial amount
};

// value is NaN when the initConc element gives none, so later isfinite checks tell an absent
// amount from a number.
struct InitialAmount {
    double value;
    std::string unit;
};

// file is the id of an entry in Model::files, not a path; read_measurement looks it up there.
struct Measurement {
    std::string id, name, file;
    // Keyed by species id; a later initConc of the same species overwrites the earlier one.
    std::map<std::string, InitialAmount> initial;  // per species (reactant or protein)
};

struct DataFile {
    std::string path, format;
};

// A protein species' own initial concentration, for measurements that give none.
struct ProteinAmount {
    // Filled by read_model_parts only for SBO protein species with an initialConcentration above
    // 0.
    std::string id;
    double value;
    std::string unit;
};

struct Model {
    // source is the archive's name; sbml is the archive and the SBML entry, used to prefix every
    // message.
    std::string source, sbml;  // "F", "F: experiment.xml"
    // Keyed by unitDefinition id; unit_named resolves the unit ids that columns and amounts name.
    std::map<std::string, UnitDefinition> units;
    std::set<std::string> proteins;
    std::vector<ProteinAmount> protein_amounts;  // in document order, those above 0
    SpeciesFacts facts;
    // The oldest form's initial amounts, by the id its columns name (initConcID).
    std::map<std::string, InitialAmount> init_concs;
    std::vector<ReactionRoles> reactions;
    // Keyed by format id; a file's format selects the layout used to read its CSV.
    std::map<std::string, std::vector<Column>> layouts;
    std::vector<Measurement> measurements;
    std::map<std::string, DataFile> files;
};

// Returns fallback only when the attribute is empty or absent; a present text that parse_number
// rejects throws, so a bad exponent is never silently taken as 1.
double number_attribute(const pugi::xml_node& node, const char* name, double fallback,
                        const std::string& where) {
    const std::string text = attribute(node, name);
    if (text.empty()) return fallback;
    const auto value = parse_number(text, false);
    if (!value)
        throw InputError(where + ": " + name + " '" + printable(text) + "': expected a number");
    return *value;
}

// Keeps the first content entry whose format ends in "/sbml", and the first such entry marked
// master="true"; a master wins even when it comes later. An entry whose format is "x/sbml-l3" does
// not end in "/sbml" and is skipped.
std::string sbml_entry(const ZipArchive& zip, const std::string& source) {
    pugi::xml_document manifest;
    parse_xml(manifest, zip.read("manifest.xml"), source + ": manifest.xml");
    std::string first, master;
    for (const pugi::xml_node& c : children_named(manifest.document_element(), "content")) {
        const std::string format = attribute(c, "format");
        const std::string end = SBML_FORMAT_END;
        // The size test comes first so that compare never starts before the beginning of a format
        // shorter than "/sbml".
        if (format.size() < end.size() ||
            format.compare(format.size() - end.size(), end.size(), end) != 0)
            continue;
        if (first.empty()) first = attribute(c, "location");
        if (master.empty() && attribute(c, "master") == "true") master = attribute(c, "location");
    }
    const std::string chosen = !master.empty() ? master : first;
    if (!chosen.empty()) return chosen;
    // Only when the manifest names no SBML entry: experiment.xml is tried before model.xml, and an
    // empty result from zip.find means the entry is absent.
    for (const char* usual : {"experiment.xml", "model.xml"})
        if (!zip.find(usual).empty()) return usual;
    throw InputError(source + ": manifest.xml names no SBML document (a format ending in " +
                     SBML_FORMAT_END + ") and holds no experiment.xml");
}

// Each <unit> gives kind, exponent (default 1), multiplier (default 1) and scale (default 0); a
// definition with none throws rather than passing on an empty unit.
UnitDefinition unit_of(const pugi::xml_node& definition, const std::string& where) {
    UnitDefinition d;
    d.name = attribute(definition, "name");
    d.where = where;
    const pugi::xml_node list = child_named(definition, "listOfUnits");
    for (const pugi::xml_node& u : children_named(list, "unit"))
        d.base.push_back({attribute(u, "kind"), number_attribute(u, "exponent", 1, where),
                          number_attribute(u, "multiplier", 1, where),
                          number_attribute(u, "scale", 0, where)});
    if (d.base.empty()) throw InputError(where + ": no <unit> in its listOfUnits");
    return d;
}

// Reads unit definitions, species and reactions. Every species id goes into facts.order in
// document order; proteins and complexes become enzyme forms, but only proteins are kept in
// proteins and may give an amount.
void read_model_parts(const pugi::xml_node& model, Model& m) {
    for (const pugi::xml_node& d :
         children_named(child_named(model, "listOfUnitDefinitions"), "unitDefinition")) {
        const std::string id = attribute(d, "id");
        // A repeated unitDefinition id replaces the earlier definition.
        m.units[id] = unit_of(d, m.sbml + ": unitDefinition '" + printable(id) + "'");
    }
    for (const pugi::xml_node& s : children_named(child_named(model, "listOfSpecies"), "species")) {
        const std::string id = attribute(s, "id"), sbo = attribute(s, "sboTerm");
        m.facts.order.push_back(id);
        if (sbo == SBO_PROTEIN || sbo == SBO_COMPLEX || sbo == SBO_MACROMOLECULAR_COMPLEX)
            m.facts.enzyme_forms.insert(id);
        if (sbo != SBO_PROTEIN) continue;
        m.proteins.insert(id);
        const std::string where = m.sbml + ": species '" + printable(id) + "'";
        const double amount = number_attribute(s, "initialConcentration", 0, where);
        // An absent initialConcentration reads as 0 and is not kept, so only amounts above 0 can
        // stand in for a measurement's enzyme amount.
        if (amount > 0) m.protein_amounts.push_back({id, amount, attribute(s, "substanceUnits")});
    }
    const pugi::xml_node reactions = child_named(model, "listOfReactions");
    for (const pugi::xml_node& r : children_named(reactions, "reaction")) {
        ReactionRoles roles;
        roles.id = attribute(r, "id");
        roles.reversible = lower_case(attribute(r, "reversible")) == "true";
        const std::string where = m.sbml + ": reaction '" + printable(roles.id) + "'";
        // The oldest form keeps the initial amounts in the species references' annotations.
        for (const char* list : {"listOfReactants", "listOfProducts", "listOfModifiers"})
            for (pugi::xml_node ref = child_named(r, list).first_child(); ref;
                 ref = ref.next_sibling())
                for (const pugi::xml_node& c : children_named(
                         child_named(child_named(ref, "annotation"), "initConcs"), "initConc")) {
                    const InitialAmount amount{number_attribute(c, "value", NAN, where),
                                               attribute(c, "unit")};
                    m.init_concs[attribute(c, "id")] = amount;
                    // Only a finite amount above 0 marks the species as put in; NaN compares
                    // false.
                    if (amount.value > 0) m.facts.put_in.insert(attribute(ref, "species"));
                }
        // Missing stoichiometry counts as 1, for reactants and products alike.
        for (const pugi::xml_node& s :
             children_named(child_named(r, "listOfReactants"), "speciesReference"))
            roles.reactants.push_back(
                {attribute(s, "species"), number_attribute(s, "stoichiometry", 1, where)});
        for (const pugi::xml_node& s :
             children_named(child_named(r, "listOfProducts"), "speciesReference"))
            roles.products.push_back(
                {attribute(s, "species"), number_attribute(s, "stoichiometry", 1, where)});
        m.reactions.push_back(std::move(roles));
    }
}

// The first child among the names a list is spelt with.
pugi::xml_node list_named(const pugi::xml_node& parent, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (const pugi::xml_node c = child_named(parent, n)) return c;
    return {};
}

// Reads the enzymeml:data annotation, which hangs under listOfReactions, not under the model.
void read_data_annotation(const pugi::xml_node& model, Model& m) {
    const pugi::xml_node annotation =
        child_named(child_named(model, "listOfReactions"), "annotation");
    const pugi::xml_node data = child_named(annotation, "data");
    if (!data) {
        // Without the annotation, a measurement element in the v2 namespace means the v2 SBML
        // form, which gets its own message; any other absence throws the general one.
        if (find_named(model, "measurement") &&
            namespace_of(find_named(model, "measurement")) == SBML_V2_NAMESPACE)
            throw InputError(m.sbml + ": the SBML form of EnzymeML v2 (namespace " +
                             SBML_V2_NAMESPACE +
                             "), not read: export the document as EnzymeML v2 JSON");
        throw InputError(m.sbml +
                         ": no measurements (no enzymeml:data annotation on listOfReactions)");
    }
    const std::string ns = namespace_of(data);
    if (!V1_NAMESPACES.count(ns))
        throw InputError(m.sbml + ": enzymeml:data of namespace '" + printable(ns) +
                         "': expected http://sbml.org/enzymeml/version1 or .../version2");
    for (const pugi::xml_node& f :
         children_named(list_named(data, {"formats", "listOfFormats"}), "format")) {
        // operator[] creates the layout, so a format with no columns still exists and a repeated
        // format id appends its columns to the first one's.
        std::vector<Column>& columns = m.layouts[attribute(f, "id")];
        const std::string where = m.sbml + ": format '" + printable(attribute(f, "id")) + "'";
        for (const pugi::xml_node& c : children_named(f, "column")) {
            const double index = number_attribute(c, "index", -1, where);
            // The default of -1 fails the range test when index is absent, and NaN fails it too;
            // an index of 2.5 fails the floor test, so the size_t cast below only sees whole
            // numbers in [0, 100000).
            if (!(index >= 0 && index < 100000) || index != std::floor(index))
                throw InputError(where + ": a column without a valid index");
            columns.push_back(
                {static_cast<std::size_t>(index), attribute(c, "type"), attribute(c, "unit"),
                 attribute(c, "species"), attribute(c, "replica"),
                 lower_case(attribute(c, "isCalculated")) == "true", attribute(c, "initConcID")});
        }
    }
    for (const pugi::xml_node& x : children_named(
             list_named(data, {"listOfMeasurements", "listOfMasurements", "measurements"}),
             "measurement")) {
        Measurement measurement{attribute(x, "id"), attribute(x, "name"), attribute(x, "file"), {}};
        const std::string where = m.sbml + ": measurement '" + printable(measurement.id) + "'";
        for (const pugi::xml_node& c : children_named(x, "initConc")) {
            // The amount is keyed by its reactant attribute when present, else by its protein
            // attribute.
            const std::string species = !attribute(c, "reactant").empty() ? attribute(c, "reactant")
                                                                          : attribute(c, "protein");
            measurement.initial[species] = {number_attribute(c, "value", NAN, where),
                                            attribute(c, "unit")};
            if (measurement.initial[species].value > 0) m.facts.put_in.insert(species);
        }
        m.measurements.push_back(std::move(measurement));
    }
    for (const pugi::xml_node& f :
         children_named(list_named(data, {"files", "listOfFiles"}), "file"))
        m.files[attribute(f, "id")] = {attribute(f, "file"), attribute(f, "format")};
}

const UnitDefinition& unit_named(const Model& m, const std::string& id, const std::string& where) {
    const auto it = m.units.find(id);
    if (it == m.units.end())
        throw InputError(where + ": unit '" + printable(id) +
                         "' is not defined in listOfUnitDefinitions");
    return it->second;
}

// Collects species that some layout measures directly: not calculated, not a time column, species
// named. Every layout counts, whether or not a file uses it.
std::set<std::string> species_with_columns(const Model& m) {
    std::set<std::string> found;
    for (const auto& [id, columns] : m.layouts)
        for (const Column& c : columns)
            if (!c.calculated && !c.species.empty() && lower_case(c.type) != "time")
                found.insert(c.species);
    return found;
}

// Holds references only; read_enzymeml_archive builds it from locals that outlive every
// read_measurement call.
struct Context {
    const Model& model;
    const ZipArchive& zip;
    const EnzymeMLOptions& options;
    UnitPolicy policy;
    const SpeciesChoice& choice;
};

// Turns one measurement into curves: its file id gives the CSV path and format, the format gives
// the columns, and each uncalculated column of the chosen species becomes one curve over every
// non-blank row.
void read_measurement(const Context& x, const Measurement& me, Dataset& set) {
    const std::string where = x.model.sbml + ": measurement '" + printable(me.id) + "'";
    const auto file = x.model.files.find(me.file);
    if (file == x.model.files.end())
        throw InputError(where + ": file '" + printable(me.file) + "' is not in the files list");
    const auto layout = x.model.layouts.find(file->second.format);
    if (layout == x.model.layouts.end())
        throw InputError(where + ": format '" + printable(file->second.format) +
                         "' is not defined");
    const std::vector<Column>& columns = layout->second;
    const Column* time = nullptr;
    std::vector<const Column*> chosen;
    for (const Column& c : columns) {
        // Types compare without case; with several time columns the last one read is used.
        if (lower_case(c.type) == "time")
            time = &c;
        else if (c.species == x.choice.species && !c.calculated)
            chosen.push_back(&c);
    }
    const std::string label = me.id.empty() ? me.name : me.id;
    // Checked before the time column, so a measurement with no column of the chosen species is
    // only noted even when its format lacks a time column.
    if (chosen.empty()) {
        set.notes.push_back(label + ": no time course of " + x.choice.species + ", no curve");
        return;
    }
    if (!time) throw InputError(where + ": its format has no time column");
    const std::string path = entry_name(file->second.path);
    const std::string csv_where = x.model.source + ": " + path;
    // The CSV has no header; each record keeps its line, which becomes the point's place.
    const std::vector<Record> rows = split_records(x.zip.read(path), ',');
    const Unit time_unit = time_unit_of(unit_named(x.model, time->unit, where), x.policy);
    // For product data the nominal S0 is the substrate's initial amount, not the product's.
    const std::string s0_species = x.choice.product ? x.choice.substrate : x.choice.species;
    std::optional<Unit> enzyme_unit;
    std::optional<double> enzyme;
    // Takes the first protein in species-id order whose unit is a concentration; a protein with
    // another kind of unit leaves enzyme empty and the next one is tried.
    for (const auto& [species, amount] : me.initial)
        if (x.model.proteins.count(species) && !enzyme) {
            enzyme_unit =
                optional_concentration_unit_of(unit_named(x.model, amount.unit, where), x.policy);
            if (enzyme_unit) enzyme = amount.value;
        }
    // Else the protein species' own initial concentration, so that kcat follows.
    for (const ProteinAmount& p : x.model.protein_amounts) {
        // The fallback stops at the first protein amount without a unit, or as soon as an enzyme
        // is found.
        if (enzyme || p.unit.empty()) break;
        const std::string at = x.model.sbml + ": species '" + printable(p.id) + "'";
        enzyme_unit = optional_concentration_unit_of(unit_named(x.model, p.unit, at), x.policy);
        if (!enzyme_unit) continue;
        enzyme = p.value;
        const std::string note = "enzyme " + p.id + ": " + number_text(p.value) + " " +
                                 enzyme_unit->name +
                                 " from its species' initialConcentration (the measurements give "
                                 "none)";
        // Every measurement may reach this fallback, so the note is added only once.
        if (std::find(set.notes.begin(), set.notes.end(), note) == set.notes.end())
            set.notes.push_back(note);
    }
    for (const Column* c : chosen) {
        SourceCurve curve;
        // With one column the curve takes the measurement's name. With several, each adds its
        // replica, else its one-based column: measurement "m1" with columns of replica "r1" and of
        // index 3 gives "m1 (r1)" and "m1 (column 4)".
        curve.name =
            (me.name.empty() ? label : me.name) +
            (chosen.size() > 1 ? " (" +
                                     (c->replica.empty() ? "column " + std::to_string(c->index + 1)
                                                         : c->replica) +
                                     ")"
                               : "");
        curve.measurement_id = me.id;
        curve.species_id = x.choice.species;
        curve.column = c->replica;
        curve.places = path + " line";
        curve.time = time_unit;
        const std::string at = where + ", column " + std::to_string(c->index);
        const DataTypeReading type = data_type_of(c->type);
        if (type.type == DataType::concentration) {
            curve.conc = concentration_unit_of(unit_named(x.model, c->unit, at), x.policy);
        } else if (type.type == DataType::absorbance || type.type == DataType::fluorescence) {
            std::optional<Unit> unit;
            if (!c->unit.empty())
                unit = optional_concentration_unit_of(unit_named(x.model, c->unit, at), x.policy);
            // An absorbance or fluorescence column is read only with --signal-per-conc; its unit,
            // if any, must be a concentration, and convert_signal sets curve.conc and
            // signal_factor.
            convert_signal(curve, type.word, unit, x.options, at);
        } else {
            throw InputError(
                at + ": type '" + printable(c->type) +
                "': only concentrations, and absorbances with --signal-per-conc, are imported");
        }
        // S0 comes from the measurement's finite initial amount of s0_species, converted into the
        // curve's unit; only when that is absent does the oldest form's initConcID supply it, and
        // never for product data.
        if (const auto s0 = me.initial.find(s0_species);
            s0 != me.initial.end() && std::isfinite(s0->second.value)) {
            const Unit unit =
                concentration_unit_of(unit_named(x.model, s0->second.unit, where), x.policy);
            curve.nominal_s0 = convert(s0->second.value, unit, curve.conc);
            curve.nominal_from = x.choice.product ? "initConc (" + s0_species + ")" : "initConc";
        } else if (!c->init_conc_id.empty() && !x.choice.product) {
            // The oldest form: the column names its initial amount by id.
            const auto amount = x.model.init_concs.find(c->init_conc_id);
            // An id pointing nowhere, or to an initConc without a value, throws rather than
            // leaving S0 unset.
            if (amount == x.model.init_concs.end() || !std::isfinite(amount->second.value))
                throw InputError(at + ": initConcID '" + printable(c->init_conc_id) +
                                 "' names no initConc of the reactions' species references");
            const Unit unit =
                concentration_unit_of(unit_named(x.model, amount->second.unit, at), x.policy);
            curve.nominal_s0 = convert(amount->second.value, unit, curve.conc);
            curve.nominal_from = "initConc " + c->init_conc_id;
        }
        // For product data species_id names the substrate the curve is reported against, and
        // product_species keeps the species actually measured.
        if (x.choice.product) {
            curve.measured = Measured::PRODUCT;
            curve.product_species = x.choice.species;
            curve.species_id = x.choice.substrate;
            curve.stoichiometry = x.choice.stoichiometry;
        }
        if (enzyme) curve.enzyme = enzyme, curve.enzyme_unit = *enzyme_unit;
        // Signals are divided by signal_factor into concentrations: with 0.5 signal per µM, a read
        // of 0.2 is stored as 0.4. Concentrations divide by 1.
        const double factor = curve.signal_factor.value_or(1.0);
        for (const Record& r : rows) {
            if (r.blank()) continue;
            const std::string place = csv_where + ":" + std::to_string(r.line) + ": column " +
                                      std::to_string(c->index + 1);
            // A row too short for a column yields an empty field rather than an out-of-range read.
            const std::string t = time->index < r.fields.size() ? r.fields[time->index] : "";
            const auto tv = parse_number(t, false);
            // An unreadable time aborts the whole import, because a value without a time cannot be
            // placed.
            if (!tv)
                throw InputError(csv_where + ":" + std::to_string(r.line) + ": column " +
                                 std::to_string(time->index + 1) + ": '" + printable(t) +
                                 "' is not a time: expected a number");
            const std::string v = c->index < r.fields.size() ? r.fields[c->index] : "";
            if (const auto value = parse_number(v, false)) {
                curve.points.push_back({*tv, *value / factor, r.line});
            } else if (const auto reason = missing_reason(v)) {
                curve.left_out.push_back({place_text(curve.places, r.line), *reason});
            } else {
                throw InputError(place + ": '" + printable(v) + "' is not a number");
            }
        }
        set.curves.push_back(std::move(curve));
    }
}

}  // namespace

// Exposes sbml_entry's choice of SBML entry outside this file.
std::string enzymeml_sbml_entry(const ZipArchive& zip, const std::string& source) {
    return sbml_entry(zip, source);
}

// The manifest check gives a specific message for a ZIP that is not a v1 archive before any SBML
// is looked for.
Dataset read_enzymeml_archive(const std::string& bytes, const std::string& source,
                              const EnzymeMLOptions& options) {
    const ZipArchive zip(bytes, source);
    if (zip.find("manifest.xml").empty())
        throw InputError(source +
                         ": a ZIP archive without manifest.xml: not an EnzymeML v1 archive");
    const std::string sbml = entry_name(sbml_entry(zip, source));
    Model model;
    model.source = source;
    model.sbml = source + ": " + sbml;
    pugi::xml_document document;
    parse_xml(document, zip.read(sbml), model.sbml);
    const pugi::xml_node root = document.document_element();
    // local_name is compared so that a prefixed root element is still recognised as sbml.
    if (local_name(root) != "sbml")
        throw InputError(model.sbml + ": expected an <sbml> document, found <" +
                         printable(root.name()) + ">");
    const pugi::xml_node m = child_named(root, "model");
    if (!m) throw InputError(model.sbml + ": no <model> in the SBML document");
    read_model_parts(m, model);
    read_data_annotation(m, model);
    // kind and format mark the result as a v1 archive; every curve is added later by
    // read_measurement.
    Dataset set{source, "enzymeml-v1", "", {}, {}, {}, {}, "EnzymeML v1 archive", {}, {}, {}};
    set.notes.push_back("EnzymeML v1 archive: " + sbml + ", " +
                        std::to_string(model.measurements.size()) + " measurements");
    const SpeciesChoice choice = choose_species(species_with_columns(model), model.reactions,
                                                options.species, source, model.facts);
    set.species_id = choice.species;
    if (choice.product)
        set.notes.push_back(choice.species + ": a product of " + choice.reaction + " (from " +
                            choice.substrate + ", stoichiometry " +
                            number_text(choice.stoichiometry) + "): its course is product data");
    // The unit policy writes its notes into set.notes, so set must stay alive while curves are
    // read.
    const Context context{model, zip, options, {options.units_from, &set.notes}, choice};
    for (const Measurement& me : model.measurements)
        read_measurement(context, me, set);
    return set;
}

}  // namespace formats
