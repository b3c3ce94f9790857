// The experiment's description: what the import writes reads back the same, and a fault names
// its field; and the model the companions make of it: a product's values as the product, kcat
// where every curve has its enzyme, groups by a label, point 0 compared where it is a sample.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "experiment/curves_model.h"
#include "experiment/experiment_description.h"

namespace {

// Builds two curves that differ in every field the tests read back: A2 is the measured product
// with stoichiometry 2, time shift 0.25, S0 20, enzyme 0.02 and group "mut", and its point 0 was
// added by the import; A1 is the substrate with none of these.
ExperimentDescription two_curves() {
    ExperimentDescription d;
    d.source = {"plate.csv", "table", "wide table", "", 1234, crc32_hex("plate"), "", ""};
    d.concentration = *formats::concentration_unit("uM");
    d.time = *formats::time_unit("min");
    // The enzyme's unit is the curves' own unit, so experiment_model takes 0.01 and 0.02 as they
    // stand; the later test switches it to nM to see them scaled.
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
        // Only A2's point 0 is marked as added, which is why experiment_model later leaves it out
        // of A2's compared points while A1 keeps its own.
        c.point_0_added = k == 1;
        c.groups = {{"variant", k == 0 ? "wt" : "mut"}};
        c.points = 3;
        if (k == 1) {
            c.measured = formats::Measured::PRODUCT;
            c.stoichiometry = 2.0;
            c.product_species = "p1";
            // The signal's first two numbers are the factor and the offset: the later test reads
            // signal(10.0) as 0.05 + 0.0136 * 10.0.
            c.signal = SignalRecord{0.0136, 0.05, 0.0, std::nullopt};
        }
        d.curves.push_back(c);
    }
    d.estimate = {"a test", 40.0, 1.2, 0.5, std::nullopt};
    return d;
}

// Returns the InputError's message, or "(read)" when the text reads without one, so a test can
// tell a wrong acceptance from a wrong message; any other exception escapes and fails the test.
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
    // Writing what was read must give the same text again, so every written field survives the
    // round trip; the expectations below check a few of them in their own types.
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

    // Edits only the first occurrence of `from`, so each pattern below must pick out one field as
    // experiment_text writes it: "nominal": 20.0 is A2's S0, since A1's is 10.0.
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
    // Only A1 has a shift of 0.0 (A2's is 0.25); the comma goes too, so the JSON stays well formed
    // and the fault is the missing field, not a parse error.
    EXPECT_EQ(fault_of(with("\"time_shift\": 0.0,", "")),
              "experiment.json: curves[0].time_shift: expected a value (it is missing)");
    EXPECT_EQ(fault_of(with("\"variant\": \"mut\"", "\"variant\": 2")),
              "experiment.json: curves[1].groups.variant: expected a string");
    // From "groups": { to the first closing brace after it is A1's whole object {"variant": "wt"},
    // replaced by an array.
    const std::size_t groups = text.find("\"groups\": {");
    EXPECT_EQ(fault_of(with(text.substr(groups, text.find('}', groups) + 1 - groups),
                            "\"groups\": [\"wt\"]")),
              "experiment.json: curves[0].groups: expected an object of label columns and values");
    // The span runs up to the next comma, i.e. the value 1234, which each case replaces by a
    // negative, a fractional or a quoted number.
    const std::size_t bytes = text.find("\"bytes\": ");
    for (const char* not_whole : {"-1", "1.5", "\"12\""})
        EXPECT_EQ(fault_of(with(text.substr(bytes, text.find(',', bytes) - bytes),
                                std::string("\"bytes\": ") + not_whole)),
                  "experiment.json: source.bytes: expected a whole number")
            << not_whole;
    EXPECT_EQ(fault_of("[1, 2]"), "experiment.json: (the document): expected a JSON object");
    // Cut-off JSON: the message is not pinned, only that reading fails with an InputError.
    EXPECT_NE(fault_of("{\"format\": "), "(read)");
}

// The import's later parts: several sources, a calibration, a blank, a selection, the
// triage. They read back as written; a description without them (an older import's) reads as
// before; an index into a list that is not there names its field.
TEST(ExperimentDescription, LaterPartsReadBackAndOlderDescriptionsStillRead) {
    ExperimentDescription d = two_curves();
    // What an import before these parts wrote: no measured_blank either.
    nlohmann::ordered_json older_json = nlohmann::ordered_json::parse(experiment_text(d));
    for (auto& curve : older_json["curves"])
        curve.erase("measured_blank");
    const std::string older = older_json.dump(2);
    SourceRecord second = d.source;
    second.file = "p2.csv";
    second.plate = "p2";
    d.source.plate = "p1";
    // d.source (plate p1) is index 0 and `second` index 1, which a2.source and the calibration's
    // sources refer to.
    d.sources = {d.source, second};
    CalibrationRecord c;
    c.form = "quadratic";
    c.sources = {0, 1};
    c.a = 0.04, c.b = 0.018, c.q = -3e-5;
    c.covariance = {{1e-5, -6e-7, 5e-9}, {-6e-7, 4e-8, -4e-10}, {5e-9, -4e-10, 4e-12}};
    c.residual_sd = 0.007;
    c.n = 12, c.dof = 9;
    c.aicc_linear = -81.7;
    c.unit = d.concentration;
    c.high = 100.0, c.signal_low = 0.02, c.signal_high = 1.57;
    c.standards = {{"C1", "C1", 0.0, 0.0395, 0.003, {0.046, 0.0396}}};
    d.calibrations = {c};
    d.blanks = {{"B1", "p1", 0, "signal", 0.05, 0.002, 0.0004, 21, {0.049, 0.051}, "lines 2–22"}};
    d.selection = SelectionRecord{"0,5min", 0.0, 5.0, std::nullopt, 1.2, "A1:3", 1};
    d.design = DesignRecord{{{"informative", 1}, {"no_activity", 1}}, {"read longer"}};
    CurveRecord& a2 = d.curves[1];
    // With q = -3e-5 on the curve itself, signal(10.0) = 0.05 + 0.136 - 0.003 = 0.183.
    a2.signal->quadratic = c.q;
    // Index 0 into d.calibrations, which holds one entry; the fault below sets it to 1, one past
    // the end.
    a2.signal->calibration = 0;
    a2.measured_blank = 0;
    a2.source = 1;
    a2.plate = "p2";
    a2.triage = TriageRecord{"no_activity", "no activity", "flat", 3, 0.001, std::nullopt, 0.5, 1.0,
                             false,         std::nullopt,  0};
    a2.selected = d.curves[0].selected = true;
    a2.selection_out = {{3, 1.5, 14.0, 0.25, "line 5", "excluded (--exclude)"}};
    const std::string text = experiment_text(d);
    const ExperimentDescription back = read_experiment(text, "experiment.json");
    EXPECT_EQ(experiment_text(back), text);
    EXPECT_EQ(back.sources.size(), 2u);
    EXPECT_EQ(back.calibrations.at(0).covariance[2][1], -4e-10);
    EXPECT_EQ(back.curves[1].signal->signal(10.0), 0.05 + 0.0136 * 10.0 - 3e-5 * 100.0);
    EXPECT_EQ(back.curves[1].selection_out.at(0).point, 3);
    EXPECT_EQ(back.curve("A2.txt")->triage->verdict, "no_activity");
    // An older description: one source, none of the later parts.
    const ExperimentDescription old = read_experiment(older, "experiment.json");
    ASSERT_EQ(old.sources.size(), 1u);
    EXPECT_EQ(old.sources[0].file, "plate.csv");
    EXPECT_TRUE(old.calibrations.empty() && !old.selection && !old.design);
    // A description without the quadratic term reads it as 0, so its signal(10.0) is 0.05 + 0.136
    // = 0.186.
    EXPECT_EQ(old.curves[1].signal->quadratic, 0.0);
    EXPECT_FALSE(old.curves[1].triage.has_value() || old.curves[1].measured_blank.has_value());
    EXPECT_EQ(old.curves[1].signal->signal(10.0), 0.05 + 0.0136 * 10.0);
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    EXPECT_EQ(fault_of(with("\"calibration\": 0", "\"calibration\": 1")),
              "experiment.json: curves[1].signal.calibration: expected an index into "
              "'calibrations' (it holds 1)");
    EXPECT_EQ(fault_of(with("\"form\": \"quadratic\"", "\"form\": \"cubic\"")),
              "experiment.json: calibrations[0].form: expected linear or quadratic");
    // The calibration writes "n": 12, so "n": 21 picks out the blank's count alone.
    EXPECT_EQ(fault_of(with("\"n\": 21", "\"n\": -2")),
              "experiment.json: blanks[0].n: expected a whole number of 0 or more");
    // The index of files stays right when the curves change after reading.
    ExperimentDescription renamed = back;
    renamed.curves[0].file = "Z9.txt";
    EXPECT_EQ(renamed.curve("A1.txt"), nullptr);
    EXPECT_EQ(renamed.curve("Z9.txt"), &renamed.curves[0]);
    EXPECT_EQ(renamed.curve("A2.txt"), &renamed.curves[1]);
}

TEST(ExperimentModel, TakesWhatWasMeasuredTheEnzymeAndTheGroups) {
    const ExperimentDescription d = two_curves();
    std::vector<MeasuredCurve> curves(2);
    for (int k = 0; k < 2; ++k) {
        curves[k].file = d.curves[k].file;
        curves[k].s0 = d.curves[k].s0;
        curves[k].time = {0.0, 1.0, 2.0};
        // The first value equals each record's first_sample (9.5 and 19.0); point 0 is not
        // compared by the curves themselves.
        curves[k].value = {d.curves[k].s0 * 0.95, 8.0 * (k + 1), 6.0 * (k + 1)};
        curves[k].compared = {false, true, true};
    }
    ExperimentChoices choices;
    // Groups follow the label column in the curves' order, wt then mut, not alphabetical, so A2's
    // group is 1.
    choices.by = "variant";
    // Fitting S0 turns A1's sampled point 0 into a compared point despite compared[0] being false.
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
    // Read back through the text, so the nM values reach experiment_model as read_experiment gives
    // them.
    const ExperimentDescription blank = read_experiment(experiment_text(in_nm), "experiment.json");
    const Model scaled =
        experiment_model(*law_with_id("michaelis_menten_law"), curves, &blank, choices);
    EXPECT_TRUE(scaled.options.kcat);
    EXPECT_NEAR(scaled.curves[0].enzyme, 0.01, 1e-15);
    EXPECT_EQ(scaled.curves[1].enzyme, 0.0);

    // "plate" is not one of the description's label columns (only "variant"), so the model is
    // refused.
    choices.by = "plate";
    EXPECT_THROW(experiment_model(*law_with_id("michaelis_menten_law"), curves, &d, choices),
                 formats::InputError);
    // B1.txt matches no curve of the description; with no grouping asked, that mismatch alone is
    // the refusal.
    curves[0].file = "B1.txt";
    choices.by.clear();
    EXPECT_THROW(experiment_model(*law_with_id("michaelis_menten_law"), curves, &d, choices),
                 formats::InputError);
}

}  // namespace
