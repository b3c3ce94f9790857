// EnzymeML: units from base units, the reader's choices and refusals, and the writer's round
// trip (import, write the fit back, import again: the same problem).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "experiment/experiment_description.h"
#include "formats/enzymeml_document.h"
#include "formats/enzymeml_reader.h"
#include "formats/enzymeml_species.h"
#include "formats/enzymeml_units.h"
#include "formats/enzymeml_writer.h"
#include "formats/unit_names.h"
#include "import/import_run.h"

namespace {

using nlohmann::json;

const std::string EXAMPLE = VELKOR_SOURCE_DIR "/examples/enzymeml/enzymeml-v2-example.json";

std::string read_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    char buffer[65536];
    for (std::size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    if (f) std::fclose(f);
    return text;
}

json base(const char* kind, double exponent, double multiplier, double scale) {
    return {{"kind", kind}, {"exponent", exponent}, {"multiplier", multiplier}, {"scale", scale}};
}

std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const formats::InputError& e) {
        return e.what();
    }
    return "(no error)";
}

// One measurement of substrate "s" in mmol/l over seconds.
json small_document(const json& data, const json& time) {
    json unit = {{"name", "mmol / l"},
                 {"base_units", {base("mole", 1, 1, -3), base("litre", -1, 1, 0)}}};
    return {{"@context", "https://example.org"},
            {"unknown_key", {1, 2}},
            {"measurements",
             {{{"id", "m0"},
               {"name", "run"},
               {"@type", {"enzml:Measurement"}},
               {"group_id", nullptr},
               {"species_data",
                {{{"species_id", "s"},
                  {"prepared", nullptr},
                  {"data", data},
                  {"time", time},
                  {"data_unit", unit},
                  {"time_unit", {{"base_units", {base("second", 1, 1, 0)}}}}}}}}}}};
}

}  // namespace

TEST(EnzymeMLUnits, NameAndBaseUnitsMustAgreeUnlessToldWhichToTake) {
    // Named "mmol / l", but the base units say micromole per litre: refused, both readings and
    // the factor given; --units-from takes one of them.
    const json micro = {{"name", "mmol / l"},
                        {"base_units", {base("mole", 1, 1, -6), base("litre", -1, 1, 0)}}};
    EXPECT_EQ(message_of([&] { formats::enzymeml_concentration_unit(micro, "d"); }),
              "d: unit 'mmol / l': its name says 1 mM, its base units 0.001 mM: a factor of 1000 "
              "between them; give --units-from names or --units-from base");
    std::vector<std::string> notes;
    const formats::Unit u =
        formats::enzymeml_concentration_unit(micro, "d", {formats::UnitsFrom::base, &notes});
    EXPECT_EQ(u.name, "uM");
    EXPECT_DOUBLE_EQ(u.factor, 1e-6);
    EXPECT_EQ(
        formats::enzymeml_concentration_unit(micro, "d", {formats::UnitsFrom::names, &notes}).name,
        "mM");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], "unit 'mmol / l': 1 mM from its name (--units-from), not 0.001 mM");
    // The writers' slip: scale 1 on an unprefixed litre and second. 10^-3 mol / 10 L is 0.1 mM;
    // 60 x 10 s is 600 s.
    const json slip = {{"name", "mmole / l"},
                       {"base_units", {base("mole", 1, 1, -3), base("litre", -1, 1, 1)}}};
    EXPECT_EQ(message_of([&] { formats::enzymeml_concentration_unit(slip, "d"); }),
              "d: unit 'mmole / l': its name says 1 mM, its base units 0.1 mM (scale 1 on litre): "
              "a factor of 10 between them; give --units-from names or --units-from base");
    const json minutes = {{"name", "min"}, {"base_units", {base("second", 1, 60, 1)}}};
    EXPECT_EQ(message_of([&] { formats::enzymeml_time_unit(minutes, "t"); }),
              "t: unit 'min': its name says 60 s, its base units 600 s (scale 1 on second): a "
              "factor of 10 between them; give --units-from names or --units-from base");
    EXPECT_EQ(
        formats::enzymeml_time_unit(minutes, "t", {formats::UnitsFrom::names, nullptr}).factor,
        60.0);
    // Names of the writers' grammar: "umole / l min" is umol / (L min); free text is no witness.
    const auto rate = formats::unit_from_name("umole / l min");
    ASSERT_TRUE(rate);
    EXPECT_DOUBLE_EQ(rate->factor, 1e-6 / 60);
    EXPECT_EQ(rate->exponents,
              (std::map<std::string, double>{{"litre", -1}, {"mole", 1}, {"second", -1}}));
    EXPECT_FALSE(formats::unit_from_name("micromolar (per well)"));
    const json free_text = {{"name", "substrate units"},
                            {"base_units", {base("mole", 1, 1, -6), base("litre", -1, 1, 0)}}};
    EXPECT_EQ(formats::enzymeml_concentration_unit(free_text, "d").name, "uM");
    // mol/m^3 is mM; 2.5 umol per litre is no named unit but converts: 4 of it = 10 uM.
    const json per_m3 = {{"base_units", {base("mole", 1, 1, 0), base("metre", -3, 1, 0)}}};
    EXPECT_EQ(formats::enzymeml_concentration_unit(per_m3, "d").name, "mM");
    const json odd = {{"base_units", {base("mole", 1, 2.5, -6), base("litre", -1, 1, 0)}}};
    const formats::Unit o = formats::enzymeml_concentration_unit(odd, "d");
    EXPECT_DOUBLE_EQ(formats::convert(4.0, o, *formats::concentration_unit("uM")), 10.0);
    // Minutes and hours are seconds with a multiplier.
    EXPECT_EQ(formats::enzymeml_time_unit({{"base_units", {base("second", 1, 60, 0)}}}, "t").name,
              "min");
    EXPECT_DOUBLE_EQ(
        formats::enzymeml_time_unit({{"base_units", {base("second", 1, 36, 2)}}}, "t").factor,
        3600.0);
    const json grams = {{"name", "g / l"},
                        {"base_units", {base("gram", 1, 1, 0), base("litre", -1, 1, 0)}}};
    EXPECT_EQ(
        message_of([&] { formats::enzymeml_concentration_unit(grams, "doc.json: x.data_unit"); }),
        "doc.json: x.data_unit: base units ('g / l') are not a concentration: expected "
        "mole^1 litre^-1");
}

TEST(EnzymeMLReader, ExampleNeedsTheSpeciesAndKeepsPreparedAndFirstTimes) {
    const std::string text = read_file(EXAMPLE);
    EXPECT_EQ(message_of([&] { formats::read_enzymeml(text, "ex.json", ""); }),
              "ex.json: several species have time courses (p1, s1): name the substrate with "
              "--species");
    const formats::Dataset set = formats::read_enzymeml(text, "ex.json", "s1");
    ASSERT_EQ(set.curves.size(), 5u);
    const formats::SourceCurve& m3 = set.curves[3];
    EXPECT_EQ(m3.measurement_id, "m3");
    EXPECT_EQ(*m3.nominal_s0, 80.0);
    EXPECT_EQ(m3.points.front().time, 0.5);
    EXPECT_EQ(m3.points.front().value, 79.566);
    EXPECT_EQ(m3.conc.name, "uM");
    EXPECT_EQ(m3.time.factor, 60.0);
    // The enzyme has no data and is no candidate; a species without courses is refused.
    EXPECT_EQ(message_of([&] { formats::read_enzymeml(text, "ex.json", "e1"); }),
              "ex.json: species 'e1' has no time course; species with time courses: p1, s1");
}

TEST(EnzymeMLReader, IgnoresJsonLdUnknownKeysAndNullsButNotBadValues) {
    const json doc = small_document({5.0, nullptr, 4.0}, {0.0, 1.0, 2.0});
    const formats::Dataset set = formats::read_enzymeml(doc.dump(), "d.json", "");
    ASSERT_EQ(set.curves.size(), 1u);
    EXPECT_FALSE(set.curves[0].nominal_s0);
    ASSERT_EQ(set.curves[0].points.size(), 2u);
    ASSERT_EQ(set.curves[0].left_out.size(), 1u);
    EXPECT_EQ(set.curves[0].left_out[0].where, "sample 1");
    EXPECT_EQ(set.curves[0].left_out[0].reason, "no value (null)");

    EXPECT_EQ(message_of([] {
                  formats::read_enzymeml(small_document({5.0, 4.0}, {0.0, 1.0, 2.0}).dump(),
                                         "d.json", "");
              }),
              "d.json: measurements[0].species_data[0]: 3 times but 2 data values: expected as "
              "many of each");
    EXPECT_EQ(
        message_of([] {
            formats::read_enzymeml(small_document({5.0, "4"}, {0.0, 1.0}).dump(), "d.json", "");
        }),
        "d.json: measurements[0].species_data[0].data[1]: expected a number");
    EXPECT_EQ(message_of([] {
                  formats::read_enzymeml("{\n\"a\": [1,\n2,,]}", "d.json", "");
              }).substr(0, 28),
              "d.json:3: not valid JSON (\x5bj");
    EXPECT_NE(message_of([] {
                  formats::parse_enzymeml(std::string(100, '[') + std::string(100, ']'), "d");
              }).find("nested deeper than 64 levels"),
              std::string::npos);
    // At the limit and one past it.
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_NO_THROW(formats::parse_enzymeml(nested(formats::MAX_JSON_DEPTH), "d"));
    EXPECT_NE(message_of([&] {
                  formats::parse_enzymeml(nested(formats::MAX_JSON_DEPTH + 1), "d");
              }).find("nested deeper than 64 levels"),
              std::string::npos);
}

namespace {

// The fit written back: each curve's written times and a made-up course, taken back to the
// document's units with experiment.json's factors and shift.
formats::FitForDocument fit_of(const velkor_import::ImportResult& r) {
    const json record = json::parse(r.files.back().second);
    formats::FitForDocument fit{"s1", "-v_max * s1 / (K_M + s1)", {}, {}, {}};
    formats::FittedConstant km;
    km.id = "K_M";
    km.name = "Michaelis constant";
    km.value = 40.0;
    km.standard_error = 0.5;
    km.lower_bound = 39.0;
    km.upper_bound = 41.0;
    fit.constants.push_back(km);
    for (std::size_t i = 0; i < r.problem.curves.size(); ++i) {
        const json& c = record["curves"][i];
        const double time_ratio =
            record["time"]["seconds"].get<double>() / c["source_time"]["seconds"].get<double>();
        formats::SimulatedCourse course{c["measurement_id"], {}, {}, {}};
        for (const velkor_import::Point& p : r.problem.curves[i].points) {
            course.time.push_back(p.time * time_ratio + c["time_shift"].get<double>());
            course.data.push_back(r.problem.curves[i].s0 * std::exp(-p.time / 30));
        }
        fit.courses.push_back(course);
    }
    return fit;
}

}  // namespace

TEST(EnzymeMLWriter, WrittenBackDocumentImportsToTheSameProblem) {
    const std::string text = read_file(EXAMPLE);
    for (const auto from : {velkor_import::S0From::nominal, velkor_import::S0From::first}) {
        velkor_import::ImportOptions options;
        options.source = "ex.json";
        options.species = "s1";
        options.build.s0_from = from;
        const velkor_import::ImportResult first = velkor_import::run_import(text, options);
        const json source = formats::parse_enzymeml(text, "ex.json");
        const json once = formats::write_enzymeml(source, fit_of(first));
        const json twice =
            formats::write_enzymeml(once, fit_of(first));  // replaces, never piles up
        EXPECT_EQ(once, twice);

        ASSERT_EQ(once["equations"].size(), 1u);
        EXPECT_EQ(once["equations"][0]["equation_type"], "ode");
        EXPECT_EQ(once["equations"][0]["species_id"], "s1");
        EXPECT_EQ(once["parameters"][0]["stderr"], 0.5);
        EXPECT_EQ(once["description"], source["description"]);  // the rest is kept
        // m3's first sample is at 0.5 min. With S0 prepared, point 0 is the added time 0; with
        // S0 from the first sample, the shift takes the written 0 back to 0.5.
        const json& m3 = once["measurements"][3]["species_data"];
        ASSERT_EQ(m3.size(), 4u);
        EXPECT_EQ(m3[3]["is_simulated"], true);
        EXPECT_EQ(m3[3]["time"][0], from == velkor_import::S0From::nominal ? 0.0 : 0.5);
        EXPECT_EQ(m3[3]["time"].back(), 30.5);
        EXPECT_EQ(m3[3]["data_unit"], m3[0]["data_unit"]);

        // The same files, but for the source's size and checksum in the description: the
        // written document is another one.
        // The document's mechanism is left aside: the written law names constants this test's
        // fit leaves out.
        const velkor_import::ImportResult again = velkor_import::run_import(twice.dump(1), options);
        const auto without_mechanism = [](velkor_import::Files files) {
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [](const auto& f) {
                                           return f.first == velkor_import::DOCUMENT_MECHANISM;
                                       }),
                        files.end());
            return files;
        };
        const velkor_import::Files a_files = without_mechanism(again.files),
                                   b_files = without_mechanism(first.files);
        ASSERT_EQ(a_files.size(), b_files.size());
        for (std::size_t f = 0; f < b_files.size(); ++f) {
            if (b_files[f].first != EXPERIMENT_FILE) {
                EXPECT_EQ(a_files[f], b_files[f]);
                continue;
            }
            ExperimentDescription a = read_experiment(a_files[f].second, "again"),
                                  b = read_experiment(b_files[f].second, "first");
            EXPECT_NE(a.source.crc32, b.source.crc32);
            a.source = b.source;
            EXPECT_EQ(experiment_text(a), experiment_text(b));
        }
    }
}

// Substrate or product by the overall reactions: the published cephalexin mechanism binds its
// substrates in reversible steps written as the complexes' dissociation (E.PGME <-> E + PGME),
// forms the acyl-enzyme EA, and releases PG (hydrolysis) and CEX (synthesis with 7-ADCA); PG
// also binds E in a dead-end step. Chemistry says: PGME and 7-ADCA are consumed, PG and CEX
// formed from PGME, one per PGME along the direct routes.
TEST(EnzymeMLSpecies, RolesFollowTheOverallReactionsThroughEnzymeForms) {
    using formats::ReactionRoles;
    const auto step = [](const char* id, std::vector<const char*> in, std::vector<const char*> out,
                         bool reversible) {
        ReactionRoles r;
        r.id = id;
        for (const char* s : in)
            r.reactants.push_back({s, 1.0});
        for (const char* s : out)
            r.products.push_back({s, 1.0});
        r.reversible = reversible;
        return r;
    };
    const std::vector<ReactionRoles> mechanism = {
        step("r0", {"c1"}, {"E", "ADCA"}, true),  step("r1", {"c0"}, {"E", "PGME"}, true),
        step("r2", {"c0"}, {"EA"}, false),        step("r3", {"c3"}, {"c0", "PGME"}, true),
        step("r4", {"c5"}, {"EA", "PGME"}, true), step("r5", {"c5"}, {"E", "PG"}, false),
        step("r6", {"EA"}, {"E", "PG"}, false),   step("r7", {"c2"}, {"E", "PG"}, true),
        step("r8", {"c4"}, {"EA", "ADCA"}, true), step("r9", {"c4"}, {"E", "PG", "ADCA"}, false),
        step("r10", {"c4"}, {"c6"}, true),        step("r11", {"c6"}, {"E", "CEX"}, true),
        step("r12", {"E"}, {"ED"}, false)};
    formats::SpeciesFacts facts;
    facts.enzyme_forms = {"E", "EA", "ED", "c0", "c1", "c2", "c3", "c4", "c5", "c6"};
    facts.order = {"E", "EA", "PGME", "ADCA", "CEX", "PG"};
    facts.put_in = {"PGME", "ADCA", "PG"};  // PG as an impurity of the substrate
    const std::set<std::string> courses = {"PGME", "ADCA", "CEX", "PG"};
    struct Expected {
        const char* species;
        bool product;
        const char* substrate;
        double n;
    };
    for (const Expected& e : {Expected{"PGME", false, "", 1}, Expected{"ADCA", false, "", 1},
                              Expected{"CEX", true, "PGME", 1}, Expected{"PG", true, "PGME", 1}}) {
        SCOPED_TRACE(e.species);
        const formats::SpeciesChoice c =
            formats::choose_species(courses, mechanism, e.species, "x.omex", facts);
        EXPECT_EQ(c.product, e.product);
        EXPECT_EQ(c.substrate, e.substrate);
        EXPECT_EQ(c.stoichiometry, e.n);
    }
    // A one-step reaction, S -> 2 P, as before: P a product of S with 2 per S; a reversible
    // step without an enzyme form counts as written.
    ReactionRoles one = step("r", {"S"}, {"P"}, true);
    one.products[0].second = 2;
    const formats::SpeciesChoice p = formats::choose_species({"S", "P"}, {one}, "P", "x", {});
    EXPECT_TRUE(p.product);
    EXPECT_EQ(p.substrate, "S");
    EXPECT_EQ(p.stoichiometry, 2.0);
    EXPECT_FALSE(formats::choose_species({"S", "P"}, {one}, "S", "x", {}).product);
}
