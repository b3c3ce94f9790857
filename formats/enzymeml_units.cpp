/*
 * Reads EnzymeML unit definitions into concentration and time units, and writes units back as
 * definitions. unit_definition_of parses the JSON, and read_base folds the base units into
 * exponents per kind and one factor. The public readers check the kind, decided weighs the base
 * factor against the factor the name gives under the UnitPolicy, and checked turns the result into
 * a Unit. unit_definition goes the other way, from a concentration and a time to a base_units
 * object.
 */
#include "formats/enzymeml_units.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "formats/dataset.h"
#include "formats/text_encoding.h"
#include "formats/unit_names.h"

namespace formats {

namespace {

using nlohmann::json;

// Two readings of a unit agree when their factors differ by less than this, relatively.
constexpr double SAME_FACTOR = 1e-9;

double number_or(const json& object, const char* key, double fallback, const std::string& where) {
    const auto it = object.find(key);
    // A missing or null key takes the fallback, while a non-number, infinity or NaN is rejected.
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        throw InputError(where + "." + key + ": expected a number");
    return it->get<double>();
}

// Exponent per kind and the product of the (multiplier * 10^scale)^exponent factors; litre
// stands for metre^3 / 1000.
UnitReading read_base(const UnitDefinition& d) {
    if (d.base.empty()) throw InputError(d.where + ".base_units: expected a list of base units");
    UnitReading r;
    for (std::size_t i = 0; i < d.base.size(); ++i) {
        const BaseUnit& b = d.base[i];
        // Each test is negated so that NaN fails it as well.
        if (!(b.multiplier > 0.0) || !(std::fabs(b.scale) <= 100) || !(std::fabs(b.exponent) <= 10))
            throw InputError(d.where + ".base_units[" + std::to_string(i) +
                             "]: expected a positive multiplier, a scale and an exponent");
        if (b.kind == "dimensionless") continue;
        const std::string kind = b.kind == "liter" ? "litre" : b.kind;
        r.exponents[kind] += b.exponent;
        r.factor *= std::pow(b.multiplier * std::pow(10.0, b.scale), b.exponent);
    }
    for (auto it = r.exponents.begin(); it != r.exponents.end();)
        it = it->second == 0 ? r.exponents.erase(it) : std::next(it);
    // Example: mole^1 metre^-3 becomes litre^-1 with the factor times 1000^-1, since 1 mol/m^3 =
    // 0.001 mol/L. With litre also present, metre stays and the kind checks fail.
    if (r.exponents.count("metre") && !r.exponents.count("litre")) {
        const double litres = r.exponents["metre"] / 3;
        r.exponents.erase("metre");
        r.exponents["litre"] = litres;
        r.factor *= std::pow(1e3, litres);  // 1 m^3 = 1000 L
    }
    return r;
}

std::string described(const UnitDefinition& d) {
    return d.name.empty() ? "" : " ('" + printable(d.name) + "')";
}

// The kinds that never take a prefix in this field: scale 1 on them is the writers' slip.
std::string slip_kinds(const UnitDefinition& d) {
    std::string kinds;
    for (const BaseUnit& b : d.base)
        if (b.scale == 1.0) kinds += (kinds.empty() ? "" : " and ") + b.kind;
    return kinds;
}

std::string amount_text(double factor, const std::map<std::string, double>& exponents,
                        double name_factor) {
    // Times are printed in seconds, and concentrations in the name's unit when that is an exact
    // one, else in mol/L.
    if (exponents.count("second")) return number_text(factor) + " s";
    const auto named = exact_concentration_unit(name_factor);
    if (named) return number_text(factor / name_factor) + " " + named->name;
    return number_text(factor) + " mol/L";
}

Unit checked(double factor, const std::string& where, bool time) {
    // Factors outside 1e-30 to 1e30 are refused, as are zero, negative and non-finite ones.
    if (!std::isfinite(factor) || factor <= 0.0 || factor > 1e30 || factor < 1e-30)
        throw InputError(where + ": the base units give no usable factor");
    const auto named = time ? exact_time_unit(factor) : exact_concentration_unit(factor);
    return {named ? named->name : number_text(factor) + (time ? " s" : " mol/L"), factor};
}

// The factor to take, after comparing the base units with the name.
double decided(const UnitDefinition& d, const UnitReading& base, const UnitPolicy& policy) {
    const auto name = unit_from_name(d.name);
    // An unreadable or empty name leaves the base units alone to decide.
    if (!name) return base.factor;
    // The readings agree when the kinds match and the factors differ by less than SAME_FACTOR
    // relatively; the base factor is then taken.
    if (name->exponents == base.exponents &&
        std::fabs(name->factor / base.factor - 1.0) < SAME_FACTOR)
        return base.factor;
    const bool same_kind = name->exponents == base.exponents;
    if (policy.from == UnitsFrom::check) {
        const std::string slip = slip_kinds(d);
        if (!same_kind)
            throw InputError(d.where + ": the name '" + printable(d.name) +
                             "' and the base units are of different kinds: give --units-from "
                             "names or --units-from base");
        // The ratio is always at least 1: a name factor of 1e-3 against a base factor of 10 gives
        // 1e4.
        const double ratio =
            std::max(name->factor, base.factor) / std::min(name->factor, base.factor);
        throw InputError(
            d.where + ": unit '" + printable(d.name) + "': its name says " +
            amount_text(name->factor, base.exponents, name->factor) + ", its base units " +
            amount_text(base.factor, base.exponents, name->factor) +
            (slip.empty() ? "" : " (scale 1 on " + slip + ")") + ": a factor of " +
            number_text(ratio) + " between them; give --units-from names or --units-from base");
    }
    // Under the names policy, a different kind is refused; under the base policy, the base factor
    // is taken whatever the name says.
    if (policy.from == UnitsFrom::names && !same_kind)
        throw InputError(d.where + ": the name '" + printable(d.name) +
                         "' is not of the base units' kind: --units-from names cannot take it");
    const double taken = policy.from == UnitsFrom::names ? name->factor : base.factor;
    // Each distinct note is recorded once, however many definitions repeat it.
    if (policy.notes) {
        const std::string note =
            "unit '" + d.name + "': " + amount_text(taken, base.exponents, name->factor) +
            " from its " + (policy.from == UnitsFrom::names ? "name" : "base units") +
            " (--units-from), not " +
            amount_text(policy.from == UnitsFrom::names ? base.factor : name->factor,
                        base.exponents, name->factor);
        if (std::find(policy.notes->begin(), policy.notes->end(), note) == policy.notes->end())
            policy.notes->push_back(note);
    }
    return taken;
}

bool is_concentration(const UnitReading& r) {
    return r.exponents == std::map<std::string, double>{{"litre", -1}, {"mole", 1}};
}

}  // namespace

Unit concentration_unit_of(const UnitDefinition& definition, const UnitPolicy& policy) {
    const UnitReading base = read_base(definition);
    if (!is_concentration(base))
        throw InputError(definition.where + ": base units" + described(definition) +
                         " are not a concentration: expected mole^1 litre^-1");
    return checked(decided(definition, base, policy), definition.where, false);
}

std::optional<Unit> optional_concentration_unit_of(const UnitDefinition& definition,
                                                   const UnitPolicy& policy) {
    // read_base can still throw on malformed entries; nullopt is returned only for a well-formed
    // non-concentration.
    if (!is_concentration(read_base(definition))) return std::nullopt;
    return concentration_unit_of(definition, policy);
}

Unit time_unit_of(const UnitDefinition& definition, const UnitPolicy& policy) {
    const UnitReading base = read_base(definition);
    if (base.exponents != std::map<std::string, double>{{"second", 1}})
        throw InputError(definition.where + ": base units" + described(definition) +
                         " are not a time: expected second^1");
    return checked(decided(definition, base, policy), definition.where, true);
}

UnitDefinition unit_definition_of(const json& definition, const std::string& where) {
    if (!definition.is_object()) throw InputError(where + ": expected a unit definition");
    UnitDefinition d;
    d.where = where;
    if (const auto name = definition.find("name"); name != definition.end() && name->is_string())
        d.name = *name;
    const auto it = definition.find("base_units");
    // A missing, non-array or empty base_units is refused here, before any entry is read.
    if (it == definition.end() || !it->is_array() || it->empty())
        throw InputError(where + ".base_units: expected a list of base units");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& base = (*it)[i];
        const std::string at = where + ".base_units[" + std::to_string(i) + "]";
        if (!base.is_object() || !base.contains("kind") || !base["kind"].is_string())
            throw InputError(at + ": expected an object with a kind");
        // An absent exponent defaults to 1, an absent multiplier to 1 and an absent scale to 0.
        d.base.push_back({base["kind"].get<std::string>(), number_or(base, "exponent", 1.0, at),
                          number_or(base, "multiplier", 1.0, at),
                          number_or(base, "scale", 0.0, at)});
    }
    return d;
}

Unit enzymeml_concentration_unit(const json& definition, const std::string& where,
                                 const UnitPolicy& policy) {
    // A null definition counts as missing, not as one without base units.
    if (definition.is_null()) throw InputError(where + ": missing: expected mole / litre");
    return concentration_unit_of(unit_definition_of(definition, where), policy);
}

Unit enzymeml_time_unit(const json& definition, const std::string& where,
                        const UnitPolicy& policy) {
    if (definition.is_null()) throw InputError(where + ": missing: expected a time (second)");
    return time_unit_of(unit_definition_of(definition, where), policy);
}

json unit_definition(const Unit& conc, const Unit& time, int time_exponent) {
    return unit_definition(conc, time, 1, time_exponent);
}

json unit_definition(const Unit& conc, const Unit& time, int conc_exponent, int time_exponent) {
    json units = json::array();
    std::string numerator = "1", denominator;
    if (conc_exponent != 0) {
        // The concentration's scale: a power of ten where it is one (mM: 10^-3 mol), else a
        // multiplier; raised with its unit by the exponent.
        const double scale = std::round(std::log10(conc.factor));
        const bool decimal = std::fabs(std::pow(10.0, scale) / conc.factor - 1.0) < 1e-9;
        units.push_back({{"kind", "mole"},
                         {"exponent", conc_exponent},
                         {"multiplier", decimal ? 1.0 : conc.factor},
                         {"scale", decimal ? scale : 0.0}});
        units.push_back(
            {{"kind", "litre"}, {"exponent", -conc_exponent}, {"multiplier", 1.0}, {"scale", 0.0}});
        (conc_exponent > 0 ? numerator : denominator) = conc.name;
    }
    if (time_exponent != 0) {
        // The time factor is written as the multiplier, with scale 0.
        units.push_back({{"kind", "second"},
                         {"exponent", time_exponent},
                         {"multiplier", time.factor},
                         {"scale", 0.0}});
        // The time's name is always added below the bar, after any concentration's name.
        denominator += (denominator.empty() ? "" : " ") + time.name;
    }
    // Example: conc_exponent -1 and time_exponent -1 give "1 / (mM s)", while 1 and -1 give "mM /
    // s"; the same text is used as both id and name.
    const bool both = conc_exponent < 0 && time_exponent != 0;
    const std::string name =
        denominator.empty() ? numerator
                            : numerator + " / " + (both ? "(" + denominator + ")" : denominator);
    return {{"id", name}, {"name", name}, {"base_units", units}};
}

}  // namespace formats
