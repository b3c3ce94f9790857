// EnzymeML documents' reactions and kinetic laws as mechanism files: what is written reads as a
// mechanism whose rates are, at a point, the document's laws worked out by hand; species start
// and are observed as the document has them; what cannot be converted is refused naming it.
#include "mechanism/enzymeml_mechanism.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/dataset.h"
#include "mechanism/mechanism_reader.h"
#include "mechanism/mechanism_solution.h"
#include "tests/formats/zip_builder.h"

namespace {

// The leading "\n" lets the first line match. Requiring "\n" after the line makes it match only as
// a whole line, so the text's last line matches only if the text ends with a newline.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// An EnzymeML v1 archive whose SBML holds `reactions` (and `rules`), the enzyme p0, the
// substrate s0 and the product s1, with s0 and s1 measured in one file.
std::string archive(const std::string& reactions, const std::string& rules = "") {
    const std::string sbml = R"(<?xml version="1.0" encoding="UTF-8"?>
<sbml xmlns="http://www.sbml.org/sbml/level3/version2/core" level="3" version="2">
 <model id="m" name="two steps">
  <listOfSpecies>
   <species sboTerm="SBO:0000252" id="p0" initialConcentration="0.05"/>
   <species sboTerm="SBO:0000247" id="s0"/>
   <species sboTerm="SBO:0000247" id="s1" initialConcentration="0"/>
   <species sboTerm="SBO:0000247" id="s2"/>
  </listOfSpecies>
  <listOfParameters><parameter id="K" value="40" name="Michaelis constant"/></listOfParameters>
  )" + rules + R"(
  <listOfReactions>
   <annotation><enzymeml:data xmlns:enzymeml="http://sbml.org/enzymeml/version2">
    <enzymeml:formats><enzymeml:format id="f0">
     <enzymeml:column type="time" index="0"/>
     <enzymeml:column species="s0" type="conc" index="1" isCalculated="False"/>
     <enzymeml:column species="s1" type="conc" index="2" isCalculated="False"/>
     <enzymeml:column species="s2" type="conc" index="3" isCalculated="True"/>
    </enzymeml:format></enzymeml:formats>
    <enzymeml:listOfMeasurements>
     <enzymeml:measurement id="m0" file="file0"><enzymeml:initConc reactant="s2" value="3"/>
     </enzymeml:measurement>
     <enzymeml:measurement id="m1" file="file0"><enzymeml:initConc reactant="s2" value="3"/>
     </enzymeml:measurement>
    </enzymeml:listOfMeasurements>
   </enzymeml:data></annotation>
   )" + reactions + R"(
  </listOfReactions>
 </model>
</sbml>
)";
    // The manifest names experiment.xml as the master file of the archive.
    return testing_support::zip_of(
        {{"manifest.xml",
          "<omexManifest><content location=\"./experiment.xml\" "
          "format=\"http://identifiers.org/sbml\" master=\"true\"/>"
          "</omexManifest>"},
         {"experiment.xml", sbml}});
}

// r0: s0 -> s1, kcat p0 s0 / (K + s0), kcat local; r1: s1 + s2 <=> 2 s0 by mass action in MathML
// with a local kcat of its own (renamed) and a power.
const char* const REACTIONS = R"(
   <reaction id="r0" reversible="false">
    <listOfReactants><speciesReference species="s0" stoichiometry="1"/></listOfReactants>
    <listOfProducts><speciesReference species="s1" stoichiometry="1"/></listOfProducts>
    <listOfModifiers><modifierSpeciesReference species="p0"/></listOfModifiers>
    <kineticLaw><math xmlns="http://www.w3.org/1998/Math/MathML">
     <apply><divide/>
      <apply><times/><ci> kcat </ci><ci>p0</ci><ci>s0</ci></apply>
      <apply><plus/><ci>K</ci><ci>s0</ci></apply></apply></math>
     <listOfLocalParameters><localParameter id="kcat" value="20"/></listOfLocalParameters>
    </kineticLaw>
   </reaction>
   <reaction id="r1" reversible="true">
    <listOfReactants><speciesReference species="s1"/><speciesReference species="s2"/>
    </listOfReactants>
    <listOfProducts><speciesReference species="s0" stoichiometry="2"/></listOfProducts>
    <kineticLaw><math xmlns="http://www.w3.org/1998/Math/MathML">
     <apply><minus/>
      <apply><times/><ci>kcat</ci><ci>s1</ci><ci>s2</ci></apply>
      <apply><times/><cn type="e-notation">5<sep/>-1</cn>
       <apply><power/><ci>s0</ci><cn type="integer">2</cn></apply></apply></apply></math>
     <listOfLocalParameters><localParameter id="kcat" value="0.25"/></listOfLocalParameters>
    </kineticLaw>
   </reaction>)";

TEST(EnzymeMLMechanism, AnArchivesKineticLawsBecomeRateExpressions) {
    // The name a.omex is the one that messages from an archive carry.
    const std::string text = enzymeml_mechanism(archive(REACTIONS), "a.omex");
    EXPECT_TRUE(has_line(text, "title two steps")) << text;
    EXPECT_TRUE(has_line(text, "initial s0 = S0   # the substrate")) << text;
    EXPECT_TRUE(has_line(text, "initial p0 = enzyme")) << text;
    EXPECT_TRUE(has_line(text, "initial s1 = 0")) << text;
    EXPECT_TRUE(has_line(text, "initial s2 = 3")) << text;  // every measurement's
    EXPECT_TRUE(has_line(text, "observe s0 = s0")) << text;
    EXPECT_TRUE(has_line(text, "observe s1 = s1")) << text;
    EXPECT_EQ(text.find("observe s2"), std::string::npos) << text;  // a model curve only
    // The written text must read back as a mechanism. The rates below are worked out from that
    // reading.
    const Mechanism m = read_mechanism(text, "converted");
    ASSERT_EQ(m.form, MechanismForm::RATE_EXPRESSIONS);
    // k follows the order of m.constants, so each value lines up with its own constant whatever
    // order the converter writes them in.
    std::vector<double> k;
    for (const MechanismConstant& c : m.constants)
        k.push_back(c.value);
    ASSERT_EQ(m.constants.size(), 3u);  // K, kcat of r0 and kcat of r1, renamed apart
    EXPECT_NE(m.constants[1].name, m.constants[2].name);
    std::vector<double> y(m.species.size());
    // Trace: r0 = 20 * 0.05 * 30 / (40 + 30) = 30 / 70 ≈ 0.43. In r1 the e-notation number reads
    // as 5e-1 = 0.5, so r1 = 0.25 * 4 * 2 - 0.5 * 900 = 2 - 450 = -448.
    const double p0 = 0.05, s0 = 30.0, s1 = 4.0, s2 = 2.0;
    y[m.species_index("p0")] = p0;
    y[m.species_index("s0")] = s0;
    y[m.species_index("s1")] = s1;
    y[m.species_index("s2")] = s2;
    const std::vector<double> f = mechanism_rates(m, k, y, 0.0);
    const double r0 = 20.0 * p0 * s0 / (40.0 + s0), r1 = 0.25 * s1 * s2 - 0.5 * s0 * s0;
    // s0 is used once by r0 and made twice by r1.
    EXPECT_NEAR(f[m.species_index("s0")], -r0 + 2.0 * r1, 1e-13);
    EXPECT_NEAR(f[m.species_index("s1")], r0 - r1, 1e-13);
    EXPECT_NEAR(f[m.species_index("s2")], -r1, 1e-13);
    // p0 is only a modifier, so it never changes.
    EXPECT_NEAR(f[m.species_index("p0")], 0.0, 1e-13);
}

TEST(EnzymeMLMechanism, ReactionsWithoutLawsAreMassActionCatalysedByTheirModifiers) {
    // VELKOR_SOURCE_DIR must be defined by the build, because the example file is read from the
    // source tree.
    std::ifstream in(std::string(VELKOR_SOURCE_DIR) +
                     "/examples/enzymeml/enzymeml-v2-example.json");
    const std::string json{std::istreambuf_iterator<char>(in), {}};
    const std::string text = enzymeml_mechanism(json, "v2.json");
    // A reaction without a law becomes mass action, and its modifier e1 stands on both sides, so
    // it is not used up.
    EXPECT_TRUE(has_line(text, "e1 + s1 -> e1 + p1 : k_r1")) << text;
    EXPECT_TRUE(has_line(text, "initial s1 = S0   # the substrate")) << text;
    EXPECT_TRUE(has_line(text, "initial e1 = enzyme")) << text;
    EXPECT_TRUE(has_line(text, "observe p1 = p1")) << text;
    EXPECT_EQ(read_mechanism(text, "converted").form, MechanismForm::MASS_ACTION);
}

TEST(EnzymeMLMechanism, AVersionTwoDocumentsEquationsAndParameters) {
    // Laws and equations name parameters by their symbol (k_cat, K_M), not by their id. K_M has
    // fit false, and its value comes from initial_value.
    const std::string json = R"j({"name": "ode", "small_molecules": [{"id": "s1"}, {"id": "p1"}],
      "proteins": [{"id": "e1"}],
      "reactions": [{"id": "r1", "reversible": false,
        "kinetic_law": {"equation": "k_cat * e1 * s1**2 / (K_M**2 + s1**2)"},
        "reactants": [{"species_id": "s1", "stoichiometry": 1}],
        "products": [{"species_id": "p1", "stoichiometry": 1}]}],
      "equations": [{"species_id": "p1", "equation": "-(-r1)", "equation_type": "ode"}],
      "parameters": [{"id": "kcat", "symbol": "k_cat", "value": 3.0},
                     {"id": "km", "symbol": "K_M", "initial_value": 25.0, "fit": false},
                     {"id": "x", "symbol": "unused", "value": 1}],
      "measurements": [{"id": "m0", "species_data": [
        {"species_id": "s1", "prepared": 10, "data": [10, 9], "time": [0, 1]},
        {"species_id": "e1", "prepared": 0.1}]}]})j";
    const std::string text = enzymeml_mechanism(json, "d.json");
    // "held" marks K_M as a constant that is not fitted.
    EXPECT_TRUE(has_line(text, "constant K_M = 25 held")) << text;
    EXPECT_TRUE(has_line(text, "# parameter unused: used by no kinetic law, not written")) << text;
    EXPECT_TRUE(has_line(text, "dp1/dt = -(-r1)")) << text;
    const Mechanism m = read_mechanism(text, "converted");
    std::vector<double> y(m.species.size());
    y[m.species_index("s1")] = 5.0;
    y[m.species_index("e1")] = 0.1;
    // The constants are k_cat = 3 and K_M = 25. With s1 = 5, s1**2 = 25 and K_M**2 = 625, so r1 =
    // 7.5 / 650 ≈ 0.0115.
    const std::vector<double> f = mechanism_rates(m, {3.0, 25.0}, y, 0.0);
    const double r1 = 3.0 * 0.1 * 25.0 / (625.0 + 25.0);
    EXPECT_NEAR(f[m.species_index("s1")], -r1, 1e-15);
    // p1's equation -(-r1) gives +r1, the same as the reaction's product term.
    EXPECT_NEAR(f[m.species_index("p1")], r1, 1e-15);
}

TEST(EnzymeMLMechanism, WhatCannotBeConvertedIsRefusedNamingIt) {
    // Seventy nested <minus> elements go past the depth limit of 64 named in the expected message.
    std::string deep = "<ci>s0</ci>";
    for (int i = 0; i < 70; ++i)
        deep = "<apply><minus/>" + deep + "</apply>";
    const std::string law_open = R"(<reaction id="r0"><listOfReactants>
        <speciesReference species="s0"/></listOfReactants><kineticLaw>
        <math xmlns="http://www.w3.org/1998/Math/MathML">)";
    const std::string law_close = "</math></kineticLaw></reaction>";
    struct Case {
        std::string bytes, message;
    };
    // Each message only needs to appear within the error's text. Some cases give just the
    // distinctive part of the message.
    const std::vector<Case> cases = {
        {archive(law_open + "<piecewise><piece><cn>1</cn></piece></piecewise>" + law_close),
         "a.omex: experiment.xml: reaction 'r0': kineticLaw: MathML <piecewise> is not converted"},
        {archive(law_open + deep + law_close), "MathML nested deeper than 64"},
        {archive(law_open + "<apply><times/><ci>k9</ci><ci>s0</ci></apply>" + law_close),
         "a.omex: its reactions make no mechanism that can be fitted: a.omex (as a mechanism):"},
        {archive(law_open + "<apply><divide/><ci>s0</ci></apply>" + law_close),
         "<divide> takes two arguments"},
        {archive(R"(<reaction id="r0"><listOfReactants><speciesReference species="s0"
             stoichiometry="1.5"/></listOfReactants></reaction>)"),
         "reaction r0: stoichiometry 1.5 cannot be written by mass action"},
        {R"j({"reactions": [{"id": "r-1", "reactants": [{"species_id": "s"}]}]})j",
         "d.json: reaction 'r-1': an id a mechanism file cannot hold as a name"},
        {R"j({"reactions": 3})j", "d.json: document.reactions: expected a list"},
        {R"j({"name": "nothing"})j", "d.json: no reaction and no equation"},
        {"PK not a zip", "a.omex"},
    };
    for (const Case& c : cases) {
        // An archive starts with the bytes "PK", so such input is named a.omex and everything else
        // d.json. The last case starts with PK but is not a real archive, and its message only has
        // to name a.omex.
        const bool zip = c.bytes.size() > 1 && c.bytes[0] == 'P' && c.bytes[1] == 'K';
        SCOPED_TRACE(c.message);
        try {
            enzymeml_mechanism(c.bytes, zip ? "a.omex" : "d.json");
            // The test fails if the conversion returns without throwing.
            ADD_FAILURE() << "converted without complaint";
        } catch (const formats::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Every refusal must fit on one line, so no error message may contain a newline.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        }
    }
}

}  // namespace
