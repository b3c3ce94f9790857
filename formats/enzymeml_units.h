// EnzymeML unit definitions: a name and base units, each (multiplier * 10^scale * kind)^exponent
// with multiplier 1, scale 0 and exponent 1 when absent (or null). A concentration is
// mole^1 * litre^-1 (or metre^-3); a time is second^1 (minutes are second with multiplier 60).
// Dimensionless base units are ignored.
//
// The base units are read as written. When the name follows the writers' grammar
// (unit_names.h) it is a second witness: if the two agree, the unit is theirs; if they
// disagree (a writer's slip puts scale 1, a deca prefix, on litre or second under the names
// "mmole / l" and "min"), the import stops with one line giving both readings and the factor
// between them, unless told to take the names or the base units (--units-from), which is then
// said in the notes. A name that is free text is no witness: the base units decide.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/units.h"

namespace formats {

enum class UnitsFrom { check, names, base };

struct BaseUnit {
    std::string kind;
    double exponent = 1.0, multiplier = 1.0, scale = 0.0;
};

// A unit definition from either form of EnzymeML; `where` names it in messages, e.g.
// "doc.json: measurements[0].species_data[1].data_unit".
struct UnitDefinition {
    std::string name;
    std::vector<BaseUnit> base;
    std::string where;
};

struct UnitPolicy {
    UnitsFrom from = UnitsFrom::check;
    std::vector<std::string>* notes = nullptr;  // where a choice by --units-from is said
};

Unit concentration_unit_of(const UnitDefinition& definition, const UnitPolicy& policy);
Unit time_unit_of(const UnitDefinition& definition, const UnitPolicy& policy);
// A concentration when the base units are one (the enzyme's amount may be a mass): nullopt.
std::optional<Unit> optional_concentration_unit_of(const UnitDefinition& definition,
                                                   const UnitPolicy& policy);

// The v2 JSON form; throws InputError for base units that are not numbers.
UnitDefinition unit_definition_of(const nlohmann::json& definition, const std::string& where);
Unit enzymeml_concentration_unit(const nlohmann::json& definition, const std::string& where,
                                 const UnitPolicy& policy = {});
Unit enzymeml_time_unit(const nlohmann::json& definition, const std::string& where,
                        const UnitPolicy& policy = {});

// A UnitDefinition for conc^1 * time^time_exponent (time_exponent 0: a concentration, -1: a rate).
nlohmann::json unit_definition(const Unit& conc, const Unit& time, int time_exponent);

// A UnitDefinition for conc^conc_exponent * time^time_exponent, conc_exponent 1, 0 or -1: kcat
// is 1 / time (0, -1), kcat / Km 1 / (conc time) (-1, -1).
nlohmann::json unit_definition(const Unit& conc, const Unit& time, int conc_exponent,
                               int time_exponent);

}  // namespace formats
