// Tables: cells as people and plate readers write them, the separator, the table's place in
// the file, both layouts, blanks and signals, and the messages for bad cells.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "experiment/experiment_description.h"
#include "formats/csv_records.h"
#include "formats/curve_selection.h"
#include "formats/header_text.h"
#include "formats/table_cells.h"
#include "formats/table_reader.h"
#include "import/import_run.h"

namespace {

using formats::InputError;

// Runs f and returns the text of the InputError it throws, so each test can compare a whole
// message. If f returns normally the result is "(no error)", which then shows in the failed
// comparison. Exceptions of any other type are not caught and fail the test on their own.
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

// Every table is read under the name "t.csv", which is why each expected message below starts with
// "t.csv:" or names t.csv.
formats::Dataset read(const std::string& text, formats::TableOptions options = {}) {
    return formats::read_table(text, "t.csv", options);
}

// Read, then the curves chosen (by --wells when given): a column's own fault is raised here.
formats::Dataset chosen(const std::string& text, const std::string& wells = "",
                        formats::TableOptions options = {}) {
    formats::Dataset set = read(text, options);
    // An empty wells text is passed unchanged to parse_curve_choice. The test at the end of
    // BadInputNamesFileLineAndColumn shows that naming wells limits which columns' faults are
    // raised.
    formats::select_curves(set, formats::parse_curve_choice(wells, ""));
    return set;
}

}  // namespace

// The second argument of each parser allows a decimal comma. With false, a comma is not read as a
// decimal point.
TEST(TableCells, NumbersClockTimesConcentrationsAndHeaders) {
    using formats::parse_clock;
    using formats::parse_number;
    EXPECT_EQ(parse_number("0,1389", true), 0.1389);
    EXPECT_FALSE(parse_number("0,1389", false));
    // Two commas are refused even when a decimal comma is allowed.
    EXPECT_FALSE(parse_number("1,234,5", true));
    // Blanks around the number and a leading '+' are accepted, and so is an exponent.
    EXPECT_EQ(parse_number(" +2.5e-3 ", false), 0.0025);
    // Refused here are non-finite words, 1e400 (which is beyond the range of double), a trailing
    // unit, a doubled sign, an empty cell and hexadecimal.
    for (const char* bad : {"inf", "nan", "1e400", "12min", "+-1", "", "0x10"})
        EXPECT_FALSE(parse_number(bad, false)) << bad;

    // Clock times become seconds, so 1:05:00 = 3600 + 5 * 60 = 3900.
    EXPECT_EQ(parse_clock("1:05:00", false), 3900.0);
    EXPECT_EQ(parse_clock("00:01:00", false), 60.0);
    // The seconds may carry a decimal comma when it is allowed: 30,5 s reads as 30.5.
    EXPECT_EQ(parse_clock("0:00:30,5", true), 30.5);
    // Two fields are read as minutes and seconds: 2 * 60 + 30 = 150.
    EXPECT_EQ(parse_clock("2:30", false), 150.0);
    // Refused here are one-digit minutes, minutes or seconds of 60 and over, a lone number, a
    // short second field, letters and a fourth field.
    for (const char* bad : {"1:5:00", "0:61:00", "0:00:60", "12", "1:2", "a:00:00", "1:00:00:00"})
        EXPECT_FALSE(parse_clock(bad, false)) << bad;

    // The escaped bytes before M are read as the micro prefix, so the unit's name is given as uM.
    const auto micro = formats::parse_concentration("50 \xC2\xB5M", false);
    ASSERT_TRUE(micro && micro->unit);
    EXPECT_EQ(micro->value, 50.0);
    EXPECT_EQ(micro->unit->name, "uM");
    // The unit's factor is its size in molar. A unit written without a space after the number is
    // still found.
    EXPECT_EQ(formats::parse_concentration("2.5uM", false)->unit->factor, 1e-6);
    EXPECT_EQ(formats::parse_concentration("0,5 mM", true)->value, 0.5);
    EXPECT_EQ(formats::parse_concentration("1e-3 M", false)->value, 1e-3);
    // A value with no unit still parses. Its unit is left empty, and the caller must supply one.
    const auto bare = formats::parse_concentration("S0 = 10", false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->value, 10.0);
    EXPECT_FALSE(bare->unit);
    // A mass unit and a bare well name are not concentrations.
    EXPECT_FALSE(formats::parse_concentration("10 ug", false));
    EXPECT_FALSE(formats::parse_concentration("A1", false));

    // The label's name is lower-cased. Its unit comes from parentheses, square brackets or the
    // text after a slash.
    EXPECT_EQ(formats::split_label("Time (s)").name, "time");
    EXPECT_EQ(formats::split_label("Time (s)").unit, "s");
    EXPECT_EQ(formats::split_label("Time [min]").unit, "min");
    EXPECT_EQ(formats::split_label("time/h").unit, "h");
}

TEST(TableRecords, SeparatorSniffedAndQuotesKept) {
    // A decimal comma splits a ';' table unevenly on ',': ';' wins.
    EXPECT_EQ(formats::sniff_separator("Time;A1\n0,5;0,1\n1,5;0,2\n"), ';');
    // Each row splits evenly into three fields on tabs, while the commas inside the fields split
    // the rows unevenly.
    EXPECT_EQ(formats::sniff_separator("Time\tA1\tA2\n0\t1,5\t2\n1\t1,4\t1,9\n"), '\t');
    // Each line splits into exactly two fields on ',', so the comma is taken as the separator.
    EXPECT_EQ(formats::sniff_separator("Time,A1\n0,1\n1,2\n"), ',');
    // 0 means that no character splits the lines evenly.
    EXPECT_EQ(formats::sniff_separator("just words\nmore words\n"), 0);
    // A quoted field keeps its comma, and doubled quotes inside it become one quote. CRLF endings
    // are accepted.
    const auto records = formats::split_records("\"a,\"\"b\"\"\",c\r\n1,2\r\n", ',');
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields, (std::vector<std::string>{"a,\"b\"", "c"}));
    // Records carry their line numbers counted from 1.
    EXPECT_EQ(records[1].line, 2);
}

TEST(WideTable, PlateExportWithMetadataTemperatureBlankAndSignal) {
    // Latin-1 ("T\xB0"), metadata padded to the table's width, clock times, a 0 uM well, an
    // empty cell. Blank mean (0.10 + 0.20) / 2 = 0.15; concentration = (signal - 0.15) / 0.5.
    const std::string text =
        "Plate 1;;;;\r\n;;;;\r\nTime;T\xB0 340;Blank;0 uM;4 uM\r\n"
        "0:00:30;25,0;0,10;0,16;2,15\r\n0:01:00;25,0;0,20;0,14;\r\n0:01:30;25,1;0,15;0,15;1,15\r\n"
        "\r\nEnd of export\r\n";
    formats::TableOptions options;
    options.signal_per_conc = 0.5;
    options.blank_column = "Blank";
    const formats::Dataset set = read(text, options);
    ASSERT_EQ(set.curves.size(), 2u);  // the 0 uM well is a curve here; the builder leaves it out
    const formats::SourceCurve& c = set.curves[1];
    EXPECT_EQ(c.name, "4 uM");
    // The S0 is taken from the header "4 uM".
    EXPECT_EQ(*c.nominal_s0, 4.0);
    EXPECT_EQ(c.time.name, "s");
    ASSERT_EQ(c.points.size(), 2u);
    // The first row of the 4 uM column reads 0:00:30, which is 30 s, and the value is (2.15 -
    // 0.15) / 0.5 = 4.0.
    EXPECT_EQ(c.points[0].time, 30.0);
    EXPECT_DOUBLE_EQ(c.points[0].value, 4.0);
    EXPECT_EQ(c.points[1].time, 90.0);
    EXPECT_DOUBLE_EQ(c.points[1].value, 2.0);
    ASSERT_EQ(c.left_out.size(), 1u);
    EXPECT_EQ(c.left_out[0].where, "line 5");
    EXPECT_EQ(c.left_out[0].reason, "empty cell");
    const std::string notes = [&] {
        std::string all;
        for (const std::string& n : set.notes)
            all += n + "\n";
        return all;
    }();
    EXPECT_NE(notes.find("read as Latin-1"), std::string::npos);
    EXPECT_NE(notes.find("lines 1-2 above the table's header not read"), std::string::npos);
    // The temperature column's Latin-1 byte reappears in the note as UTF-8, so the note is
    // compared in that form.
    EXPECT_NE(notes.find("column 'T\xC2\xB0 340' (a temperature) not read"), std::string::npos);
    EXPECT_NE(notes.find("line 8 below the table's end"), std::string::npos);
    EXPECT_NE(notes.find("blank column 'Blank': mean 0.15 of 3 cells"), std::string::npos);
}

TEST(LongTable, RowsInAnyOrderS0FromNamesUnitsFromHeaders) {
    // Each row's curve name chooses its curve. An S0 in a name without a unit takes the unit of
    // the concentration column, and "0.005 mM" becomes 5 uM.
    const formats::Dataset set = read(
        "curve,time (min),concentration (uM)\nS0=20,3,17\nS0=10,0,10\nS0=10,3,7.9\nS0=20,0,20\n"
        "S0=0.005 mM,0,5\n");
    ASSERT_EQ(set.curves.size(), 3u);
    EXPECT_EQ(set.curves[0].name, "S0=0.005 mM");  // ordered by S0: 5 uM, 10 uM, 20 uM
    EXPECT_DOUBLE_EQ(*set.curves[0].nominal_s0, 5.0);
    EXPECT_EQ(set.curves[2].name, "S0=20");
    EXPECT_EQ(set.curves[2].conc.name, "uM");
    // The time factor converts minutes to seconds: 60 s per minute.
    EXPECT_EQ(set.curves[2].time.factor, 60.0);
    EXPECT_EQ(set.curves[2].points[0].place, 2);  // in file order; the builder sorts
}

TEST(TableReader, BadInputNamesFileLineAndColumn) {
    // A cell that is not a number is reported with its file line and column header.
    EXPECT_EQ(message_of([] { chosen("Time (s),A1 (1 uM)\n0,1\n5,abc\n"); }),
              "t.csv:3: column 'A1 (1 uM)': 'abc' is not a number");
    // A row with more fields than the header is refused while reading, before any curve is chosen.
    EXPECT_EQ(message_of([] { read("Time (s),1 uM\n0,1\n5,0.5,7\n"); }),
              "t.csv:3: 3 fields, but the header has 2");
    EXPECT_EQ(message_of([] { read("Time,1 uM\n0,1\n5,0.5\n"); }),
              "t.csv:1: column 'Time' has no unit: write it in the header ('Time (s)') or give "
              "--time-unit");
    // A time cell must be a number or a clock time.
    EXPECT_EQ(message_of([] { read("Time (s),1 uM\n0,1\nlater,0.5\n"); }),
              "t.csv:3: column 'Time (s)': 'later' is not a time: expected a number or H:MM:SS");
    // A curve column with no unit and no S0 unit is refused only when it is chosen.
    EXPECT_EQ(message_of([] { chosen("Time (s),A1\n0,1\n5,0.5\n"); }),
              "t.csv:1: column 'A1': no concentration unit: give S0 with a unit in the header "
              "('2.5 uM'), in --s0, or give --conc-unit");
    // Faults of columns that --wells leaves out are never raised: only chosen wells are
    // checked.
    const std::string plate = "Time (s),A1 (1 uM),A2,A3 (2 uM)\n0,1,x,2\n5,0.5,y,1.5\n";
    // The A2 column has no unit and cells that are not numbers, x and y, but it is left out, so
    // nothing is raised.
    EXPECT_EQ(chosen(plate, "A1,A3").curves.size(), 2u);
    EXPECT_EQ(message_of([&] { chosen(plate, "A2"); }),
              "t.csv:1: column 'A2': no concentration unit: give S0 with a unit in the header "
              "('2.5 uM'), in --s0, or give --conc-unit");
    formats::TableOptions two;
    two.s0 = {"1uM", "2uM"};
    // Here --s0 gives two entries for a table with a single curve column.
    EXPECT_EQ(message_of([&] { read("Time (s),A1\n0,1\n5,0.5\n", two); }),
              "--s0: 2 entries for 1 curve columns of t.csv");
    // In a long table --s0 is refused whatever its count.
    EXPECT_EQ(message_of([&] { read("curve,time (s),value (uM)\na,0,1\na,5,0.5\n", two); }),
              "--s0: t.csv is a long table: its S0s come from an S0 column or the curve names");
}

// Free-text headers: the number with a molar unit is S0 (the one named the substrate's where
// there are several), other amounts are numeric labels, the rest words.
TEST(HeaderText, S0AndLabelsFromFreeText) {
    struct Case {
        const char* header;
        double s0;  // NaN: none
        const char* unit;
        const char* amounts;  // "NAME=VALUE UNIT;"
        const char* words;
        const char* ambiguous;
    };
    // none marks a case with no S0 expected. It is tested with isnan, since NaN never compares
    // equal.
    const double none = std::nan("");
    const Case cases[] = {
        {"Acarbose 0 mg/ml substrate 0.1 mM", 0.1, "mM", "Acarbose=0 mg/ml;", "", ""},
        {"S0 = 50 \xC2\xB5M", 50, "uM", "", "", ""},
        {"50uM", 50, "uM", "", "", ""},
        {"wild type 25 uM rep 2", 25, "uM", "", "wild type rep 2", ""},
        {"inhibitor 5 uM, [S] 0,2 mM", 0.2, "mM", "inhibitor=5 uM;", "", ""},
        {"NADH 0.2 mM PEP 1 mM", none, "", "NADH=0.2 mM;PEP=1 mM;", "", "0.2 mM, 1 mM"},
        {"A1 (acarbose 2.5 g/L)", none, "", "acarbose=2.5 g/L;", "", ""},
        {"Un0001 (A01)", none, "", "", "Un0001", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // true allows a decimal comma, as in the fifth case, where "0,2 mM" is read as 0.2.
        const formats::HeaderText h = formats::read_header_text(c.header, true);
        EXPECT_EQ(h.s0.has_value(), !std::isnan(c.s0));
        if (h.s0) {
            EXPECT_DOUBLE_EQ(h.s0->value, c.s0);
            EXPECT_EQ(h.s0->unit->name, c.unit);
        }
        std::string amounts;
        for (const formats::NamedAmount& a : h.amounts)
            amounts += a.name + "=" + formats::number_text(a.value) + " " + a.unit + ";";
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_EQ(h.words, c.words);
        EXPECT_EQ(h.ambiguous, c.ambiguous);
    }
    // In a table: absorbances under free-text S0s carry their S0 and labels, and two molar
    // amounts with none named the substrate's stop the import once that column is chosen.
    formats::TableOptions o;
    o.signal_per_conc = 6.22;  // per mM
    // Both columns name "substrate 0.1 mM", so each has an S0 of 0.1 mM. Their acarbose amounts, 0
    // and 2 mg/ml, become labels.
    const formats::Dataset set = chosen(
        "Time (s),Acarbose 0 mg/ml substrate 0.1 mM,Acarbose 2 mg/ml substrate 0.1 mM\n"
        "0,0.672,0.672\n30,0.61,0.64\n60,0.55,0.61\n",
        "", o);
    ASSERT_EQ(set.curves.size(), 2u);
    EXPECT_DOUBLE_EQ(*set.curves[1].nominal_s0, 0.1);
    EXPECT_EQ(set.curves[1].conc.name, "mM");
    // The label's name joins the amount's name and unit. Its value is the amount written as text.
    EXPECT_EQ(set.curves[1].labels,
              (std::vector<std::pair<std::string, std::string>>{{"Acarbose (mg/ml)", "2"}}));
    EXPECT_EQ(set.curves[1].amounts[0].value, 2.0);
    // The header has two molar amounts, and neither is named the substrate's, so choosing this
    // column stops the import.
    EXPECT_EQ(message_of([] { chosen("Time (s),NADH 0.2 mM PEP 1 mM\n0,1\n5,0.9\n"); }),
              "t.csv:1: column 'NADH 0.2 mM PEP 1 mM': several concentrations (0.2 mM, 1 mM) "
              "and none named as the substrate's ('substrate 1 mM', 'S0 = 1 mM'): give S0 with "
              "--s0 or --layout");
}

// An inhibitor's amount named in a header reaches experiment.json as a number, read back; a
// description written before amounts were recorded reads without them.
TEST(HeaderText, AmountsRecordedInTheExperimentsDescription) {
    velkor_import::ImportOptions o;
    o.source = "t.csv";
    o.output = "out";
    const std::string table =
        "Time (min),Acarbose 2.5 mg/ml substrate 50 uM\n0,50\n1,45.3\n2,40.8\n3,36.6\n";
    // The test takes the last of the result's files as the experiment description.
    const velkor_import::ImportResult r = velkor_import::run_import(table, o);
    const std::string text = r.files.back().second;
    const ExperimentDescription d = read_experiment(text, "experiment.json");
    ASSERT_EQ(d.curves[0].amounts.size(), 1u);
    EXPECT_EQ(d.curves[0].amounts[0].name, "Acarbose");
    EXPECT_EQ(d.curves[0].amounts[0].value, 2.5);
    EXPECT_EQ(d.curves[0].amounts[0].unit, "mg/ml");
    // group looks a label up by the same "NAME (UNIT)" name that the table reader builds.
    EXPECT_EQ(d.curves[0].group("Acarbose (mg/ml)"), "2.5");
    std::string older = text;
    const std::size_t at = older.find("\"amounts\"");
    // The erase runs from the "amounts" key through its closing bracket and the two characters
    // that follow. It leaves a description with no amounts, which must still read.
    older.erase(at, older.find(']', at) + 3 - at);
    EXPECT_TRUE(read_experiment(older, "experiment.json").curves[0].amounts.empty());
}
