#include "report/enzymeml_output.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "analysis/exact_fits.h"
#include "formats/dataset.h"
#include "formats/enzymeml_document.h"
#include "formats/enzymeml_units.h"
#include "formats/enzymeml_writer.h"
#include "model/curve_residuals.h"

namespace {

using nlohmann::json;

// The fit written back: the answer (the experiment's fit where it has one, else the free fit).
const Model& model_of(const Analysis& r) {
    return r.answer_model();
}

const ModelFit& fit_of(const Analysis& r) {
    return r.answer_fit();
}

bool read_text(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return !in.bad();
}

bool is_name_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The law's equation with each word of `words` replaced: the substrate's species id for S,
// and with kcat "kcat * E" for the maximal rate; the constants keep their names, which are the
// parameters' ids.
std::string equation_for(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& words) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (is_name_character(text[i])) {
            std::size_t end = i;
            while (end < text.size() && is_name_character(text[end]))
                ++end;
            std::string word = text.substr(i, end - i);
            for (const auto& [from, to] : words)
                if (word == from) {
                    word = to;
                    break;
                }
            out += word;
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The substrate's species id: a product's curves name it as theirs, the substrate's the
// source's species.
std::string substrate_of(const ExperimentDescription& d) {
    for (const CurveRecord& r : d.curves)
        if (!r.species_id.empty()) return r.species_id;
    return d.source.species_id;
}

// The protein whose amount the measurements give, the enzyme of kcat * E; empty where none
// does.
std::string enzyme_of(const json& doc) {
    if (!doc.contains("proteins") || !doc["proteins"].is_array() || !doc.contains("measurements") ||
        !doc["measurements"].is_array())
        return "";
    for (const json& protein : doc["proteins"]) {
        if (!protein.is_object() || !protein.contains("id") || !protein["id"].is_string()) continue;
        for (const json& m : doc["measurements"]) {
            if (!m.is_object() || !m.contains("species_data") || !m["species_data"].is_array())
                continue;
            for (const json& e : m["species_data"])
                if (e.is_object() && e.contains("species_id") && e["species_id"] == protein["id"])
                    return protein["id"].get<std::string>();
        }
    }
    return "";
}

// An id EnzymeML can use as a symbol: letters, digits and '_'.
std::string symbol(const std::string& text) {
    std::string out;
    for (char c : text)
        out += is_name_character(c) ? c : '_';
    return out;
}

// The source is the very document imported: the same number of bytes, the same CRC-32.
bool same_source(const std::string& text, const SourceRecord& record, const std::string& source,
                 std::string& error) {
    if (static_cast<long long>(text.size()) == record.bytes && crc32_hex(text) == record.crc32)
        return true;
    error = source +
            " is not the document this problem was imported from: " + std::string(EXPERIMENT_FILE) +
            " records '" + record.file + "', " + std::to_string(record.bytes) + " bytes, CRC-32 " +
            record.crc32 + "; this one has " + std::to_string(text.size()) + " bytes, CRC-32 " +
            crc32_hex(text) + ". Give the document that was imported, or import this one";
    return false;
}

// The exact curves at the free fit, each of what was measured, in its source's units.
std::vector<formats::SimulatedCourse> courses(const Analysis& report,
                                              const ExperimentDescription& d) {
    std::vector<formats::SimulatedCourse> all;
    for (std::size_t p = 0; p < report.curves.size() && p < d.curves.size(); ++p) {
        const CurveRecord& r = d.curves[p];
        formats::SimulatedCourse course;
        course.measurement_id = r.measurement_id;
        if (r.measured == formats::Measured::PRODUCT) course.species_id = r.product_species;
        const std::vector<double> times = drawn_times(report.curves[p]);
        std::vector<double> model_times;
        for (double t : times)
            model_times.push_back(t - times.front());
        const std::vector<double> values =
            curve_values(model_of(report), static_cast<int>(p), fit_of(report).x, model_times);
        for (std::size_t i = 0; i < times.size(); ++i) {
            course.time.push_back(times[i] * d.time.factor / r.source_time.factor + r.time_shift);
            course.data.push_back(values[i] * d.concentration.factor /
                                  r.source_concentration.factor);
        }
        all.push_back(course);
    }
    return all;
}

formats::FittedConstant constant(const std::string& id, const ConstantResult& c) {
    formats::FittedConstant f;
    f.id = f.name = symbol(id);
    f.value = c.value;
    // A constant the data bound on one side only has no standard error to give.
    if (c.estimate == Estimate::VALUE) f.standard_error = c.standard_error;
    return f;
}

// The law's constants of each group (suffixed by the group where there are several), their
// specificity, and the nuisances: each measurement's S0 and baseline, the dead time, the
// signal's factor.
std::vector<formats::FittedConstant> constants(const Analysis& report,
                                               const ExperimentDescription& d) {
    const Model& m = model_of(report);
    std::vector<formats::FittedConstant> all;
    const formats::Unit& conc = d.concentration;
    for (std::size_t g = 0; g < m.groups.size(); ++g) {
        const std::string suffix = m.groups.size() > 1 ? "_" + m.groups[g] : "";
        for (std::size_t j = 0; j < m.law_parameters[g].size(); ++j) {
            const int p = m.law_parameters[g][j];
            formats::FittedConstant c =
                constant(m.parameters[p].name + suffix, fit_of(report).constants[p]);
            const ConstantRole role = report.law.constants[j].role;
            const bool kcat = role == ConstantRole::MAXIMAL_RATE && m.options.kcat;
            // The parameter file's range is that of the file's constant; kcat has none.
            if (g == 0 && m.groups.size() == 1 && !kcat && j < report.ranges.constant_min.size()) {
                c.lower_bound = report.ranges.constant_min[j];
                c.upper_bound = report.ranges.constant_max[j];
                c.initial_value = report.ranges.midpoint(static_cast<int>(j));
            }
            if (role == ConstantRole::AFFINITY || role == ConstantRole::DIVISOR)
                c.unit = formats::unit_definition(conc, d.time, 0);
            else if (role == ConstantRole::MAXIMAL_RATE)
                c.unit = formats::unit_definition(conc, d.time, kcat ? 0 : 1, -1);
            else if (role == ConstantRole::DECAY_RATE)
                c.unit = formats::unit_definition(conc, d.time, 0, -1);
            all.push_back(c);
        }
        const ConstantResult& ratio = fit_of(report).specificity[g];
        if (ratio.estimate != Estimate::HELD) {
            formats::FittedConstant c = constant(
                (m.options.kcat ? "kcat_" : "Vmax_") + report.name(0) + suffix, ratio);
            // kcat / Km per concentration and time; Vmax / Km per time.
            c.unit = formats::unit_definition(conc, d.time, m.options.kcat ? -1 : 0, -1);
            all.push_back(c);
        }
    }
    for (std::size_t c = 0; c < m.curves.size() && c < d.curves.size(); ++c) {
        const std::string of =
            d.curves[c].measurement_id.empty() ? d.curves[c].file : d.curves[c].measurement_id;
        if (m.s0_parameter[c] >= 0)
            all.push_back(constant("S0_" + of, fit_of(report).constants[m.s0_parameter[c]]));
        if (m.baseline_parameter[c] >= 0)
            all.push_back(
                constant("baseline_" + of, fit_of(report).constants[m.baseline_parameter[c]]));
    }
    if (m.dead_time_parameter >= 0)
        all.push_back(constant("t0", fit_of(report).constants[m.dead_time_parameter]));
    return all;
}

// The signal's factor, where the values were read as a signal: as given, or fitted (the fit
// moves it relative to the factor given).
void add_signal_factor(const Analysis& report, const ExperimentDescription& d,
                       std::vector<formats::FittedConstant>& all) {
    for (const CurveRecord& r : d.curves) {
        if (!r.signal) continue;
        formats::FittedConstant f;
        f.id = f.name = "signal_factor";
        f.value = r.signal->factor;
        const int phi = model_of(report).factor_parameter;
        if (phi >= 0) {
            const ConstantResult& c = fit_of(report).constants[phi];
            f.value *= c.value;
            if (c.estimate == Estimate::VALUE)
                f.standard_error = r.signal->factor * c.standard_error;
        }
        all.push_back(f);
        return;
    }
}

// A product observed: P = n (S0 - S), for each product species measured.
std::vector<formats::ObservationEquation> observations(const ExperimentDescription& d,
                                                       const std::string& substrate) {
    std::vector<formats::ObservationEquation> all;
    for (const CurveRecord& r : d.curves) {
        if (r.measured != formats::Measured::PRODUCT || r.product_species.empty()) continue;
        bool seen = false;
        for (const formats::ObservationEquation& o : all)
            seen = seen || o.species_id == r.product_species;
        if (seen) continue;
        std::ostringstream n;
        n << r.stoichiometry;
        all.push_back(
            {r.product_species, n.str() + " * (S0 - " + substrate + ")", {"S0", substrate}});
    }
    return all;
}

}  // namespace

bool enzymeml_document(const Analysis& report, const std::string& source,
                       const std::string& /*parameter_file*/, std::string& document,
                       std::string& error) {
    if (!report.experiment) {
        error = std::string("--enzymeml needs the experiment's description ") + EXPERIMENT_FILE +
                " beside the parameter file: a problem made by velkor-import";
        return false;
    }
    const ExperimentDescription& d = *report.experiment;
    std::string text;
    if (!read_text(source, text)) {
        error = "cannot read the EnzymeML document " + source;
        return false;
    }
    if (!same_source(text, d.source, source, error)) return false;
    if (!fit_of(report).made) {
        error = "the free fit was not made: nothing to write back";
        return false;
    }
    if (d.curves.size() != report.curves.size()) {
        error = std::string(EXPERIMENT_FILE) + " names " + std::to_string(d.curves.size()) +
                " curves, the parameter file " + std::to_string(report.curves.size());
        return false;
    }
    try {
        const json doc = formats::parse_enzymeml(text, source);
        formats::FitForDocument fit;
        fit.species_id = substrate_of(d);
        std::vector<std::pair<std::string, std::string>> words = {{"S", fit.species_id}};
        const std::string enzyme = enzyme_of(doc);
        if (model_of(report).options.kcat) {
            for (const LawConstant& c : report.law.constants)
                if (c.role == ConstantRole::MAXIMAL_RATE)
                    words.push_back({c.name, "kcat * " + (enzyme.empty() ? "E" : enzyme)});
            fit.enzyme_id = enzyme.empty() ? "E" : enzyme;
        }
        fit.equation = equation_for(report.law.equation, words);
        fit.constants = constants(report, d);
        add_signal_factor(report, d, fit.constants);
        fit.observations = observations(d, fit.species_id);
        fit.courses = courses(report, d);
        document =
            formats::write_enzymeml(doc, fit).dump(2, ' ', false, json::error_handler_t::replace) +
            "\n";
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
