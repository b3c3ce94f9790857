// The experiment's description: what the import writes reads back the same, and a fault names
// its field; and the model the companions make of it: a product's values as the product, kcat
// where every curve has its enzyme, groups by a label, point 0 compared where it is a sample.
#include <gtest/gtest.h>

#include <string>

#include "experiment/curves_model.h"
#include "experiment/experiment_description.h"

namespace {

ExperimentDescription two_curves() {
    ExperimentDescription d;
    d.source = {"plate.csv", "table", "wide table", "", 1234, crc32_hex("plate")};
    d.concentration = *formats::concentration_unit("uM");
    d.time = *formats::time_unit("min");
    d.enzyme = d.concentration;
    for (int k = 0; k < 2; ++k) {
        CurveRecord c;
        c.file = k == 0 ? "A1.txt" : "A2.txt";
        c.name = c.file;
        c.well = c.column = k == 0 ? "A1" : "A2";
        c.time_shift = 0.25 * k;
        c.source_concentration = d.concentration;
        c.source_time = d.time;
        c.s0 = 10.0 * (k + 1);
        c.s0_from = "layout";
        c.first_sample = 9.5 * (k + 1);
        c.enzyme = 0.01 * (k + 1);
        c.point_0_added = k == 1;
        c.groups = {{"variant", k == 0 ? "wt" : "mut"}};
        c.points = 3;
        if (k == 1) {
            c.measured = formats::Measured::PRODUCT;
            c.stoichiometry = 2.0;
            c.product_species = "p1";
            c.signal = SignalRecord{0.0136, 0.05};
        }
        d.curves.push_back(c);
    }
    d.estimate = {"a test", 40.0, 1.2, 0.5, std::nullopt};
    return d;
}

std::string fault_of(const std::string& text) {
    try {
        read_experiment(text, "experiment.json");
    } catch (const formats::InputError& e) {
        return e.what();
    }
    return "(read)";
}

TEST(ExperimentDescription, ReadsBackWhatItWritesAndNamesTheFieldOfAFault) {
    const ExperimentDescription d = two_curves();
    const std::string text = experiment_text(d);
    const ExperimentDescription back = read_experiment(text, "experiment.json");
    EXPECT_EQ(experiment_text(back), text);
    ASSERT_EQ(back.curves.size(), 2u);
    EXPECT_EQ(back.curves[1].measured, formats::Measured::PRODUCT);
    EXPECT_EQ(back.curves[1].signal->factor, 0.0136);
    EXPECT_EQ(back.curve("A2.txt")->group("variant"), "mut");
    EXPECT_EQ(back.curves[1].well, "A2");
    EXPECT_EQ(back.curves[1].time_shift, 0.25);
    EXPECT_EQ(back.source.format, "wide table");
    EXPECT_EQ(back.label_columns(), std::vector<std::string>{"variant"});
    // The checksum: CRC-32's standard check value, crc32("123456789") = cbf43926.
    EXPECT_EQ(crc32_hex("123456789"), "cbf43926");

    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    EXPECT_EQ(fault_of(with("\"nominal\": 20.0", "\"nominal\": -20.0")),
              "experiment.json: curves[1].s0.nominal: expected a concentration above 0");
    EXPECT_EQ(fault_of(with("\"version\": 1", "\"version\": 2")),
              "experiment.json: version: expected version 1 (written by another velkor-import: "
              "import the source again)");
    EXPECT_EQ(fault_of(with("\"what\": \"product\"", "\"what\": \"enzyme\"")),
              "experiment.json: curves[1].measured.what: expected substrate or product");
    EXPECT_EQ(fault_of(with("\"time_shift\": 0.0,", "")),
              "experiment.json: curves[0].time_shift: expected a value (it is missing)");
    EXPECT_EQ(fault_of(with("\"variant\": \"mut\"", "\"variant\": 2")),
              "experiment.json: curves[1].groups.variant: expected a string");
    const std::size_t groups = text.find("\"groups\": {");
    EXPECT_EQ(fault_of(with(text.substr(groups, text.find('}', groups) + 1 - groups),
                            "\"groups\": [\"wt\"]")),
              "experiment.json: curves[0].groups: expected an object of label columns and values");
    const std::size_t bytes = text.find("\"bytes\": ");
    for (const char* not_whole : {"-1", "1.5", "\"12\""})
        EXPECT_EQ(fault_of(with(text.substr(bytes, text.find(',', bytes) - bytes),
                                std::string("\"bytes\": ") + not_whole)),
                  "experiment.json: source.bytes: expected a whole number")
            << not_whole;
    EXPECT_EQ(fault_of("[1, 2]"), "experiment.json: (the document): expected a JSON object");
    EXPECT_NE(fault_of("{\"format\": "), "(read)");
}

TEST(ExperimentModel, TakesWhatWasMeasuredTheEnzymeAndTheGroups) {
    const ExperimentDescription d = two_curves();
    std::vector<MeasuredCurve> curves(2);
    for (int k = 0; k < 2; ++k) {
        curves[k].file = d.curves[k].file;
        curves[k].s0 = d.curves[k].s0;
        curves[k].time = {0.0, 1.0, 2.0};
        curves[k].value = {d.curves[k].s0 * 0.95, 8.0 * (k + 1), 6.0 * (k + 1)};
        curves[k].compared = {false, true, true};
    }
    ExperimentChoices choices;
    choices.by = "variant";
    choices.observation.fit_s0 = true;
    const Model m = experiment_model(*law_with_id("michaelis_menten_law"), curves, &d, choices);
    EXPECT_TRUE(m.options.kcat);
    EXPECT_EQ(m.groups, (std::vector<std::string>{"wt", "mut"}));
    EXPECT_EQ(m.curves[1].group, 1);
    EXPECT_EQ(m.curves[1].enzyme, 0.02);
    // A1's point 0 is a sample, compared where S0 is fitted; A2's was added by the import.
    EXPECT_EQ(m.curves[0].point, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.curves[1].point, (std::vector<int>{1, 2}));
    // A2 is the product: n (S0 - value) = 2 (20 - 16) and 2 (20 - 12).
    EXPECT_EQ(m.curves[1].observed, Observed::PRODUCT);
    EXPECT_EQ(m.curves[1].y, (std::vector<double>{8.0, 16.0}));

    // [E] given in nM with the curves in uM is taken in uM, so that kcat is per time: 10 nM
    // and 20 nM are 0.01 and 0.02 uM. A blank well of [E] 0 is read and takes part.
    ExperimentDescription in_nm = d;
    in_nm.enzyme = *formats::concentration_unit("nM");
    in_nm.curves[0].enzyme = 10.0;
    in_nm.curves[1].enzyme = 0.0;
    const ExperimentDescription blank = read_experiment(experiment_text(in_nm), "experiment.json");
    const Model scaled =
        experiment_model(*law_with_id("michaelis_menten_law"), curves, &blank, choices);
    EXPECT_TRUE(scaled.options.kcat);
    EXPECT_NEAR(scaled.curves[0].enzyme, 0.01, 1e-15);
    EXPECT_EQ(scaled.curves[1].enzyme, 0.0);

    choices.by = "plate";
    EXPECT_THROW(experiment_model(*law_with_id("michaelis_menten_law"), curves, &d, choices),
                 formats::InputError);
    curves[0].file = "B1.txt";
    choices.by.clear();
    EXPECT_THROW(experiment_model(*law_with_id("michaelis_menten_law"), curves, &d, choices),
                 formats::InputError);
}

}  // namespace
