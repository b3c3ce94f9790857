/*
 * Copies an EnzymeML JSON document and writes a fit into the copy. write_enzymeml replaces the
 * substrate's "ode" equation, then one "assignment" per observation, then one parameter per
 * constant, then adds a simulated species_data entry per course. Each kind replaces entries that
 * match it by key (species and equation_type, parameter id, species and is_simulated), so writing
 * the same fit twice gives the same document. Only add_course reads the document, to find the
 * measured entry whose units the simulated one copies.
 */
#include "formats/enzymeml_writer.h"

#include <algorithm>

#include "formats/dataset.h"

namespace formats {

namespace {

using nlohmann::json;

// The list under `key`, made when absent or null.
json& list(json& object, const char* key) {
    // operator[] on a non-const json inserts null under an absent key, so the reference always
    // points into the object. Any value that is not an array is replaced by an empty list, not
    // only null.
    json& value = object[key];
    if (!value.is_array()) value = json::array();
    return value;
}

// Only a JSON boolean true counts. A string "true" or the number 1 leaves an entry counted as
// measured.
bool is_true(const json& entry, const char* key) {
    return entry.is_object() && entry.contains(key) && entry[key].is_boolean() &&
           entry[key].get<bool>();
}

bool of_species(const json& entry, const std::string& species) {
    return entry.is_object() && entry.contains("species_id") && entry["species_id"] == species;
}

// "symbol" repeats the id, which is the name the equation uses. The optional fields are written
// only when set, the standard error under "stderr".
json parameter(const FittedConstant& c) {
    json p = {
        {"id", c.id}, {"name", c.name}, {"symbol", c.id}, {"value", c.value}, {"constant", true}};
    if (c.unit) p["unit"] = *c.unit;
    if (c.initial_value) p["initial_value"] = *c.initial_value;
    if (c.lower_bound) p["lower_bound"] = *c.lower_bound;
    if (c.upper_bound) p["upper_bound"] = *c.upper_bound;
    if (c.standard_error) p["stderr"] = *c.standard_error;
    return p;
}

json equation(const FitForDocument& fit) {
    json variables = json::array();
    for (const FittedConstant& c : fit.constants)
        variables.push_back({{"id", c.id}, {"name", c.name}, {"symbol", c.id}});
    // An empty id is skipped, so a fit without an enzyme lists only the constants and the
    // substrate.
    for (const std::string& species : {fit.species_id, fit.enzyme_id})
        if (!species.empty())
            variables.push_back({{"id", species}, {"name", species}, {"symbol", species}});
    return {{"species_id", fit.species_id},
            {"equation", fit.equation},
            {"equation_type", "ode"},
            {"variables", variables}};
}

json observation(const ObservationEquation& o) {
    json variables = json::array();
    for (const std::string& v : o.variables)
        variables.push_back({{"id", v}, {"name", v}, {"symbol", v}});
    return {{"species_id", o.species_id},
            {"equation", o.equation},
            {"equation_type", "assignment"},
            {"variables", variables}};
}

void add_course(json& measurements, const SimulatedCourse& course, const std::string& species) {
    const auto m = std::find_if(measurements.begin(), measurements.end(), [&](const json& x) {
        return x.is_object() && x.contains("id") && x["id"] == course.measurement_id;
    });
    if (m == measurements.end())
        throw InputError("no measurement '" + course.measurement_id + "' in the document");
    json& entries = list(*m, "species_data");
    // The course stands beside the first entry of the species that is not simulated. Its data_unit
    // and time_unit are copied as they are, or as null when that entry lacks them.
    const auto measured = std::find_if(entries.begin(), entries.end(), [&](const json& e) {
        return of_species(e, species) && !is_true(e, "is_simulated");
    });
    if (measured == entries.end())
        throw InputError("measurement '" + course.measurement_id + "' has no entry for '" +
                         species + "'");
    json simulated = {{"species_id", species},
                      {"data_unit", measured->value("data_unit", json())},
                      {"time_unit", measured->value("time_unit", json())},
                      {"data_type", "concentration"},
                      {"is_simulated", true},
                      {"time", course.time},
                      {"data", course.data}};
    if (measured->contains("prepared")) simulated["prepared"] = (*measured)["prepared"];
    // An empty course gets no "initial".
    if (!course.data.empty()) simulated["initial"] = course.data.front();
    // This runs after the last use of `measured`, because erasing shifts the list and would leave
    // that iterator on another entry. Every earlier simulated entry of the species goes, so of two
    // courses for one measurement and species the later one stays.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const json& e) {
                                     return of_species(e, species) && is_true(e, "is_simulated");
                                 }),
                  entries.end());
    entries.push_back(std::move(simulated));
}

}  // namespace

json write_enzymeml(const json& source, const FitForDocument& fit) {
    if (!source.is_object()) throw InputError("the document is not a JSON object");
    // The caller's document is left as it was when add_course throws.
    json doc = source;
    json& equations = list(doc, "equations");
    equations.erase(std::remove_if(equations.begin(), equations.end(),
                                   [&](const json& e) {
                                       return of_species(e, fit.species_id) &&
                                              e.contains("equation_type") &&
                                              e["equation_type"] == "ode";
                                   }),
                    equations.end());
    equations.push_back(equation(fit));
    for (const ObservationEquation& o : fit.observations) {
        // This is removed per observation before the new one is appended, so two observations of
        // one species leave only the later one.
        equations.erase(std::remove_if(equations.begin(), equations.end(),
                                       [&](const json& e) {
                                           return of_species(e, o.species_id) &&
                                                  e.contains("equation_type") &&
                                                  e["equation_type"] == "assignment";
                                       }),
                        equations.end());
        equations.push_back(observation(o));
    }
    json& parameters = list(doc, "parameters");
    for (const FittedConstant& c : fit.constants) {
        parameters.erase(std::remove_if(parameters.begin(), parameters.end(),
                                        [&](const json& p) {
                                            return p.is_object() && p.contains("id") &&
                                                   p["id"] == c.id;
                                        }),
                         parameters.end());
        parameters.push_back(parameter(c));
    }
    json& measurements = list(doc, "measurements");
    // A course without a species id belongs to the substrate.
    for (const SimulatedCourse& course : fit.courses)
        add_course(measurements, course,
                   course.species_id.empty() ? fit.species_id : course.species_id);
    return doc;
}

}  // namespace formats
