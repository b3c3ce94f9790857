// Plates: where the table is, plate readers' text exports, wells and layouts, the curves left
// out (blank, empty, flat) and the first sample checked against the nominal S0.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "formats/curve_selection.h"
#include "formats/place_ranges.h"
#include "formats/plate_layout.h"
#include "formats/plate_wells.h"
#include "formats/table_reader.h"
#include "import/problem_builder.h"

namespace {

using formats::InputError;

std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const InputError& e) {
        return e.what();
    }
    return "(no error)";
}

formats::Dataset read(const std::string& text, formats::TableOptions options = {}) {
    return formats::read_table(text, "t.csv", options);
}

std::string notes_of(const formats::Dataset& set) {
    std::string all;
    for (const std::string& n : set.notes)
        all += n + "\n";
    return all;
}

}  // namespace

TEST(TableFrame, TheHeaderIsTheRowTheDataRowsMatch) {
    // A wider block of metadata above (a plate layout grid) does not make the header; a row of
    // concentrations right above the header gives each column's S0; the read counter is no time.
    const std::string text =
        "Layout;1;2;3;4;5\nA;SPL1;SPL2;BLK;;\nB;;;;;\nC;;;;;\n\n"
        ";conc [S] (mM);0,05;0,1;0\nReading;avg. time [s];Un1 (A01);Un2 (A02);Blank (A03)\n"
        "1;0;0,05;0,1;0\n2;30,1;0,045;0,095;0\n3;60,2;0,041;0,09;0\n";
    const formats::Dataset set = read(text);
    ASSERT_EQ(set.curves.size(), 3u);
    EXPECT_EQ(set.curves[1].well, "A2");
    EXPECT_DOUBLE_EQ(*set.curves[1].nominal_s0, 0.1);
    EXPECT_EQ(set.curves[1].conc.name, "mM");
    EXPECT_EQ(set.curves[1].nominal_from, "row 'conc [S] (mM)'");
    EXPECT_EQ(set.curves[1].points[2].time, 60.2);
    const std::string notes = notes_of(set);
    EXPECT_NE(notes.find("lines 1-5 above the table's header not read"), std::string::npos);
    EXPECT_NE(notes.find("column 'Reading' (a read counter) not read"), std::string::npos);
    // A header of numbers is data: refused, or named by --columns; "rep1 (mM)" is a unit.
    EXPECT_EQ(message_of([] { read("0,1.5,2\n1,1.4,1.9\n2,1.3,1.8\n"); }),
              "t.csv:1: no header: the table's first row holds only numbers ('0', '1.5', '2'): "
              "name the columns with --columns time,NAME,... or give --layout");
    formats::TableOptions named;
    named.columns = {"Time (min)", "rep1 (mM)", "rep2 (\xC2\xB5mol/L)"};
    const formats::Dataset headerless = read("0,1.5,2\n1,1.4,1.9\n2,1.3,1.8\n", named);
    EXPECT_EQ(headerless.curves[0].conc.name, "mM");
    EXPECT_EQ(headerless.curves[1].conc.name, "uM");
    EXPECT_EQ(headerless.curves[1].points[2].value, 1.8);
    EXPECT_EQ(message_of([&] { read("Time (s),A\n0,1\n", named); }),
              "--columns: t.csv has a header (line 1): --columns names the columns of a file "
              "without one");
}

TEST(PlateTextExports, SoftMaxPlateFormatGridsBecomeWellColumns) {
    // Rows A and B, columns 1 and 2; B2 not read (one space); the reduced grid has no time.
    const std::string text =
        "##BLOCKS= 1\r\n"
        "Plate:\tP\t1,"
        "1\tPlateFormat\tKinetic\tAbsorbance\tRaw\tFALSE\t2\t20\t20\t\t\t\t1\t340\t1\t2\t4\t\r\n"
        "Time(hh:mm:ss)\tTemperature(\xA1"
        "C)\t1\t2\t\t\r\n"
        "0:00\t37,0\t0,50\t0,40\t\t\r\n\t\t0,30\t \t\t\r\n\t\t\r\n"
        "0:20\t37,1\t0,45\t0,36\t\t\r\n\t\t0,27\t \t\t\r\n\t\t\r\n"
        "\t\t1\t2\t\r\n\t\t3\t4\t\r\n\t\t\r\n~End\r\n";
    const formats::Dataset set = read(text, [] {
        formats::TableOptions o;
        o.conc_unit = formats::concentration_unit("mM");
        return o;
    }());
    ASSERT_EQ(set.curves.size(), 4u);
    EXPECT_EQ(set.curves[2].name, "B1");
    EXPECT_EQ(set.curves[2].points[1].value, 0.27);
    EXPECT_EQ(set.curves[2].points[1].time, 20.0);
    EXPECT_EQ(set.curves[2].points[1].place, 8);  // the line the value is on
    EXPECT_EQ(set.curves[3].left_out.size(), 2u);
    ASSERT_EQ(set.regions_left_out.size(), 1u);
    EXPECT_EQ(set.regions_left_out[0].where, "lines 10\u201311");
    EXPECT_EQ(set.regions_left_out[0].reason,
              "the reduced-data grid of plate 'P' (a grid without a time)");
    // The same grid printed straight after the last read (no empty line), as the Plate: line's
    // two rows say, and a Group: block of results after the plate: both listed, not read.
    std::string attached = text;
    const auto swap = [&](const std::string& from, const std::string& to) {
        attached.replace(attached.find(from), from.size(), to);
    };
    swap("\t\t\r\n\t\t1", "\t\t1");
    swap("##BLOCKS= 1", "##BLOCKS= 2");
    swap("\t1\t2\t4\t\r\n", "\t1\t2\t4\t1\t2\r\n");
    attached += "Group:\tRates\t1\r\nSample\tWells\tMeanValue\r\nS1\tA1\t-1,2\r\n~End\r\n";
    const formats::Dataset joined = read(attached, [] {
        formats::TableOptions o;
        o.conc_unit = formats::concentration_unit("mM");
        return o;
    }());
    ASSERT_EQ(joined.curves.size(), 4u);
    EXPECT_EQ(joined.curves[0].points.size(), 2u);
    ASSERT_EQ(joined.regions_left_out.size(), 2u);
    EXPECT_EQ(joined.regions_left_out[0].where, "lines 9\u201310");
    EXPECT_EQ(joined.regions_left_out[0].reason, "the reduced-data grid of plate 'P'");
    EXPECT_EQ(joined.regions_left_out[1].where, "lines 13\u201316");
    EXPECT_EQ(joined.regions_left_out[1].reason, "Group: 'Rates' (a table of results)");
}

TEST(PlaceRanges, ConsecutivePlacesRunTogether) {
    EXPECT_EQ(formats::places_text({"line 12", "line 13", "line 40", "added", "row 7", "row 8",
                                    "data/m0.csv line 3", "line 999", "line 1000", "line 8711"}),
              "lines 12\u201313, line 40, added, rows 7\u20138, data/m0.csv line 3, lines "
              "999\u20131,000, line 8,711");
    EXPECT_EQ(formats::place_range("line", 12, 8711), "lines 12\u20138,711");
    EXPECT_EQ(formats::grouped_number(1234567), "1,234,567");
}

TEST(PlateTextExports, MarsTableViewTurnedIntoAColumnPerWell) {
    const std::string text =
        "User: U,Path: C:\\x,Test run no.: 1\r\nTest name: T,Date: 1/1/2024,Time: 1:00\r\n"
        "Absorbance,,,,\r\n,,,,\r\nWell Row,Well Col,Content,Raw Data (340),Raw Data (340)\r\n"
        ",,Time,0 h ,1 h 15 min\r\nA,1,Sample X1 (10 uM),0.5,0.4\r\nB,12,Blank B,0.05,0.05\r\n";
    formats::TableOptions o;
    o.conc_unit = formats::concentration_unit("uM");
    const formats::Dataset set = read(text, o);
    ASSERT_EQ(set.curves.size(), 2u);
    EXPECT_EQ(set.curves[0].well, "A1");
    EXPECT_EQ(set.curves[1].name, "Blank B (B12)");
    EXPECT_EQ(set.curves[0].points[1].time, 75.0);
    EXPECT_EQ(set.curves[0].time.name, "min");
    EXPECT_EQ(set.curves[1].points[1].place, 8);
}

TEST(Wells, NamesBlocksAndHeaders) {
    EXPECT_EQ(formats::canonical_well("A01"), "A1");
    EXPECT_EQ(formats::canonical_well("AF 48"), "AF48");
    EXPECT_FALSE(formats::canonical_well("Q0"));
    EXPECT_FALSE(formats::canonical_well("a1"));
    EXPECT_EQ(formats::well_of_header("Un0001 (A01)"), "A1");
    EXPECT_EQ(formats::well_of_header("H12 (2.5 uM)"), "H12");
    EXPECT_EQ(formats::well_of_header("Blank"), "");
    const auto items = formats::parse_well_list("A1-B3, rep1", "--wells");
    EXPECT_TRUE(formats::covers(items[0], "B2", ""));
    EXPECT_FALSE(formats::covers(items[0], "A4", ""));
    EXPECT_FALSE(formats::covers(items[0], "C1", ""));
    EXPECT_TRUE(formats::covers(items[1], "", "rep1"));
    EXPECT_EQ(message_of([] { formats::parse_well_list("A1-ZZ", "--wells"); }),
              "--wells: 'A1-ZZ': expected a block of wells such as A1-A12");
}

TEST(PlateLayout, GivesS0EnzymeWhatWasMeasuredAndLabels) {
    const formats::PlateLayout layout = formats::read_plate_layout(
        "well;s0 (mM);enzyme (nM);measured;group;day\nA01;0,05;50;substrate;ctl;1\n"
        "A2;100 uM;;product 2;ctl;2\nB1;0;;;blank;1\n",
        "layout.csv", std::nullopt);
    ASSERT_EQ(layout.entries.size(), 3u);
    formats::TableOptions options;
    options.layout = &layout;
    options.conc_unit = formats::concentration_unit("uM");
    // A1's S0 is the layout's 0.05 mM, over the header's 20 uM (values in the unit of the S0);
    // A2's 100 uM; A3 is not in the layout.
    formats::Dataset set = read("Time (s),A1 (20 uM),A2,A3,B1\n0,49,0,1,0\n5,45,8,1,0\n", options);
    formats::apply_layout(layout, set, [](const formats::SourceCurve&) { return false; });
    ASSERT_EQ(set.curves.size(), 3u);
    EXPECT_DOUBLE_EQ(*set.curves[0].nominal_s0, 0.05);
    EXPECT_EQ(set.curves[0].conc.name, "mM");
    EXPECT_EQ(set.curves[0].nominal_from, "layout");
    EXPECT_EQ(*set.curves[0].enzyme, 50.0);
    EXPECT_EQ(set.curves[0].enzyme_unit.name, "nM");
    EXPECT_EQ(set.curves[1].measured, formats::Measured::PRODUCT);
    EXPECT_EQ(set.curves[1].stoichiometry, 2.0);
    EXPECT_EQ(set.curves[1].labels,
              (std::vector<std::pair<std::string, std::string>>{{"group", "ctl"}, {"day", "2"}}));
    EXPECT_EQ(set.curves_left_out, std::vector<std::string>{"'A3': not in the layout layout.csv"});
    // Wells the data lack are said together; a layout of none of the data's wells is refused;
    // a file without a header takes the layout's names.
    formats::Dataset small = read("Time (s),A1\n0,1\n5,0.9\n", options);
    formats::apply_layout(layout, small, nullptr);
    EXPECT_EQ(small.notes[small.notes.size() - 2],
              "layout layout.csv: 2 wells not in t.csv, no curve for them: A2, B1");
    formats::Dataset other = read("Time (s),C1\n0,1\n5,0.9\n", options);
    EXPECT_EQ(message_of([&] { formats::apply_layout(layout, other, nullptr); }),
              "layout.csv: none of its 3 wells (A1\u2013A2, B1) is a column of t.csv");
    options.time_unit = formats::time_unit("s");
    const formats::Dataset bare = read("0,49,0,0\n5,45,8,0\n", options);
    EXPECT_EQ(bare.curves[1].name, "A2");
    EXPECT_DOUBLE_EQ(*bare.curves[1].nominal_s0, 100.0);
    EXPECT_EQ(message_of([] {
                  formats::read_plate_layout("well,measured\nA1,enzyme\n", "l.csv", std::nullopt);
              }),
              "l.csv:2: column 'measured': 'enzyme': expected substrate, product, or product with "
              "its stoichiometry ('product 2')");
}

TEST(CurveSelection, WellsChosenAndBlankEmptyAndFlatWellsLeftOut) {
    // Slope and its standard error against the closed form for points (0,0) (1,1) (2,0) (3,1):
    // slope = Stv / Stt = 1 / 5, residuals' SS = 0.8, SE = sqrt(SS / (n - 2) / Stt) = sqrt(0.08).
    const formats::SlopeFit fit = formats::line_slope({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
    EXPECT_DOUBLE_EQ(fit.slope, 0.2);
    EXPECT_DOUBLE_EQ(fit.standard_error, std::sqrt(0.08));
    formats::TableOptions o;
    o.conc_unit = formats::concentration_unit("uM");
    formats::Dataset set = read(
        "Time (s),A1 (10 uM),A2 (10 uM),A3,Blank (B1),B2 (10 uM),B3 (0 uM)\n"
        "0,10,10,,0.1,10,0\n10,9,10.01,,0.1,9,0\n20,8.1,9.99,,0.1,8.2,0\n30,7.3,10,,0.1,7.2,0\n",
        o);
    formats::select_curves(set, formats::parse_curve_choice("", "B2"));
    ASSERT_EQ(set.curves.size(), 1u);
    EXPECT_EQ(set.curves[0].name, "A1 (10 uM)");
    ASSERT_EQ(set.curves_left_out.size(), 4u);
    EXPECT_EQ(set.curves_left_out[0].rfind("'A2 (10 uM)': flat: no change beyond the noise (", 0),
              0u);
    EXPECT_EQ(set.curves_left_out[1], "'A3': an empty well (no value in any row)");
    EXPECT_EQ(set.curves_left_out[2], "'Blank (B1)': a blank (named 'Blank (B1)')");
    EXPECT_EQ(set.curves_left_out[3], "'B3 (0 uM)': a blank (S0 = 0, header)");
    EXPECT_EQ(
        message_of([&] { formats::select_curves(set, formats::parse_curve_choice("C1", "")); }),
        "--wells: 'C1' names no curve of t.csv");
}

TEST(ProblemBuilder, AFirstSampleFarFromTheNominalS0IsASignal) {
    const auto curve = [](double first) {
        formats::SourceCurve c;
        c.name = "A1 (50 uM)";
        c.conc = *formats::concentration_unit("uM");
        c.time = *formats::time_unit("s");
        c.nominal_s0 = 50;
        c.nominal_from = "header";
        c.places = "line";
        c.points = {{0, first, 2}, {30, first * 0.9, 3}};
        return formats::Dataset{"t.csv", "table", "", {c}, {}, {}, {}};
    };
    // Beyond a factor of 2 the import stops; beyond 5 % it is said; within, nothing.
    EXPECT_EQ(message_of([&] { velkor_import::build_problem(curve(0.96), {}); }),
              "t.csv: 'A1 (50 uM)': the first sample, 0.96 uM at 0 s, is 52.0833 times below S0 50 "
              "uM (header): the values look like a signal (absorbance, fluorescence), not a "
              "concentration: give --signal-per-conc F (or --s0-from first, if they are "
              "concentrations)");
    EXPECT_NE(
        message_of([&] { velkor_import::build_problem(curve(101), {}); }).find("2.02 times S0"),
        std::string::npos);
    EXPECT_EQ(velkor_import::build_problem(curve(47), {}).curves[0].s0_warning,
              "first sample 47 uM (at 0 s) is 6 % below S0 50 uM (header): if the values are a "
              "signal, not a concentration, give --signal-per-conc");
    EXPECT_EQ(velkor_import::build_problem(curve(48), {}).curves[0].s0_warning, "");
    velkor_import::BuildOptions first;
    first.s0_from = velkor_import::S0From::first;
    EXPECT_EQ(velkor_import::build_problem(curve(0.96), first).curves[0].s0, 0.96);
    // A product read as a signal, its factor given: S0 - P / n far from S0 (50 - 45.2) is still
    // imported, and the
    // advice is the factor and the blank, not a factor to give.
    formats::Dataset product = curve(45.2);
    product.curves[0].measured = formats::Measured::PRODUCT;
    product.curves[0].signal_factor = 0.0054;
    EXPECT_EQ(velkor_import::build_problem(product, {}).curves[0].s0_warning,
              "the first sample, 4.8 uM at 0 s, is 10.4167 times below S0 50 uM (header) as S0 - "
              "P / n: a reaction far along by the first read, or a blank left in the signal "
              "(--baseline fits one per curve); check the signal's factor and its blank");
}

// Plate maps as grids: the title in the corner or above it, units from the title or the cell,
// a free-text grid of what the wells hold, 16 x 24 for 384 wells, one grid per field.
TEST(PlateLayout, GridsOneFieldEach) {
    std::string text =
        "S0 (uM),1,2,3\nA,25,0.05 mM,\nB,,100,\n\nmeasured\n,1,2,3\nA,,product 2\n"
        "\nWell assignment\n,1,2,3\nA,Smp1,Smp2 inhibitor 5 mg/ml,Blank\n";
    const formats::PlateLayout layout = formats::read_plate_layout(text, "map.csv", std::nullopt);
    EXPECT_EQ(layout.description, "grids 'S0 (uM)', 'measured', 'Well assignment'");
    ASSERT_EQ(layout.entries.size(), 4u);  // A1, A2, B2, A3 in the order met
    const formats::LayoutEntry* a2 = layout.find("A2", "");
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(*a2->s0, 0.05);
    EXPECT_EQ(a2->s0_unit->name, "mM");
    EXPECT_EQ(a2->measured, formats::Measured::PRODUCT);
    EXPECT_EQ(a2->stoichiometry, 2.0);
    EXPECT_EQ(a2->labels, (std::vector<std::pair<std::string, std::string>>{
                              {"inhibitor (mg/ml)", "5"}, {"Well assignment", "Smp2"}}));
    EXPECT_EQ(layout.find("B2", "")->s0_unit->name, "uM");
    EXPECT_EQ(layout.find("A3", "")->labels.back().second, "Blank");
    // 384 wells: P24 is the last.
    std::string wide = "s0 (nM)";
    for (int c = 1; c <= 24; ++c)
        wide += "," + std::to_string(c);
    wide += "\n";
    for (char r = 'A'; r <= 'P'; ++r)
        wide += std::string(1, r) + std::string(23, ',') + (r == 'P' ? ",7\n" : "\n");
    const formats::PlateLayout plate384 = formats::read_plate_layout(wide, "384.csv", std::nullopt);
    ASSERT_EQ(plate384.entries.size(), 1u);
    EXPECT_EQ(plate384.entries[0].well, "P24");
    EXPECT_EQ(plate384.entries[0].line, 17);
    EXPECT_EQ(message_of([&] {
                  formats::read_plate_layout(text + "\nS0 (uM)\n,1,2,3\nA,1,2,3\n", "map.csv",
                                             std::nullopt);
              }),
              "map.csv:14: a second grid 'S0 (uM)': expected one grid per field");
    EXPECT_EQ(
        message_of(
            [] { formats::read_plate_layout("S0 (uM),1,2,3\nA,25,x\n", "m.csv", std::nullopt); }),
        "m.csv:2: well A2 of grid 'S0 (uM)': 'x' is not a concentration: expected a number, with "
        "or without a unit");
}
