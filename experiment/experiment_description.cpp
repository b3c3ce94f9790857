#include "experiment/experiment_description.h"

#include <algorithm>
#include <boost/crc.hpp>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;
using formats::InputError;

// ---- Writing ----

json text_or_null(const std::string& s) {
    return s.empty() ? json() : json(s);
}

json number_or_null(const std::optional<double>& x) {
    return x && std::isfinite(*x) ? json(*x) : json();
}

json concentration_unit(const formats::Unit& u) {
    return {{"name", u.name}, {"mol_per_litre", u.factor}};
}

json time_unit(const formats::Unit& u) {
    return {{"name", u.name}, {"seconds", u.factor}};
}

json curve_json(const CurveRecord& c) {
    json groups = json::object();
    for (const auto& [column, value] : c.groups)
        groups[column] = value;
    json amounts = json::array();
    for (const formats::NamedAmount& a : c.amounts)
        amounts.push_back({{"name", a.name}, {"value", a.value}, {"unit", a.unit}});
    json left_out = json::array();
    for (const formats::LeftOut& p : c.left_out)
        left_out.push_back({{"where", p.where}, {"reason", p.reason}});
    const bool product = c.measured == formats::Measured::PRODUCT;
    return {{"file", c.file},
            {"name", c.name},
            {"measurement_id", text_or_null(c.measurement_id)},
            {"species_id", text_or_null(c.species_id)},
            {"column", text_or_null(c.column)},
            {"well", text_or_null(c.well)},
            {"source_concentration", concentration_unit(c.source_concentration)},
            {"source_time", time_unit(c.source_time)},
            {"time_shift", c.time_shift},
            {"point_0_added", c.point_0_added},
            {"measured",
             {{"what", product ? "product" : "substrate"},
              {"stoichiometry", c.stoichiometry},
              {"species_id", text_or_null(c.product_species)}}},
            {"signal",
             c.signal ? json{{"factor", c.signal->factor}, {"blank", c.signal->blank}} : json()},
            {"s0",
             {{"nominal", c.s0},
              {"from", c.s0_from},
              {"first_sample", number_or_null(c.first_sample)}}},
            {"enzyme", number_or_null(c.enzyme)},
            {"groups", groups},
            {"amounts", amounts},
            {"points", c.points},
            {"left_out", left_out}};
}

// ---- Reading: every field checked, one line naming it on a fault ----

// "curves[3].s0" from "curves[3]" and "s0"; a top-level field by its key alone.
std::string path(const std::string& field, const std::string& key) {
    return field.empty() ? key : field + "." + key;
}

struct Reader {
    const std::string& file;

    [[noreturn]] void fault(const std::string& field, const std::string& expected) const {
        throw InputError(file + ": " + field + ": expected " + expected);
    }

    const json& member(const json& j, const std::string& field, const std::string& key) const {
        if (!j.is_object() || !j.contains(key)) fault(path(field, key), "a value (it is missing)");
        return j.at(key);
    }

    std::string text(const json& j, const std::string& field, const std::string& key,
                     bool optional = false) const {
        if (optional && (!j.contains(key) || j.at(key).is_null())) return "";
        const json& v = member(j, field, key);
        if (!v.is_string()) fault(path(field, key), "a string");
        return v.get<std::string>();
    }

    double number(const json& j, const std::string& field, const std::string& key) const {
        const json& v = member(j, field, key);
        if (!v.is_number() || !std::isfinite(v.get<double>())) fault(path(field, key), "a number");
        return v.get<double>();
    }

    std::optional<double> optional_number(const json& j, const std::string& field,
                                          const std::string& key) const {
        if (!j.contains(key) || j.at(key).is_null()) return std::nullopt;
        return number(j, field, key);
    }

    bool boolean(const json& j, const std::string& field, const std::string& key) const {
        const json& v = member(j, field, key);
        if (!v.is_boolean()) fault(path(field, key), "true or false");
        return v.get<bool>();
    }

    // A unit's name and its factor in mol/L or seconds, which must be above 0.
    formats::Unit unit(const json& j, const std::string& field, const std::string& key,
                       const char* factor) const {
        const json& u = member(j, field, key);
        const std::string at = path(field, key);
        formats::Unit out{text(u, at, "name"), number(u, at, factor)};
        if (!(out.factor > 0.0)) fault(path(at, factor), "a number above 0");
        return out;
    }

    CurveRecord curve(const json& j, const std::string& field) const {
        CurveRecord c;
        c.file = text(j, field, "file");
        if (c.file.empty()) fault(field + ".file", "a file name");
        c.name = text(j, field, "name");
        c.measurement_id = text(j, field, "measurement_id", true);
        c.species_id = text(j, field, "species_id", true);
        c.column = text(j, field, "column", true);
        c.well = text(j, field, "well", true);
        c.source_concentration = unit(j, field, "source_concentration", "mol_per_litre");
        c.source_time = unit(j, field, "source_time", "seconds");
        c.time_shift = number(j, field, "time_shift");
        c.point_0_added = boolean(j, field, "point_0_added");
        const json& measured = member(j, field, "measured");
        const std::string what = text(measured, field + ".measured", "what");
        if (what != "substrate" && what != "product")
            fault(field + ".measured.what", "substrate or product");
        c.measured = what == "product" ? formats::Measured::PRODUCT : formats::Measured::SUBSTRATE;
        c.stoichiometry = number(measured, field + ".measured", "stoichiometry");
        if (!(c.stoichiometry > 0.0)) fault(field + ".measured.stoichiometry", "a number above 0");
        c.product_species = text(measured, field + ".measured", "species_id", true);
        const json& signal = member(j, field, "signal");
        if (!signal.is_null()) {
            c.signal = SignalRecord{number(signal, field + ".signal", "factor"),
                                    number(signal, field + ".signal", "blank")};
            if (!(c.signal->factor != 0.0))
                fault(field + ".signal.factor", "a number other than 0");
        }
        const json& s0 = member(j, field, "s0");
        c.s0 = number(s0, field + ".s0", "nominal");
        if (!(c.s0 > 0.0)) fault(field + ".s0.nominal", "a concentration above 0");
        c.s0_from = text(s0, field + ".s0", "from");
        c.first_sample = optional_number(s0, field + ".s0", "first_sample");
        c.enzyme = optional_number(j, field, "enzyme");
        // 0 is a control well without enzyme (a blank): its curve moves with no rate.
        if (c.enzyme && !(*c.enzyme >= 0.0 && std::isfinite(*c.enzyme)))
            fault(field + ".enzyme", "a concentration of 0 or above, or null");
        const json& groups = member(j, field, "groups");
        if (!groups.is_object()) fault(field + ".groups", "an object of label columns and values");
        for (const auto& [column, value] : groups.items()) {
            if (!value.is_string()) fault(field + ".groups." + column, "a string");
            c.groups.emplace_back(column, value.get<std::string>());
        }
        if (j.contains("amounts")) {
            const json& amounts = j.at("amounts");
            if (!amounts.is_array()) fault(field + ".amounts", "a list");
            for (std::size_t k = 0; k < amounts.size(); ++k) {
                const std::string at = field + ".amounts[" + std::to_string(k) + "]";
                c.amounts.push_back({text(amounts[k], at, "name"), number(amounts[k], at, "value"),
                                     text(amounts[k], at, "unit")});
            }
        }
        const json& points = member(j, field, "points");
        if (!points.is_number_integer() || points.get<long long>() < 0 ||
            points.get<long long>() > 1 << 20)
            fault(field + ".points", "a whole number of points");
        c.points = points.get<int>();
        const json& left_out = member(j, field, "left_out");
        if (!left_out.is_array()) fault(field + ".left_out", "a list");
        for (std::size_t k = 0; k < left_out.size(); ++k) {
            const std::string at = field + ".left_out[" + std::to_string(k) + "]";
            c.left_out.push_back({text(left_out[k], at, "where"), text(left_out[k], at, "reason")});
        }
        return c;
    }
};

}  // namespace

std::string CurveRecord::group(const std::string& column) const {
    for (const auto& [c, value] : groups)
        if (c == column) return value;
    return "";
}

const CurveRecord* ExperimentDescription::curve(const std::string& file) const {
    for (const CurveRecord& c : curves)
        if (c.file == file) return &c;
    return nullptr;
}

std::vector<std::string> ExperimentDescription::label_columns() const {
    std::vector<std::string> columns;
    for (const CurveRecord& c : curves)
        for (const auto& [column, value] : c.groups)
            if (std::find(columns.begin(), columns.end(), column) == columns.end())
                columns.push_back(column);
    return columns;
}

std::string experiment_text(const ExperimentDescription& d) {
    json curves = json::array();
    for (const CurveRecord& c : d.curves)
        curves.push_back(curve_json(c));
    const json j = {{"format", "velkor experiment"},
                    {"version", d.version},
                    {"written_by", d.written_by},
                    {"source",
                     {{"file", d.source.file},
                      {"kind", d.source.kind},
                      {"format", text_or_null(d.source.format)},
                      {"species_id", text_or_null(d.source.species_id)},
                      {"bytes", d.source.bytes},
                      {"crc32", d.source.crc32}}},
                    {"concentration", concentration_unit(d.concentration)},
                    {"time", time_unit(d.time)},
                    {"enzyme", d.enzyme.known() ? concentration_unit(d.enzyme) : json()},
                    {"curves", curves},
                    {"curves_left_out", d.curves_left_out},
                    {"estimate",
                     {{"method", d.estimate.method},
                      {"km", d.estimate.km},
                      {"km_standard_error", number_or_null(d.estimate.km_standard_error)},
                      {"vmax", d.estimate.vmax},
                      {"vmax_standard_error", number_or_null(d.estimate.vmax_standard_error)}}}};
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

ExperimentDescription read_experiment(const std::string& text, const std::string& file) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw InputError(file + ": not readable JSON (" + e.what() + ")");
    }
    const Reader r{file};
    if (!j.is_object()) r.fault("(the document)", "a JSON object");
    if (r.text(j, "", "format") != "velkor experiment") r.fault("format", "'velkor experiment'");
    const json& version = r.member(j, "", "version");
    if (!version.is_number_integer() || version.get<long long>() != EXPERIMENT_VERSION)
        r.fault("version", "version " + std::to_string(EXPERIMENT_VERSION) +
                               " (written by another velkor-import: import the source again)");
    ExperimentDescription d;
    d.written_by = r.text(j, "", "written_by");
    const json& source = r.member(j, "", "source");
    d.source.file = r.text(source, "source", "file");
    d.source.kind = r.text(source, "source", "kind");
    d.source.format = r.text(source, "source", "format", true);
    d.source.species_id = r.text(source, "source", "species_id", true);
    const json& bytes = r.member(source, "source", "bytes");
    if (!bytes.is_number_integer() || bytes.get<long long>() < 0)
        r.fault("source.bytes", "a whole number");
    d.source.bytes = bytes.get<long long>();
    d.source.crc32 = r.text(source, "source", "crc32");
    d.concentration = r.unit(j, "", "concentration", "mol_per_litre");
    d.time = r.unit(j, "", "time", "seconds");
    if (!r.member(j, "", "enzyme").is_null()) d.enzyme = r.unit(j, "", "enzyme", "mol_per_litre");
    const json& curves = r.member(j, "", "curves");
    if (!curves.is_array()) r.fault("curves", "a list");
    for (std::size_t k = 0; k < curves.size(); ++k)
        d.curves.push_back(r.curve(curves[k], "curves[" + std::to_string(k) + "]"));
    const json& left = r.member(j, "", "curves_left_out");
    if (!left.is_array()) r.fault("curves_left_out", "a list");
    for (std::size_t k = 0; k < left.size(); ++k) {
        if (!left[k].is_string()) r.fault("curves_left_out[" + std::to_string(k) + "]", "a string");
        d.curves_left_out.push_back(left[k].get<std::string>());
    }
    const json& estimate = r.member(j, "", "estimate");
    d.estimate.method = r.text(estimate, "estimate", "method");
    d.estimate.km = r.number(estimate, "estimate", "km");
    d.estimate.vmax = r.number(estimate, "estimate", "vmax");
    d.estimate.km_standard_error = r.optional_number(estimate, "estimate", "km_standard_error");
    d.estimate.vmax_standard_error = r.optional_number(estimate, "estimate", "vmax_standard_error");
    return d;
}

std::string crc32_hex(const std::string& bytes) {
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc.checksum()));
    return hex;
}
