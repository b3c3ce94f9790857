/*
 * Converts an EnzymeML document into the text of a mechanism file. Bytes that begin with the ZIP
 * signature are read as a v1 archive (SBML, laws in MathML), anything else as a v2 JSON document,
 * and both readers fill the same Draft. Writer turns the Draft into lines: rate expressions where
 * any ODE or kinetic law exists, otherwise reaction arrows with mass-action constants. Constants,
 * initial lines and observe lines are written only for the names something reads. The text is
 * parsed by read_mechanism before it is returned, so a conversion the reader refuses surfaces as
 * an InputError naming the source.
 */
#include "mechanism/enzymeml_mechanism.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "formats/dataset.h"
#include "formats/enzymeml_archive.h"
#include "formats/enzymeml_document.h"
#include "formats/enzymeml_terms.h"
#include "formats/json_fields.h"
#include "formats/table_cells.h"
#include "formats/text_encoding.h"
#include "formats/units.h"
#include "formats/xml_part.h"
#include "formats/zip_archive.h"
#include "mechanism/expressions.h"
#include "mechanism/mechanism_reader.h"

namespace {

using formats::field;
using formats::InputError;
using formats::list_at;
using formats::printable;
using formats::text_at;
using nlohmann::json;

// What the document says, whichever form it came in.
struct Draft {
    // form is written into the file's first comment line, after "an ".
    std::string title, form;           // form: "EnzymeML v2 document", "EnzymeML v1 archive"
    // This order is the order of the initial and observe lines.
    std::vector<std::string> species;  // every species id, in the document's order
    // proteins come from the v2 proteins list or from v1 species with the protein SBO term, and
    // the first used one becomes the enzyme. measured species have data that is neither simulated
    // nor calculated, and they get observe lines.
    std::set<std::string> proteins, measured;
    // One value per measurement entry that states one; Writer uses it only where every value
    // agrees.
    std::map<std::string, std::vector<double>> prepared;  // per species, per measurement
    // The fallback where no measurement prepared the species.
    std::map<std::string, double> declared;               // v1: a species' one initialConcentration
    struct Parameter {
        std::string name, comment;
        // An absent value is written as 1 with a note.
        std::optional<double> value;
        // Set only where a v2 parameter's fit is the boolean false.
        bool held = false;
    };
    std::vector<Parameter> parameters;
    struct Reaction {
        std::string id;
        // Species id and stoichiometry as the document gives them; whole numbers are demanded only
        // where mass action is written.
        std::vector<std::pair<std::string, double>> reactants, products;
        std::vector<std::string> modifiers;  // the enzyme, an inhibitor: in the law, not changed
        bool reversible = false;
        std::string law;  // infix, muParser's syntax; "" for none
    };
    std::vector<Reaction> reactions;
    // v2 ode and assignment equations, or v1 rateRule and assignmentRule.
    std::vector<std::pair<std::string, std::string>> odes, helpers;  // name, expression
    // Each becomes a "# Not converted:" line.
    std::vector<std::string> notes;                                  // what was not converted
};

// ---- EnzymeML v2 ----

std::optional<double> number_at(const json& object, const char* key, const std::string& where) {
    // An absent key gives no value. A key that is present but not a finite number raises an
    // InputError naming its path, for instance "src: reactions[0].products[1].stoichiometry".
    const json* value = field(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number() || !std::isfinite(value->get<double>()))
        throw InputError(where + "." + key + ": expected a number");
    return value->get<double>();
}

// Python's power operator is muParser's ^.
std::string muparser_syntax(std::string text) {
    // The search resumes at the replacement's position, so "a**2**b" becomes "a^2^b".
    for (std::size_t at = text.find("**"); at != std::string::npos; at = text.find("**", at))
        text.replace(at, 2, "^");
    return text;
}

void read_v2_species(const json& doc, const std::string& source, Draft& d) {
    // Small molecules, proteins and complexes all count as species, in that order; only the
    // proteins list marks proteins.
    for (const char* list : {"small_molecules", "proteins", "complexes"}) {
        const json& items = list_at(doc, list, source + ": document");
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string at = source + ": " + list + "[" + std::to_string(i) + "]";
            const std::string id = text_at(items[i], "id", at);
            if (id.empty()) throw InputError(at + ".id: expected the species' id");
            d.species.push_back(id);
            if (std::string(list) == "proteins") d.proteins.insert(id);
        }
    }
    const json& measurements = list_at(doc, "measurements", source + ": document");
    for (std::size_t i = 0; i < measurements.size(); ++i) {
        const std::string at = source + ": measurements[" + std::to_string(i) + "]";
        const json& entries = list_at(measurements[i], "species_data", at);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::string e = at + ".species_data[" + std::to_string(k) + "]";
            const std::string id = text_at(entries[k], "species_id", e);
            const json* simulated = field(entries[k], "is_simulated");
            // A simulated curve never marks a species measured, and neither does an entry whose
            // data list is empty.
            const bool model_curve = simulated && simulated->is_boolean() && simulated->get<bool>();
            if (!model_curve && !list_at(entries[k], "data", e).empty()) d.measured.insert(id);
            // Each entry's prepared amount is appended, so a species gets one value per
            // measurement that states it.
            if (const auto p = number_at(entries[k], "prepared", e)) d.prepared[id].push_back(*p);
        }
    }
}

void read_v2_reactions(const json& doc, const std::string& source, Draft& d) {
    const json& reactions = list_at(doc, "reactions", source + ": document");
    for (std::size_t i = 0; i < reactions.size(); ++i) {
        const std::string at = source + ": reactions[" + std::to_string(i) + "]";
        Draft::Reaction r;
        r.id = text_at(reactions[i], "id", at);
        if (const json* reversible = field(reactions[i], "reversible"))
            r.reversible = reversible->is_boolean() && reversible->get<bool>();
        for (const char* side : {"reactants", "products"}) {
            const json& list = list_at(reactions[i], side, at);
            for (std::size_t k = 0; k < list.size(); ++k) {
                const std::string e = at + "." + side + "[" + std::to_string(k) + "]";
                // A missing stoichiometry counts as 1; side[0] is 'r' only for reactants.
                const double n = number_at(list[k], "stoichiometry", e).value_or(1.0);
                (side[0] == 'r' ? r.reactants : r.products)
                    .push_back({text_at(list[k], "species_id", e), n});
            }
        }
        // The older form: one list, reactants with negative stoichiometries.
        const json& signed_list = list_at(reactions[i], "species", at);
        for (std::size_t k = 0; k < signed_list.size(); ++k) {
            const std::string e = at + ".species[" + std::to_string(k) + "]";
            const double n = number_at(signed_list[k], "stoichiometry", e).value_or(1.0);
            const std::string id = text_at(signed_list[k], "species_id", e);
            // A stoichiometry of 0 puts the species on neither side. This list is read as well as
            // the separate sides, so a document may fill either.
            if (n < 0.0)
                r.reactants.push_back({id, -n});
            else if (n > 0.0)
                r.products.push_back({id, n});
        }
        const json& modifiers = list_at(reactions[i], "modifiers", at);
        for (std::size_t k = 0; k < modifiers.size(); ++k) {
            // Identifiers, or (newer documents) objects with species_id.
            if (modifiers[k].is_string())
                r.modifiers.push_back(modifiers[k].get<std::string>());
            else
                r.modifiers.push_back(text_at(modifiers[k], "species_id",
                                              at + ".modifiers[" + std::to_string(k) + "]"));
        }
        // Without a kinetic_law the law stays empty and the writer falls back to mass action.
        if (const json* law = field(reactions[i], "kinetic_law"))
            r.law = muparser_syntax(text_at(*law, "equation", at + ".kinetic_law"));
        d.reactions.push_back(r);
    }
}

void read_v2_equations(const json& doc, const std::string& source, Draft& d) {
    const json& equations = list_at(doc, "equations", source + ": document");
    for (std::size_t i = 0; i < equations.size(); ++i) {
        const std::string at = source + ": equations[" + std::to_string(i) + "]";
        const std::string lhs = text_at(equations[i], "species_id", at);
        const std::string rhs = muparser_syntax(text_at(equations[i], "equation", at));
        // Compared in lower case, so "ODE" and "ode" agree; unknown types are kept only as notes.
        const std::string type = formats::lower_case(text_at(equations[i], "equation_type", at));
        if (type == "ode")
            d.odes.push_back({lhs, rhs});
        else if (type == "assignment")
            d.helpers.push_back({lhs, rhs});
        else
            d.notes.push_back("equations[" + std::to_string(i) + "], of type '" + type +
                              "': " + lhs + " = " + rhs);
    }
    const json& parameters = list_at(doc, "parameters", source + ": document");
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string at = source + ": parameters[" + std::to_string(i) + "]";
        Draft::Parameter p;
        const std::string symbol = text_at(parameters[i], "symbol", at);
        // The symbol names the constant where given, else the id; a different human-readable name
        // becomes the comment.
        p.name = !symbol.empty() ? symbol : text_at(parameters[i], "id", at);
        const std::string name = text_at(parameters[i], "name", at);
        p.value = number_at(parameters[i], "value", at);
        // value takes precedence over initial_value; if both are absent, the value stays absent.
        if (!p.value) p.value = number_at(parameters[i], "initial_value", at);
        if (const json* fit = field(parameters[i], "fit"))
            p.held = fit->is_boolean() && !fit->get<bool>();
        if (!name.empty() && name != p.name) p.comment = name;
        if (const json* unit = field(parameters[i], "unit")) {
            const std::string unit_name = text_at(*unit, "name", at + ".unit");
            if (!unit_name.empty())
                p.comment += (p.comment.empty() ? "" : ", ") + std::string("in ") + unit_name;
        }
        d.parameters.push_back(p);
    }
}

Draft read_v2(const std::string& text, const std::string& source) {
    const json doc = formats::parse_enzymeml(text, source);
    // The parsed document must be an object before any field is read.
    if (!doc.is_object()) throw InputError(source + ": expected a JSON object");
    Draft d;
    d.form = "EnzymeML v2 document";
    const std::string where = source + ": document";
    d.title = text_at(doc, "name", where);
    read_v2_species(doc, source, d);
    read_v2_reactions(doc, source, d);
    read_v2_equations(doc, source, d);
    return d;
}

// ---- EnzymeML v1: SBML and its MathML ----

std::vector<pugi::xml_node> elements(const pugi::xml_node& node) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xml_node& c : node.children())
        if (c.type() == pugi::node_element) out.push_back(c);
    return out;
}

std::string number_of(double value) {
    const std::string text = formats::number_text(value);
    // Negative numbers are parenthesised so they can follow any operator, as in "(x ^ (-3))".
    return value < 0.0 ? "(" + text + ")" : text;
}

// MathML content markup as muParser's infix, fully parenthesised.
struct MathWriter {
    // Keyed by a local parameter's id; a <ci> holding that id is written with the new name.
    const std::map<std::string, std::string>& renames;  // local parameters' new names
    std::string where;

    [[noreturn]] void fault(const std::string& what) const {
        throw InputError(where + ": " + what);
    }

    double number(const std::string& text) const {
        const auto value = formats::parse_number(formats::trimmed(text), false);
        if (!value) fault("<cn> '" + printable(text) + "': expected a number");
        return *value;
    }

    std::string cn(const pugi::xml_node& node) const {
        const std::string type = formats::attribute(node, "type");
        // As e-notation, "1.5 <sep/> 3" gives 1.5 * 10^3 = 1500; as rational, "1 <sep/> 3" gives
        // "(1 / 3)". Text before <sep/> is the first number, text after it the second.
        if (type == "e-notation" || type == "rational") {
            // Two numbers around a <sep/>.
            std::string first, second;
            bool after = false;
            for (const pugi::xml_node& c : node.children()) {
                if (c.type() == pugi::node_element && formats::local_name(c) == "sep")
                    after = true;
                else if (c.type() == pugi::node_pcdata)
                    (after ? second : first) += c.value();
            }
            const double a = number(first), b = number(second);
            if (type == "rational") return "(" + number_of(a) + " / " + number_of(b) + ")";
            return number_of(a * std::pow(10.0, b));
        }
        return number_of(number(node.child_value()));
    }

    std::string ci(const pugi::xml_node& node) const {
        std::string name = formats::trimmed(node.child_value());
        const auto renamed = renames.find(name);
        if (renamed != renames.end()) name = renamed->second;
        // The check applies after renaming, so the message shows the name as it would be written.
        if (!plain_name(name)) fault("<ci> '" + printable(name) + "' is no name muParser reads");
        return name;
    }

    std::string apply(const pugi::xml_node& node, int depth) const {
        // The first element is the operator. <degree> and <logbase> qualifiers are set aside, and
        // every other element is an argument, written one level deeper.
        const std::vector<pugi::xml_node> parts = elements(node);
        if (parts.empty()) fault("an empty <apply>");
        const std::string op = formats::local_name(parts[0]);
        std::vector<pugi::xml_node> args;
        pugi::xml_node degree, base;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string name = formats::local_name(parts[i]);
            if (name == "degree")
                degree = parts[i];
            else if (name == "logbase")
                base = parts[i];
            else
                args.push_back(parts[i]);
        }
        std::vector<std::string> a;
        for (const pugi::xml_node& arg : args)
            a.push_back(write(arg, depth + 1));
        auto joined = [&a](const char* by) {
            std::string out = "(";
            for (std::size_t i = 0; i < a.size(); ++i)
                out += (i > 0 ? by : "") + a[i];
            return out + ")";
        };
        auto one = [&](const char* function) {
            if (a.size() != 1) fault("<" + op + "> takes one argument");
            return std::string(function) + "(" + a[0] + ")";
        };
        static const std::map<std::string, const char*> FUNCTIONS = {
            {"exp", "exp"},       {"ln", "ln"},         {"abs", "abs"},      {"sin", "sin"},
            {"cos", "cos"},       {"tan", "tan"},       {"arcsin", "asin"},  {"arccos", "acos"},
            {"arctan", "atan"},   {"sinh", "sinh"},     {"cosh", "cosh"},    {"tanh", "tanh"},
            {"arcsinh", "asinh"}, {"arccosh", "acosh"}, {"arctanh", "atanh"}};
        // Empty sums and products give their identities, 0 and 1.
        if (op == "plus") return a.empty() ? "0" : joined(" + ");
        if (op == "times") return a.empty() ? "1" : joined(" * ");
        if (op == "minus") {
            if (a.size() == 1) return "(-" + a[0] + ")";
            if (a.size() == 2) return "(" + a[0] + " - " + a[1] + ")";
            fault("<minus> takes one or two arguments");
        }
        if (op == "divide" || op == "power") {
            if (a.size() != 2) fault("<" + op + "> takes two arguments");
            return "(" + a[0] + (op == "divide" ? " / " : " ^ ") + a[1] + ")";
        }
        if (op == "root") {
            if (a.size() != 1) fault("<root> takes one argument");
            // Without a degree the root is a square root; degree n gives x ^ (1 / n).
            if (!degree) return "sqrt(" + a[0] + ")";
            const std::vector<pugi::xml_node> d = elements(degree);
            if (d.size() != 1) fault("<degree> holds one expression");
            return "(" + a[0] + " ^ (1 / " + write(d[0], depth + 1) + "))";
        }
        if (op == "log") {
            if (a.size() != 1) fault("<log> takes one argument");
            // Without a base the logarithm is base 10; base b gives ln(x) / ln(b).
            if (!base) return "log10(" + a[0] + ")";
            const std::vector<pugi::xml_node> b = elements(base);
            if (b.size() != 1) fault("<logbase> holds one expression");
            return "(ln(" + a[0] + ") / ln(" + write(b[0], depth + 1) + "))";
        }
        // min and max become muParser functions with comma-separated arguments, any number of
        // them.
        if (op == "min" || op == "max") {
            if (a.empty()) fault("<" + op + "> without arguments");
            std::string out = op + "(";
            for (std::size_t i = 0; i < a.size(); ++i)
                out += (i > 0 ? ", " : "") + a[i];
            return out + ")";
        }
        // Maps MathML's names to muParser's, for instance arcsin to asin; each takes exactly one
        // argument.
        const auto f = FUNCTIONS.find(op);
        if (f != FUNCTIONS.end()) return one(f->second);
        fault("MathML <" + printable(op) + "> is not converted");
    }

    std::string write(const pugi::xml_node& node, int depth) const {
        // Each recursive step adds 1 to depth, so nesting beyond MAX_MATH_DEPTH faults instead of
        // recursing further.
        if (depth > MAX_MATH_DEPTH)
            fault("MathML nested deeper than " + std::to_string(MAX_MATH_DEPTH));
        const std::string name = formats::local_name(node);
        if (name == "apply") return apply(node, depth);
        if (name == "ci") return ci(node);
        if (name == "cn") return cn(node);
        // _pi and _e are muParser's built-in constants.
        if (name == "pi") return "_pi";
        if (name == "exponentiale") return "_e";
        if (name == "csymbol") {
            const std::string url = formats::attribute(node, "definitionURL");
            // Any definitionURL ending in "time" is written as t; every other csymbol faults.
            if (url.size() >= 4 && url.compare(url.size() - 4, 4, "time") == 0) return "t";
            fault("<csymbol> '" + printable(url) + "' is not converted (only time)");
        }
        if (name == "math" || name == "semantics") {
            const std::vector<pugi::xml_node> inner = elements(node);
            if (inner.empty()) fault("an empty <" + name + ">");
            // Only the first element inside is converted; anything after it in <semantics> is
            // ignored.
            return write(inner[0], depth + 1);
        }
        fault("MathML <" + printable(name) + "> is not converted");
    }
};

std::optional<double> sbml_number(const pugi::xml_node& node, const char* name,
                                  const std::string& where) {
    const std::string text = formats::attribute(node, name);
    // An absent or empty attribute gives no value; one that does not parse to a finite number
    // faults.
    if (text.empty()) return std::nullopt;
    const auto value = formats::parse_number(text, false);
    if (!value || !std::isfinite(*value))
        throw InputError(where + ": " + name + " '" + printable(text) + "': expected a number");
    return *value;
}

std::string math_of(const pugi::xml_node& holder, const std::map<std::string, std::string>& renames,
                    const std::string& where) {
    const pugi::xml_node math = formats::child_named(holder, "math");
    // No <math> child gives an empty law, which the writer treats as no law.
    if (!math) return "";
    return MathWriter{renames, where}.write(math, 0);
}

void read_v1_parts(const pugi::xml_node& model, const std::string& where, Draft& d) {
    std::map<std::string, std::string> unit_names;
    // Unit definitions by id, so a parameter's comment can name its unit.
    for (const pugi::xml_node& u : formats::children_named(
             formats::child_named(model, "listOfUnitDefinitions"), "unitDefinition"))
        unit_names[formats::attribute(u, "id")] = formats::attribute(u, "name");
    for (const pugi::xml_node& s :
         formats::children_named(formats::child_named(model, "listOfSpecies"), "species")) {
        const std::string id = formats::attribute(s, "id");
        d.species.push_back(id);
        // In v1, SBO_PROTEIN marks proteins, in place of v2's proteins list.
        if (formats::attribute(s, "sboTerm") == formats::SBO_PROTEIN) d.proteins.insert(id);
        // A declared initialConcentration is kept apart from the measurements' values and is used
        // only where no measurement prepared the species.
        if (const auto c = sbml_number(s, "initialConcentration", where + ": species " + id))
            d.declared[id] = *c;
    }
    // The name is passed in because a local parameter may be renamed; the comment gathers the SBML
    // name and the unit's name.
    auto parameter_of = [&](const pugi::xml_node& p, const std::string& name) {
        Draft::Parameter out;
        out.name = name;
        out.value = sbml_number(p, "value", where + ": parameter " + name);
        const std::string title = formats::attribute(p, "name");
        if (!title.empty() && title != name) out.comment = title;
        const auto unit = unit_names.find(formats::attribute(p, "units"));
        if (unit != unit_names.end() && !unit->second.empty())
            out.comment += (out.comment.empty() ? "" : ", ") + std::string("in ") + unit->second;
        return out;
    };
    for (const pugi::xml_node& p :
         formats::children_named(formats::child_named(model, "listOfParameters"), "parameter"))
        d.parameters.push_back(parameter_of(p, formats::attribute(p, "id")));
    // Every name so far, so that a reaction's local parameters are renamed where they clash.
    std::set<std::string> taken(d.species.begin(), d.species.end());
    for (const Draft::Parameter& p : d.parameters)
        taken.insert(p.name);
    // SBML Level 3 writes a law's own parameters as localParameter, Level 2 as parameter.
    const std::pair<const char*, const char*> LOCAL_LISTS[] = {
        {"listOfLocalParameters", "localParameter"}, {"listOfParameters", "parameter"}};
    auto locals_of = [&LOCAL_LISTS](const pugi::xml_node& law) {
        std::vector<pugi::xml_node> out;
        for (const auto& [list, item] : LOCAL_LISTS)
            for (const pugi::xml_node& p :
                 formats::children_named(formats::child_named(law, list), item))
                out.push_back(p);
        return out;
    };
    // Counts how many reactions declare each local id before any renaming, so even the first
    // reaction using a shared id is renamed.
    std::map<std::string, int> local_uses;
    const pugi::xml_node reactions = formats::child_named(model, "listOfReactions");
    for (const pugi::xml_node& r : formats::children_named(reactions, "reaction"))
        for (const pugi::xml_node& p : locals_of(formats::child_named(r, "kineticLaw")))
            ++local_uses[formats::attribute(p, "id")];
    for (const pugi::xml_node& r : formats::children_named(reactions, "reaction")) {
        Draft::Reaction reaction;
        reaction.id = formats::attribute(r, "id");
        const std::string at = where + ": reaction '" + printable(reaction.id) + "'";
        reaction.reversible = formats::lower_case(formats::attribute(r, "reversible")) == "true";
        for (const pugi::xml_node& s : formats::children_named(
                 formats::child_named(r, "listOfReactants"), "speciesReference"))
            reaction.reactants.push_back({formats::attribute(s, "species"),
                                          sbml_number(s, "stoichiometry", at).value_or(1.0)});
        for (const pugi::xml_node& s :
             formats::children_named(formats::child_named(r, "listOfProducts"), "speciesReference"))
            reaction.products.push_back({formats::attribute(s, "species"),
                                         sbml_number(s, "stoichiometry", at).value_or(1.0)});
        for (const pugi::xml_node& s : formats::children_named(
                 formats::child_named(r, "listOfModifiers"), "modifierSpeciesReference"))
            reaction.modifiers.push_back(formats::attribute(s, "species"));
        const pugi::xml_node law = formats::child_named(r, "kineticLaw");
        std::map<std::string, std::string> renames;
        for (const pugi::xml_node& p : locals_of(law)) {
            const std::string id = formats::attribute(p, "id");
            std::string name = id;
            // A local id clashing with a global name, or declared by more than one reaction,
            // becomes id_reaction: Km in r1 and r2 becomes Km_r1 and Km_r2. Underscores are
            // appended while the name is still taken.
            if (taken.count(name) || local_uses[id] > 1) {
                name = id + "_" + reaction.id;
                while (taken.count(name))
                    name += "_";
                renames[id] = name;
            }
            // Each name is marked taken as soon as it is chosen, so later reactions' locals avoid
            // it.
            taken.insert(name);
            Draft::Parameter parameter = parameter_of(p, name);
            if (name != id)
                parameter.comment = id + " of " + reaction.id +
                                    (parameter.comment.empty() ? "" : ", " + parameter.comment);
            d.parameters.push_back(parameter);
        }
        // The law is converted with this reaction's renames, so its <ci> elements use the new
        // names.
        if (law) reaction.law = math_of(law, renames, at + ": kineticLaw");
        d.reactions.push_back(reaction);
    }
    for (const pugi::xml_node& rule : elements(formats::child_named(model, "listOfRules"))) {
        const std::string kind = formats::local_name(rule);
        const std::string variable = formats::attribute(rule, "variable");
        const std::string at = where + ": " + kind + " '" + printable(variable) + "'";
        // Rules are converted without renames, since local parameters belong to one kinetic law.
        // Rules of any other kind, such as algebraic ones, are kept as notes.
        if (kind == "rateRule")
            d.odes.push_back({variable, math_of(rule, {}, at)});
        else if (kind == "assignmentRule")
            d.helpers.push_back({variable, math_of(rule, {}, at)});
        else
            d.notes.push_back("the " + kind + " of " + variable);
    }
}

// The data annotation: the species with measured columns and each measurement's initConc.
void read_v1_data(const pugi::xml_node& model, const std::string& where, Draft& d) {
    // find_named locates the data annotation; each list spelling tried below holds the same kind
    // of element.
    const pugi::xml_node data = formats::find_named(model, "data");
    for (const char* list : {"formats", "listOfFormats"})
        for (const pugi::xml_node& f :
             formats::children_named(formats::child_named(data, list), "format"))
            for (const pugi::xml_node& c : formats::children_named(f, "column")) {
                const std::string species = formats::attribute(c, "species");
                // A column marks its species measured unless it is calculated or is the time
                // column.
                if (!species.empty() &&
                    formats::lower_case(formats::attribute(c, "isCalculated")) != "true" &&
                    formats::lower_case(formats::attribute(c, "type")) != "time")
                    d.measured.insert(species);
            }
    for (const char* list : {"listOfMeasurements", "listOfMasurements", "measurements"})
        for (const pugi::xml_node& m :
             formats::children_named(formats::child_named(data, list), "measurement"))
            for (const pugi::xml_node& c : formats::children_named(m, "initConc")) {
                std::string species = formats::attribute(c, "reactant");
                // The species comes from reactant, else from protein; each value is appended to
                // that species' prepared list.
                if (species.empty()) species = formats::attribute(c, "protein");
                if (const auto v = sbml_number(c, "value", where + ": initConc of " + species))
                    d.prepared[species].push_back(*v);
            }
}

Draft read_v1(const std::string& bytes, const std::string& source) {
    const formats::ZipArchive zip(bytes, source);
    const std::string entry = formats::entry_name(formats::enzymeml_sbml_entry(zip, source));
    const std::string where = source + ": " + entry;
    pugi::xml_document document;
    formats::parse_xml(document, zip.read(entry), where);
    const pugi::xml_node model = formats::child_named(document.document_element(), "model");
    // The root must be <sbml> and must hold a <model>; otherwise nothing is read.
    if (formats::local_name(document.document_element()) != "sbml" || !model)
        throw InputError(where + ": expected an <sbml> document with its <model>");
    Draft d;
    d.form = "EnzymeML v1 archive";
    d.title = formats::attribute(model, "name");
    read_v1_parts(model, where, d);
    read_v1_data(model, where, d);
    return d;
}

// ---- The mechanism file ----

struct Writer {
    const Draft& d;
    const std::string& source;
    std::string out;
    // Written after the document's parameters, each starting at 1.
    std::vector<std::string> extra_constants;  // mass action's k_ID, started at 1

    void line(const std::string& text) { out += text + "\n"; }

    [[noreturn]] void fault(const std::string& what) const {
        throw InputError(source + ": " + what);
    }

    std::string name_of(const std::string& id, const std::string& what) const {
        // Ids become names unchanged, so one the mechanism file cannot hold faults here, naming
        // what it was.
        if (!plain_name(id))
            fault(what + " '" + printable(id) +
                  "': an id a mechanism file cannot hold as a name (letters, digits and '_')");
        return id;
    }

    // The substrate: the first measured species a reaction consumes, else the first reactant.
    std::string substrate() const {
        // First choice is a measured reactant that is not a protein. Next comes the first reactant
        // of any reaction, then the first measured species with an ODE. Where none exists the
        // result is "", and no initial line is written as S0.
        for (const Draft::Reaction& r : d.reactions)
            for (const auto& [s, n] : r.reactants)
                if (d.measured.count(s) && !d.proteins.count(s)) return s;
        for (const Draft::Reaction& r : d.reactions)
            if (!r.reactants.empty()) return r.reactants.front().first;
        for (const auto& [s, e] : d.odes)
            if (d.measured.count(s)) return s;
        return "";
    }

    static std::string coefficient(double n, const std::string& where, const Writer& w) {
        // Only whole numbers from 1 to MAX_COEFFICIENT pass: 2 is written "2 ", 1 as nothing, and
        // 0.5 or 0 fault.
        if (n != std::floor(n) || n < 1.0 || n > MAX_COEFFICIENT)
            w.fault(where + ": stoichiometry " + formats::number_text(n) +
                    " cannot be written by mass action (a whole number from 1 to " +
                    std::to_string(MAX_COEFFICIENT) + "): give the reaction a kinetic law");
        return n == 1.0 ? "" : formats::number_text(n) + " ";
    }

    std::string side(const std::vector<std::pair<std::string, double>>& species,
                     const std::string& where) const {
        // An empty side is written "0".
        if (species.empty()) return "0";
        std::string text;
        for (const auto& [s, n] : species)
            text +=
                (text.empty() ? "" : " + ") + coefficient(n, where, *this) + name_of(s, "species");
        return text;
    }

    // A reaction without a law in a file of rate expressions: its mass action written out.
    std::string mass_action_rate(const Draft::Reaction& r) {
        auto product = [this, &r](const std::vector<std::pair<std::string, double>>& side) {
            std::string text;
            for (const auto& [s, n] : side) {
                // Called only for its check; the power is written by the next statement.
                coefficient(n, "reaction " + r.id, *this);
                text +=
                    "*" + name_of(s, "species") + (n == 1.0 ? "" : "^" + formats::number_text(n));
            }
            return text;
        };
        const std::string k = "k_" + r.id;
        extra_constants.push_back(k);
        std::vector<std::pair<std::string, double>> catalysts;
        for (const std::string& m : r.modifiers)
            catalysts.push_back({m, 1.0});
        // Reaction r1 with modifier E, reactant S and product P gives "k_r1*E*S", and when
        // reversible "k_r1*E*S - k_r1_back*E*P"; modifiers multiply both terms.
        std::string rate = k + product(catalysts) + product(r.reactants);
        if (r.reversible) {
            extra_constants.push_back(k + "_back");
            rate += " - " + k + "_back" + product(catalysts) + product(r.products);
        }
        return rate;
    }

    bool rate_form() const {
        // Any ODE or any kinetic law puts the whole file in rate form; only a document with
        // neither is written as reaction arrows.
        if (!d.odes.empty()) return true;
        for (const Draft::Reaction& r : d.reactions)
            if (!r.law.empty()) return true;
        return false;
    }

    // What every measurement prepared of a species, where they agree.
    std::optional<double> prepared(const std::string& s) const {
        const auto it = d.prepared.find(s);
        // With no measured amount, the v1 declared concentration is used where there is one.
        // Values {1, 1, 1} give 1, while {1, 2} give no value.
        if (it == d.prepared.end() || it->second.empty()) {
            const auto declared = d.declared.find(s);
            if (declared == d.declared.end()) return std::nullopt;
            return declared->second;
        }
        for (double v : it->second)
            if (v != it->second.front()) return std::nullopt;
        return it->second.front();
    }

    void write_rates(std::set<std::string>& used) {
        std::set<std::string> helper_names;
        for (const auto& [name, expression] : d.helpers) {
            line("rate " + name_of(name, "assignment") + " = " + expression);
            helper_names.insert(name);
        }
        std::map<std::string, std::string> rate_of;  // reaction id -> its helper's name
        for (const Draft::Reaction& r : d.reactions) {
            std::string name = name_of(r.id, "reaction");
            // A reaction whose id is already a helper or species name gets "v_" prefixed until the
            // name is free: species r1 and reaction r1 give the rate v_r1.
            while (helper_names.count(name) ||
                   std::find(d.species.begin(), d.species.end(), name) != d.species.end())
                name = "v_" + name;
            helper_names.insert(name);
            rate_of[r.id] = name;
            line("rate " + name + " = " + (r.law.empty() ? mass_action_rate(r) : r.law));
        }
        std::set<std::string> with_ode;
        for (const auto& [s, e] : d.odes) {
            // ODEs the document gives are written as they stand and replace the reaction sums for
            // their species.
            line("d" + name_of(s, "species") + "/dt = " + e);
            with_ode.insert(s);
            used.insert(s);
        }
        for (const std::string& s : d.species) {
            if (with_ode.count(s)) continue;
            std::string sum;
            for (const Draft::Reaction& r : d.reactions) {
                // Net stoichiometry of s in r: products add and reactants subtract, so a species
                // on both sides in equal counts contributes nothing.
                double n = 0.0;
                for (const auto& [x, c] : r.products)
                    if (x == s) n += c;
                for (const auto& [x, c] : r.reactants)
                    if (x == s) n -= c;
                if (n == 0.0) continue;
                const std::string term =
                    (std::fabs(n) == 1.0 ? "" : formats::number_text(std::fabs(n)) + "*") +
                    rate_of[r.id];
                // S consumed once by r1 and made twice by r2 gives "-r1 + 2*r2".
                sum += sum.empty() ? (n < 0.0 ? "-" : "") + term : (n < 0.0 ? " - " : " + ") + term;
            }
            // A species with no net change anywhere gets no ODE and is not marked used here.
            if (sum.empty()) continue;
            line("d" + name_of(s, "species") + "/dt = " + sum);
            used.insert(s);
        }
    }

    void write_reactions(std::set<std::string>& used) {
        for (const Draft::Reaction& r : d.reactions) {
            const std::string at = "reaction " + r.id;
            const std::string k = "k_" + name_of(r.id, "reaction");
            extra_constants.push_back(k);
            std::string constants = k;
            if (r.reversible) {
                extra_constants.push_back(k + "_back");
                constants += " " + k + "_back";
            }
            // A modifier (the enzyme) catalyses: on both sides, so the rate is proportional to
            // it and it is not used up.
            std::vector<std::pair<std::string, double>> left = r.reactants, right = r.products;
            for (const std::string& m : r.modifiers) {
                // Each modifier is inserted at the front, so several modifiers appear in reverse
                // order on both sides.
                left.insert(left.begin(), {m, 1.0});
                right.insert(right.begin(), {m, 1.0});
            }
            // For instance "E + S -> E + P : k_r1", or "<=>" with a second constant k_r1_back when
            // reversible.
            line(side(left, at) + (r.reversible ? " <=> " : " -> ") + side(right, at) + " : " +
                 constants);
            for (const auto& [s, n] : left)
                used.insert(s);
            for (const auto& [s, n] : right)
                used.insert(s);
        }
    }

    // The species and parameters the expressions read, among the document's.
    void names_read(std::set<std::string>& used) const {
        // Every name an expression may refer to, plus t.
        std::vector<std::string> names(d.species.begin(), d.species.end());
        for (const Draft::Parameter& p : d.parameters)
            names.push_back(p.name);
        for (const auto& [h, e] : d.helpers)
            names.push_back(h);
        for (const Draft::Reaction& r : d.reactions)
            names.push_back(r.id);
        names.push_back("t");
        std::vector<std::string> expressions;
        for (const Draft::Reaction& r : d.reactions)
            expressions.push_back(r.law);
        for (const auto& [n, e] : d.odes)
            expressions.push_back(e);
        for (const auto& [n, e] : d.helpers)
            expressions.push_back(e);
        for (const std::string& e : expressions) {
            std::vector<std::string> read;
            // A non-empty result from expression_fault means the expression did not parse, so its
            // names are not counted.
            if (e.empty() || !expression_fault(e, names, &read).empty()) continue;
            used.insert(read.begin(), read.end());
        }
    }

    std::string write() {
        // Writes header comments, then the title, equations, constants, initial lines and observe
        // lines, separated by blank lines.
        line("# Converted from " + source + ", an " + d.form +
             (d.title.empty() ? "" : " (\"" + d.title + "\")") + ".");
        line("# Its reactions and kinetic laws as a mechanism file (docs/09-mechanisms.md). Check");
        line("# it before fitting: which constants to hold, their starts, and where each species");
        line("# starts. Kinetic laws are read as rates of concentration: the compartments'");
        line("# volumes are not applied.");
        for (const std::string& note : d.notes)
            line("# Not converted: " + note);
        if (!d.title.empty()) line("title " + d.title);
        line("");
        std::set<std::string> used;
        // In rate form, the species with ODEs and every name an expression reads count as used; in
        // reaction form, every species on an arrow does.
        if (rate_form()) {
            write_rates(used);
            names_read(used);
        } else {
            if (d.reactions.empty()) fault("no reaction and no equation to make a mechanism of");
            write_reactions(used);
        }
        line("");
        for (const Draft::Parameter& p : d.parameters) {
            // The reader refuses a constant nothing uses.
            if (!used.count(p.name)) {
                line("# parameter " + p.name + ": used by no kinetic law, not written");
                continue;
            }
            // A missing value starts at 1, and the comment says none was given.
            double value = p.value.value_or(1.0);
            bool held = p.held;
            std::string comment = p.comment;
            if (!p.value) comment += (comment.empty() ? "" : "; ") + std::string("no value given");
            // A constant that would be fitted but is 0, negative or NaN is held instead, with the
            // reason in its comment.
            if (!held && !(value > 0.0)) {
                held = true;
                comment += (comment.empty() ? "" : "; ") +
                           std::string("held: a fitted constant starts above 0");
            }
            line("constant " + name_of(p.name, "parameter") + " = " + formats::number_text(value) +
                 (held ? " held" : "") + (comment.empty() ? "" : "   # " + comment));
        }
        for (const std::string& k : extra_constants)
            line("constant " + k + " = 1   # mass action, no kinetic law in the document");
        line("");
        const std::string s = substrate();
        bool enzyme = false;
        for (const std::string& x : d.species) {
            // Only used species get initial lines. The substrate is S0 and the first used protein
            // is the enzyme; after those comes an agreed prepared amount. Disagreeing amounts give
            // 0 with a note, and all other species get 0.
            if (!used.count(x)) continue;
            if (x == s) {
                line("initial " + x + " = S0   # the substrate");
            } else if (d.proteins.count(x) && !enzyme) {
                line("initial " + x + " = enzyme");
                enzyme = true;
            } else if (const auto v = prepared(x)) {
                line("initial " + x + " = " + formats::number_text(*v));
            } else if (d.prepared.count(x)) {
                line("initial " + x +
                     " = 0   # the measurements prepare different amounts: a "
                     "layout column?");
            } else {
                line("initial " + x + " = 0");
            }
        }
        line("");
        for (const std::string& x : d.species)
            if (used.count(x) && d.measured.count(x)) line("observe " + x + " = " + x);
        return out;
    }
};

}  // namespace

std::string enzymeml_mechanism(const std::string& bytes, const std::string& source) {
    // "PK" begins a ZIP archive, so such bytes are read as a v1 archive; anything else is parsed
    // as a v2 JSON document.
    const bool archive = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K';
    const Draft draft = archive ? read_v1(bytes, source) : read_v2(bytes, source);
    // Writer's out and extra_constants start empty.
    Writer writer{draft, source, {}, {}};
    const std::string text = writer.write();
    try {
        // The written text is read back as a mechanism and the result discarded; only its errors
        // matter, and they are rethrown with the source prefixed.
        read_mechanism(text, source + " (as a mechanism)");
    } catch (const InputError& e) {
        throw InputError(source +
                         ": its reactions make no mechanism that can be fitted: " + e.what());
    }
    return text;
}
