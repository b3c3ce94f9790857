/*
 * Writes an experiment description as indented JSON text and reads one back, checking every field.
 * On writing, one helper per record turns it into an ordered JSON object, with null standing for
 * empty text, an absent optional or a non-finite number; parts that later imports add are written
 * only where they hold something. On reading, a Reader bound to the file name throws InputError
 * naming the field's path and what was expected. read_experiment checks the format and version,
 * reads the fixed parts, then lets read_later_parts read the optional lists and check every index
 * into them. Only then does it build the curve index by file that ExperimentDescription::curve
 * uses.
 */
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
    // Empty text is written as null; reading it with the optional flag of Reader::text turns null
    // back into "", so the value comes back unchanged.
    return s.empty() ? json() : json(s);
}

json number_or_null(const std::optional<double>& x) {
    // Absent, NaN or infinite all become null, since JSON has no NaN; Reader::optional_number
    // reads null back as an absent value.
    return x && std::isfinite(*x) ? json(*x) : json();
}

// The key "mol_per_litre" must match the factor key Reader::unit is given when reading
// concentration units.
json concentration_unit(const formats::Unit& u) {
    return {{"name", u.name}, {"mol_per_litre", u.factor}};
}

json time_unit(const formats::Unit& u) {
    return {{"name", u.name}, {"seconds", u.factor}};
}

// An absent index is written as null, which Reader::optional_whole reads back as absent.
json optional_index(const std::optional<int>& k) {
    return k ? json(*k) : json();
}

json numbers(const std::vector<double>& values) {
    json out = json::array();
    for (double v : values)
        out.push_back(std::isfinite(v) ? json(v) : json());
    return out;
}

// Every field is written; the optional numbers go through number_or_null, so each may come back
// null.
json triage_json(const TriageRecord& t) {
    return {{"verdict", t.verdict},
            {"text", t.text},
            {"reason", t.reason},
            {"points", t.points},
            {"conversion", number_or_null(t.conversion)},
            {"rate_fall", number_or_null(t.rate_fall)},
            {"curvature_t", number_or_null(t.curvature_t)},
            {"activity_t", number_or_null(t.activity_t)},
            {"km_determined", t.km_determined},
            {"km", number_or_null(t.km)},
            {"ceiling_reads", t.ceiling_reads}};
}

// The reads sit under a "left_out" key, which Reader::selection_out looks for; a non-finite value
// is written as null and read back as NaN.
json selection_out_json(const std::vector<SelectedRead>& reads) {
    json out = json::array();
    for (const SelectedRead& r : reads)
        out.push_back({{"point", r.point},
                       {"time", r.time},
                       {"value", std::isfinite(r.value) ? json(r.value) : json()},
                       {"signal", number_or_null(r.signal)},
                       {"where", r.where},
                       {"reason", r.reason}});
    return {{"left_out", out}};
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
    // Only PRODUCT writes "product"; every other value writes "substrate", the one other word the
    // reader accepts.
    const bool product = c.measured == formats::Measured::PRODUCT;
    // A curve without a signal writes "signal" as null, which the reader takes as no signal rather
    // than as a fault.
    json j = {{"file", c.file},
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
              {"signal", c.signal ? json{{"factor", c.signal->factor},
                                         {"blank", c.signal->blank},
                                         {"quadratic", c.signal->quadratic},
                                         {"calibration", optional_index(c.signal->calibration)}}
                                  : json()},
              {"s0",
               {{"nominal", c.s0},
                {"from", c.s0_from},
                {"first_sample", number_or_null(c.first_sample)}}},
              {"enzyme", number_or_null(c.enzyme)},
              {"groups", groups},
              {"amounts", amounts},
              {"points", c.points},
              {"left_out", left_out}};
    // Later parts, each where it applies.
    if (c.source) {
        // Plate and source go out only with a source index; the reader takes plate as optional
        // text, so a curve without one reads plate as "".
        j["plate"] = c.plate;
        j["source"] = *c.source;
    }
    // Always written, as null when the curve has no measured blank.
    j["measured_blank"] = optional_index(c.measured_blank);
    if (c.triage) j["triage"] = triage_json(*c.triage);
    // The reader sets `selected` exactly when a non-null "selection" is present, so the flag comes
    // back as it was written.
    if (c.selected) j["selection"] = selection_out_json(c.selection_out);
    return j;
}

// Holds the fields of the top-level source, plus plate and layout where they apply.
json source_json(const SourceRecord& s) {
    json j = {{"file", s.file},
              {"kind", s.kind},
              {"format", text_or_null(s.format)},
              {"species_id", text_or_null(s.species_id)},
              {"bytes", s.bytes},
              {"crc32", s.crc32}};
    // Both keys go out when either is set, so a source with only a layout writes plate as "" and
    // layout as text.
    if (!s.plate.empty() || !s.layout.empty()) {
        j["plate"] = s.plate;
        j["layout"] = text_or_null(s.layout);
    }
    return j;
}

// All three coefficients are written even for a linear form; the covariance rows go through
// numbers(), so a non-finite entry becomes null.
json calibration_json(const CalibrationRecord& c) {
    json standards = json::array();
    for (const StandardRecord& s : c.standards)
        standards.push_back({{"name", s.name},
                             {"well", text_or_null(s.well)},
                             {"concentration", s.concentration},
                             {"signal", s.signal},
                             {"sd", number_or_null(s.sd)},
                             {"reads", numbers(s.reads)}});
    json covariance = json::array();
    for (const auto& row : c.covariance)
        covariance.push_back(numbers(row));
    return {{"form", c.form},
            {"plate", c.plate},
            {"sources", c.sources},
            {"coefficients", {{"a", c.a}, {"b", c.b}, {"q", c.q}}},
            {"covariance", covariance},
            {"residual_sd", number_or_null(c.residual_sd)},
            {"n", c.n},
            {"dof", c.dof},
            {"aicc",
             {{"linear", number_or_null(c.aicc_linear)},
              {"quadratic", number_or_null(c.aicc_quadratic)}}},
            {"note", text_or_null(c.note)},
            {"concentration", concentration_unit(c.unit)},
            {"range", {{"low", c.low}, {"high", c.high}}},
            {"signal_range", {{"low", c.signal_low}, {"high", c.signal_high}}},
            {"read_sd", number_or_null(c.read_sd)},
            {"blank_subtracted", c.blank_subtracted},
            {"extrapolate", c.extrapolate},
            {"reads_converted_beyond", c.converted_beyond},
            {"reads_left_out", c.left_out},
            {"standards", standards}};
}

// A blank's source is an optional index into the description's sources, written as null when
// absent.
json blank_json(const BlankRecord& b) {
    return {{"column", b.column},
            {"plate", text_or_null(b.plate)},
            {"source", optional_index(b.source)},
            {"unit", b.unit},
            {"mean", b.mean},
            {"sd", number_or_null(b.sd)},
            {"standard_error", number_or_null(b.standard_error)},
            {"n", b.n},
            {"reads", numbers(b.reads)},
            {"where", b.where}};
}

// An empty window text writes the whole window as null; the reader then leaves the text empty and
// both bounds unset.
json selection_json(const SelectionRecord& s) {
    return {{"window", s.window_text.empty() ? json()
                                             : json{{"as_given", s.window_text},
                                                    {"from", number_or_null(s.window_from)},
                                                    {"to", number_or_null(s.window_to)}}},
            {"first", s.first ? json(*s.first) : json()},
            {"max_signal", number_or_null(s.max_signal)},
            {"exclude", text_or_null(s.exclude)},
            {"reads_left_out", s.reads_left_out}};
}

// Counts become an object keyed in the vector's order; if a key is repeated, the assignment keeps
// its last count.
json design_json(const DesignRecord& d) {
    json counts = json::object();
    for (const auto& [key, n] : d.counts)
        counts[key] = n;
    return {{"counts", counts}, {"next", d.next}};
}

// ---- Reading: every field checked, one line naming it on a fault ----

// "curves[3].s0" from "curves[3]" and "s0"; a top-level field by its key alone.
std::string path(const std::string& field, const std::string& key) {
    return field.empty() ? key : field + "." + key;
}

// Holds a reference to the file name, used in every fault message, so the name must outlive the
// Reader; in read_experiment it is the caller's argument.
struct Reader {
    const std::string& file;

    // For example "exp.json: curves[3].s0.nominal: expected a concentration above 0".
    [[noreturn]] void fault(const std::string& field, const std::string& expected) const {
        throw InputError(file + ": " + field + ": expected " + expected);
    }

    const json& member(const json& j, const std::string& field, const std::string& key) const {
        // A parent that is not an object is reported the same way as a missing key, and this check
        // comes before at(), which would throw a library error instead.
        if (!j.is_object() || !j.contains(key)) fault(path(field, key), "a value (it is missing)");
        return j.at(key);
    }

    std::string text(const json& j, const std::string& field, const std::string& key,
                     bool optional = false) const {
        // Only an optional field may be absent or null, and both give ""; when present it must
        // still be a string.
        if (optional && (!j.contains(key) || j.at(key).is_null())) return "";
        const json& v = member(j, field, key);
        if (!v.is_string()) fault(path(field, key), "a string");
        return v.get<std::string>();
    }

    double number(const json& j, const std::string& field, const std::string& key) const {
        const json& v = member(j, field, key);
        // Booleans and strings are not numbers here, and the finiteness check refuses any value
        // that is not finite.
        if (!v.is_number() || !std::isfinite(v.get<double>())) fault(path(field, key), "a number");
        return v.get<double>();
    }

    std::optional<double> optional_number(const json& j, const std::string& field,
                                          const std::string& key) const {
        // A key that is present and not null must be a valid number: a string there is a fault,
        // never read as absent.
        if (!j.contains(key) || j.at(key).is_null()) return std::nullopt;
        return number(j, field, key);
    }

    // A whole number of 0 or more (an index, a count).
    int whole(const json& j, const std::string& field, const std::string& key) const {
        const json& v = member(j, field, key);
        // Floats such as 2.0 are refused, and the cap of 2^30 keeps get<int> in range, so
        // 5000000000 is a fault rather than a wrapped value.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1LL << 30)
            fault(path(field, key), "a whole number of 0 or more");
        return v.get<int>();
    }

    std::optional<int> optional_whole(const json& j, const std::string& field,
                                      const std::string& key) const {
        if (!j.contains(key) || j.at(key).is_null()) return std::nullopt;
        return whole(j, field, key);
    }

    const json& list(const json& j, const std::string& field, const std::string& key) const {
        const json& v = member(j, field, key);
        if (!v.is_array()) fault(path(field, key), "a list");
        return v;
    }

    // A list of numbers, null for one that was not a number when written.
    std::vector<double> numbers(const json& j, const std::string& field,
                                const std::string& key) const {
        // The element paths in faults are built from the list's own path, e.g.
        // "blanks[1].reads[4]".
        return numbers_of(list(j, field, key), path(field, key));
    }

    std::vector<double> numbers_of(const json& v, const std::string& at) const {
        std::vector<double> out;
        for (std::size_t k = 0; k < v.size(); ++k) {
            // The reverse of the writer's numbers(): null stands for a value that was not finite,
            // read back as NaN.
            if (v[k].is_null()) {
                out.push_back(std::nan(""));
                continue;
            }
            if (!v[k].is_number()) fault(at + "[" + std::to_string(k) + "]", "a number or null");
            // Unlike number(), entries are not checked for finiteness once they are numbers.
            out.push_back(v[k].get<double>());
        }
        return out;
    }

    // Every field is required except the optional numbers, which may be absent or null.
    TriageRecord triage(const json& j, const std::string& field) const {
        TriageRecord t;
        t.verdict = text(j, field, "verdict");
        t.text = text(j, field, "text");
        t.reason = text(j, field, "reason");
        t.points = whole(j, field, "points");
        t.conversion = optional_number(j, field, "conversion");
        t.rate_fall = optional_number(j, field, "rate_fall");
        t.curvature_t = optional_number(j, field, "curvature_t");
        t.activity_t = optional_number(j, field, "activity_t");
        t.km_determined = boolean(j, field, "km_determined");
        t.km = optional_number(j, field, "km");
        t.ceiling_reads = whole(j, field, "ceiling_reads");
        return t;
    }

    std::vector<SelectedRead> selection_out(const json& j, const std::string& field) const {
        // Each read's fault path names its place, e.g. "curves[2].selection.left_out[0]".
        const json& reads = list(j, field, "left_out");
        std::vector<SelectedRead> out;
        for (std::size_t k = 0; k < reads.size(); ++k) {
            const std::string at = field + ".left_out[" + std::to_string(k) + "]";
            SelectedRead r;
            r.point = whole(reads[k], at, "point");
            r.time = number(reads[k], at, "time");
            const auto value = optional_number(reads[k], at, "value");
            // A null value comes back as NaN, mirroring selection_out_json.
            r.value = value ? *value : std::nan("");
            r.signal = optional_number(reads[k], at, "signal");
            r.where = text(reads[k], at, "where");
            r.reason = text(reads[k], at, "reason");
            out.push_back(std::move(r));
        }
        return out;
    }

    SourceRecord source(const json& j, const std::string& field) const {
        SourceRecord s;
        s.file = text(j, field, "file");
        s.kind = text(j, field, "kind");
        s.format = text(j, field, "format", true);
        s.species_id = text(j, field, "species_id", true);
        // Checked here rather than with whole(), whose cap of 2^30 would refuse a source larger
        // than that many bytes.
        const json& bytes = member(j, field, "bytes");
        if (!bytes.is_number_integer() || bytes.get<long long>() < 0)
            fault(path(field, "bytes"), "a whole number");
        s.bytes = bytes.get<long long>();
        s.crc32 = text(j, field, "crc32");
        s.plate = text(j, field, "plate", true);
        s.layout = text(j, field, "layout", true);
        return s;
    }

    CalibrationRecord calibration(const json& j, const std::string& field) const {
        CalibrationRecord c;
        c.form = text(j, field, "form");
        // The form is checked first because it sets the size of the covariance matrix below.
        if (c.form != "linear" && c.form != "quadratic")
            fault(field + ".form", "linear or quadratic");
        c.plate = text(j, field, "plate", true);
        const json& sources = list(j, field, "sources");
        for (std::size_t k = 0; k < sources.size(); ++k) {
            // Each source index is only checked to be a whole number here; read_later_parts checks
            // it against the sources list once that is read.
            if (!sources[k].is_number_integer() || sources[k].get<long long>() < 0)
                fault(field + ".sources[" + std::to_string(k) + "]", "a whole number of 0 or more");
            c.sources.push_back(sources[k].get<int>());
        }
        const json& k = member(j, field, "coefficients");
        c.a = number(k, field + ".coefficients", "a");
        c.b = number(k, field + ".coefficients", "b");
        c.q = number(k, field + ".coefficients", "q");
        // Written as !(b != 0) like the other checks; b is already finite, so only a b of 0 is
        // refused.
        if (!(c.b != 0.0)) fault(field + ".coefficients.b", "a number other than 0");
        // The covariance must be square: 2 rows of 2 for a linear form, 3 rows of 3 for a
        // quadratic one; q is read either way.
        const std::size_t size = c.form == "quadratic" ? 3 : 2;
        const json& covariance = list(j, field, "covariance");
        if (covariance.size() != size)
            fault(field + ".covariance", std::to_string(size) + " rows, one per coefficient");
        for (std::size_t r = 0; r < size; ++r) {
            const std::string at = field + ".covariance[" + std::to_string(r) + "]";
            if (!covariance[r].is_array() || covariance[r].size() != size)
                fault(at, "a list of " + std::to_string(size) + " numbers");
            // Entries may be null, read as NaN.
            c.covariance.push_back(numbers_of(covariance[r], at));
        }
        c.residual_sd = optional_number(j, field, "residual_sd");
        c.n = whole(j, field, "n");
        c.dof = whole(j, field, "dof");
        const json& aicc = member(j, field, "aicc");
        // The "aicc" object must be present, but each of its two scores may be null.
        c.aicc_linear = optional_number(aicc, field + ".aicc", "linear");
        c.aicc_quadratic = optional_number(aicc, field + ".aicc", "quadratic");
        c.note = text(j, field, "note", true);
        c.unit = unit(j, field, "concentration", "mol_per_litre");
        const json& range = member(j, field, "range");
        c.low = number(range, field + ".range", "low");
        c.high = number(range, field + ".range", "high");
        const json& signals = member(j, field, "signal_range");
        c.signal_low = number(signals, field + ".signal_range", "low");
        c.signal_high = number(signals, field + ".signal_range", "high");
        c.read_sd = optional_number(j, field, "read_sd");
        // Read as a number, not as true or false.
        c.blank_subtracted = number(j, field, "blank_subtracted");
        c.extrapolate = boolean(j, field, "extrapolate");
        c.converted_beyond = whole(j, field, "reads_converted_beyond");
        c.left_out = whole(j, field, "reads_left_out");
        const json& standards = list(j, field, "standards");
        for (std::size_t s = 0; s < standards.size(); ++s) {
            const std::string at = field + ".standards[" + std::to_string(s) + "]";
            StandardRecord r;
            r.name = text(standards[s], at, "name");
            r.well = text(standards[s], at, "well", true);
            r.concentration = number(standards[s], at, "concentration");
            r.signal = number(standards[s], at, "signal");
            r.sd = optional_number(standards[s], at, "sd");
            // Null reads come back as NaN, keeping each read in its place.
            r.reads = numbers(standards[s], at, "reads");
            c.standards.push_back(std::move(r));
        }
        return c;
    }

    BlankRecord blank(const json& j, const std::string& field) const {
        BlankRecord b;
        b.column = text(j, field, "column");
        b.plate = text(j, field, "plate", true);
        // An optional index, checked against the sources list in read_later_parts.
        b.source = optional_whole(j, field, "source");
        b.unit = text(j, field, "unit");
        b.mean = number(j, field, "mean");
        b.sd = optional_number(j, field, "sd");
        b.standard_error = optional_number(j, field, "standard_error");
        b.n = whole(j, field, "n");
        b.reads = numbers(j, field, "reads");
        b.where = text(j, field, "where");
        return b;
    }

    SelectionRecord selection(const json& j, const std::string& field) const {
        SelectionRecord s;
        const json& window = member(j, field, "window");
        // A null window sets nothing, matching what selection_json writes for an empty window
        // text.
        if (!window.is_null()) {
            s.window_text = text(window, field + ".window", "as_given");
            s.window_from = optional_number(window, field + ".window", "from");
            s.window_to = optional_number(window, field + ".window", "to");
        }
        s.first = optional_whole(j, field, "first");
        s.max_signal = optional_number(j, field, "max_signal");
        s.exclude = text(j, field, "exclude", true);
        s.reads_left_out = whole(j, field, "reads_left_out");
        return s;
    }

    DesignRecord design(const json& j, const std::string& field) const {
        DesignRecord d;
        const json& counts = member(j, field, "counts");
        if (!counts.is_object()) fault(field + ".counts", "an object of verdicts and counts");
        // Each count must be a whole number; ordered_json keeps the keys in the document's order.
        for (const auto& [key, value] : counts.items())
            d.counts.emplace_back(key, whole(counts, field + ".counts", key));
        const json& next = list(j, field, "next");
        for (std::size_t k = 0; k < next.size(); ++k) {
            if (!next[k].is_string()) fault(field + ".next[" + std::to_string(k) + "]", "a string");
            d.next.push_back(next[k].get<std::string>());
        }
        return d;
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
        // The fault path of the factor names the unit, e.g. "concentration.mol_per_litre";
        // number() has already refused non-finite factors.
        formats::Unit out{text(u, at, "name"), number(u, at, factor)};
        // Zero and negative factors are refused along with anything else not above 0.
        if (!(out.factor > 0.0)) fault(path(at, factor), "a number above 0");
        return out;
    }

    CurveRecord curve(const json& j, const std::string& field) const {
        CurveRecord c;
        c.file = text(j, field, "file");
        // An empty file name is refused, since curves are found by file through
        // ExperimentDescription::curve and its index.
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
        // Stoichiometry must be above 0; a product's curve is described by it.
        if (!(c.stoichiometry > 0.0)) fault(field + ".measured.stoichiometry", "a number above 0");
        c.product_species = text(measured, field + ".measured", "species_id", true);
        const json& signal = member(j, field, "signal");
        // A null signal leaves the curve without one; otherwise both factor and blank are
        // required, and a factor of 0 is refused.
        if (!signal.is_null()) {
            c.signal = SignalRecord{};
            c.signal->factor = number(signal, field + ".signal", "factor");
            c.signal->blank = number(signal, field + ".signal", "blank");
            if (!(c.signal->factor != 0.0))
                fault(field + ".signal.factor", "a number other than 0");
            // "quadratic" may be absent, leaving the record's default in place; when present it
            // must be a finite number.
            if (signal.contains("quadratic"))
                c.signal->quadratic = number(signal, field + ".signal", "quadratic");
            c.signal->calibration = optional_whole(signal, field + ".signal", "calibration");
        }
        const json& s0 = member(j, field, "s0");
        c.s0 = number(s0, field + ".s0", "nominal");
        // S0 must be above 0: 0 and negative concentrations are faults.
        if (!(c.s0 > 0.0)) fault(field + ".s0.nominal", "a concentration above 0");
        c.s0_from = text(s0, field + ".s0", "from");
        c.first_sample = optional_number(s0, field + ".s0", "first_sample");
        c.enzyme = optional_number(j, field, "enzyme");
        // 0 is a control well without enzyme (a blank): its curve moves with no rate.
        if (c.enzyme && !(*c.enzyme >= 0.0 && std::isfinite(*c.enzyme)))
            fault(field + ".enzyme", "a concentration of 0 or above, or null");
        const json& groups = member(j, field, "groups");
        if (!groups.is_object()) fault(field + ".groups", "an object of label columns and values");
        // Every value must be a string; the pairs keep the document's order, so group() finds the
        // first of a repeated column.
        for (const auto& [column, value] : groups.items()) {
            if (!value.is_string()) fault(field + ".groups." + column, "a string");
            c.groups.emplace_back(column, value.get<std::string>());
        }
        // The list may be absent, which leaves the amounts empty; when present it must be a list,
        // and each entry needs a name, a value and a unit.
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
        // Capped at 2^20 so get<int> stays in range; floats and negatives are refused.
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
        // Plate, source and measured blank are optional; both indices are range-checked in
        // read_later_parts once their lists are read.
        c.plate = text(j, field, "plate", true);
        c.source = optional_whole(j, field, "source");
        c.measured_blank = optional_whole(j, field, "measured_blank");
        // Absent or null triage leaves the curve without one.
        if (j.contains("triage") && !j.at("triage").is_null())
            c.triage = triage(j.at("triage"), field + ".triage");
        // The only place `selected` is set, so a curve without a selection part reads as not
        // selected.
        if (j.contains("selection") && !j.at("selection").is_null()) {
            c.selected = true;
            c.selection_out = selection_out(j.at("selection"), field + ".selection");
        }
        return c;
    }

    // An index into a list of `size`, named in the message by the list's key.
    void within(const std::optional<int>& index, std::size_t size, const std::string& field,
                const char* list_name) const {
        // An absent index passes; for example index 3 into three blanks fails with "an index into
        // 'blanks' (it holds 3)".
        if (index && static_cast<std::size_t>(*index) >= size)
            fault(field, "an index into '" + std::string(list_name) + "' (it holds " +
                             std::to_string(size) + ")");
    }
};

// The parts later imports write, each absent from older descriptions.
void read_later_parts(const Reader& r, const json& j, ExperimentDescription& d) {
    // Without a "sources" list the top-level source stands as sources[0], so curve and blank index
    // 0 still resolve; the writer leaves the list out when there is only one source.
    if (j.contains("sources")) {
        const json& sources = r.list(j, "", "sources");
        for (std::size_t k = 0; k < sources.size(); ++k)
            d.sources.push_back(r.source(sources[k], "sources[" + std::to_string(k) + "]"));
    } else {
        d.sources.push_back(d.source);
    }
    // Absent calibrations and blanks leave their lists empty, so any index into them then fails
    // the checks below.
    if (j.contains("calibrations")) {
        const json& list = r.list(j, "", "calibrations");
        for (std::size_t k = 0; k < list.size(); ++k)
            d.calibrations.push_back(
                r.calibration(list[k], "calibrations[" + std::to_string(k) + "]"));
    }
    if (j.contains("blanks")) {
        const json& list = r.list(j, "", "blanks");
        for (std::size_t k = 0; k < list.size(); ++k)
            d.blanks.push_back(r.blank(list[k], "blanks[" + std::to_string(k) + "]"));
    }
    // Absent or null leaves selection and design unset, as the writer does when they are absent.
    if (j.contains("selection") && !j.at("selection").is_null())
        d.selection = r.selection(j.at("selection"), "selection");
    if (j.contains("design") && !j.at("design").is_null())
        d.design = r.design(j.at("design"), "design");
    // The index checks run only after every list is read, because curves name calibrations, blanks
    // and sources that come after them in this order.
    for (std::size_t k = 0; k < d.curves.size(); ++k) {
        const std::string at = "curves[" + std::to_string(k) + "]";
        const CurveRecord& c = d.curves[k];
        if (c.signal)
            r.within(c.signal->calibration, d.calibrations.size(), at + ".signal.calibration",
                     "calibrations");
        r.within(c.measured_blank, d.blanks.size(), at + ".measured_blank", "blanks");
        r.within(c.source, d.sources.size(), at + ".source", "sources");
    }
    // A calibration's sources and a blank's source must also fall within the sources list.
    for (std::size_t k = 0; k < d.calibrations.size(); ++k)
        for (int s : d.calibrations[k].sources)
            r.within(s, d.sources.size(), "calibrations[" + std::to_string(k) + "].sources",
                     "sources");
    for (std::size_t k = 0; k < d.blanks.size(); ++k)
        r.within(d.blanks[k].source, d.sources.size(), "blanks[" + std::to_string(k) + "].source",
                 "sources");
}

}  // namespace

// Returns the first value under the column, or "" where there is none, so a missing column and an
// empty label read the same.
std::string CurveRecord::group(const std::string& column) const {
    for (const auto& [c, value] : groups)
        if (c == column) return value;
    return "";
}

const CurveRecord* ExperimentDescription::curve(const std::string& file) const {
    // The index holds when it still names this record (the curves may have changed since).
    if (const auto at = by_file_.find(file);
        at != by_file_.end() && at->second < curves.size() && curves[at->second].file == file)
        return &curves[at->second];
    // When the index has one entry per curve and every entry still names its record, a miss in it
    // is real, and the scan below is skipped.
    if (by_file_.size() == curves.size() && !by_file_.empty()) {
        bool current = true;
        for (const auto& [name, k] : by_file_)
            if (k >= curves.size() || curves[k].file != name) {
                current = false;
                break;
            }
        // Reached only with a complete, current index, so no curve has this file.
        if (current) return nullptr;
    }
    // The fallback scan returns the first curve with this file, as the index does.
    for (const CurveRecord& c : curves)
        if (c.file == file) return &c;
    return nullptr;
}

void ExperimentDescription::index_curves() {
    // emplace keeps the first index of a repeated file name, so with repeats the index holds fewer
    // entries than curves and curve() falls back to its scan.
    by_file_.clear();
    for (std::size_t k = 0; k < curves.size(); ++k)
        by_file_.emplace(curves[k].file, k);
}

// Columns come in first-seen order across the curves, each once.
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
    // The top-level source is written inline without plate or layout; those appear only in the
    // "sources" list.
    json j = {{"format", "velkor experiment"},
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
    // Later parts, each where it applies, so that a description of one source without them
    // reads as it always did.
    if (d.sources.size() > 1) {
        json sources = json::array();
        for (const SourceRecord& s : d.sources)
            sources.push_back(source_json(s));
        j["sources"] = sources;
    }
    if (!d.calibrations.empty()) {
        json calibrations = json::array();
        for (const CalibrationRecord& c : d.calibrations)
            calibrations.push_back(calibration_json(c));
        j["calibrations"] = calibrations;
    }
    if (!d.blanks.empty()) {
        json blanks = json::array();
        for (const BlankRecord& b : d.blanks)
            blanks.push_back(blank_json(b));
        j["blanks"] = blanks;
    }
    if (d.selection) j["selection"] = selection_json(*d.selection);
    if (d.design) j["design"] = design_json(*d.design);
    // Indented by 2 with non-ASCII kept as is; invalid UTF-8 is replaced rather than throwing, and
    // the text ends with a newline.
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

ExperimentDescription read_experiment(const std::string& text, const std::string& file) {
    json j;
    try {
        // A parse error becomes an InputError naming the file and the parser's message.
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw InputError(file + ": not readable JSON (" + e.what() + ")");
    }
    const Reader r{file};
    if (!j.is_object()) r.fault("(the document)", "a JSON object");
    if (r.text(j, "", "format") != "velkor experiment") r.fault("format", "'velkor experiment'");
    const json& version = r.member(j, "", "version");
    // Only exactly EXPERIMENT_VERSION is accepted; older and newer descriptions alike are refused
    // with a note to import again.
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
    // Checked inline for the same reason as in Reader::source: a byte count may exceed whole()'s
    // cap.
    if (!bytes.is_number_integer() || bytes.get<long long>() < 0)
        r.fault("source.bytes", "a whole number");
    d.source.bytes = bytes.get<long long>();
    d.source.crc32 = r.text(source, "source", "crc32");
    d.concentration = r.unit(j, "", "concentration", "mol_per_litre");
    d.time = r.unit(j, "", "time", "seconds");
    // A null enzyme leaves the unit at its default, which the writer writes back as null when the
    // unit is not known.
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
    // The later parts come after the curves, since their index checks range over the curves.
    read_later_parts(r, j, d);
    // The index is built last, so it names the records as finally read.
    d.index_curves();
    return d;
}

// Boost's crc_32_type is the standard CRC-32; the result is 8 zero-padded lowercase hex digits,
// and the buffer of 9 leaves room for the terminator.
std::string crc32_hex(const std::string& bytes) {
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc.checksum()));
    return hex;
}
