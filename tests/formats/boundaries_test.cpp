// The lab-file readers at each of their limits and one step past it: the text decoder's ranges
// of UTF-8, its guess of UTF-16 without a mark and its code pages; the 1000-fold jump's band
// and floor; the flat well's least number of points and its slope's noise band. Each row of a
// table is one side of one boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "formats/curve_selection.h"
#include "formats/dataset.h"
#include "formats/plate_layout.h"
#include "formats/plate_wells.h"
#include "formats/source_kind.h"
#include "formats/table_reader.h"
#include "formats/text_encoding.h"
#include "formats/units.h"
#include "formats/value_jumps.h"
#include "import/problem_builder.h"

namespace {

struct Decoding {
    const char* why;
    std::string bytes;
    std::string text;  // the UTF-8 expected
    std::string note;  // the start of the note expected ("" for UTF-8)
};

std::string utf16le(const std::string& ascii) {
    std::string out;
    for (char c : ascii)
        out += c, out += '\0';
    return out;
}

TEST(Boundaries, TextDecoderAtEachEdgeOfItsRanges) {
    const std::string latin = "not UTF-8: read as Latin-1", windows = "not UTF-8: read as Windows";
    const std::vector<Decoding> table = {
        // Lead bytes: C2 is the first of two bytes, C1 none; DF/E0, EF/F0, F4/F5 the same.
        {"C2 80: U+0080", "a\xC2\x80", "a\xC2\x80", ""},
        {"C1 BF: overlong", "a\xC1\xBF", "a\xC3\x81\xC2\xBF", latin},
        {"DF BF: U+07FF", "\xDF\xBF", "\xDF\xBF", ""},
        {"E0 A0 80: U+0800", "\xE0\xA0\x80", "\xE0\xA0\x80", ""},
        {"E0 9F BF: overlong U+07FF", "\xE0\x9F\xBF", "\xC3\xA0\xC5\xB8\xC2\xBF", windows},
        {"ED 9F BF: U+D7FF", "\xED\x9F\xBF", "\xED\x9F\xBF", ""},
        {"ED A0 80: a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", windows},
        {"EE 80 80: U+E000", "\xEE\x80\x80", "\xEE\x80\x80", ""},
        {"EF BF BF: U+FFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF", ""},
        {"F0 90 80 80: U+10000", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80", ""},
        {"F0 8F BF BF: overlong", "\xF0\x8F\xBF\xBF", "\xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF", windows},
        {"F4 8F BF BF: U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", ""},
        {"F4 90 80 80: past U+10FFFF", "\xF4\x90\x80\x80",
         "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC", windows},
        {"F5: no lead byte", "\xF5\xA0", "\xC3\xB5\xC2\xA0", latin},
        // A sequence cut off by the end of the text.
        {"C3 at the end", "ab\xC3", "ab\xC3\x83", latin},
        {"C3 A9 at the end", "ab\xC3\xA9", "ab\xC3\xA9", ""},
        // Windows-1252 only where a byte lies in 80-9F: 9F is its last, A0 Latin-1's own.
        {"9F: Windows-1252", "x\x9F", "x\xC5\xB8", windows},
        {"80: Windows-1252", "x\x80", "x\xE2\x82\xAC", windows},
        {"A0 alone: Latin-1", "x\xA0", "x\xC2\xA0", latin},
        {"9F A0: A0 is Latin-1's in Windows-1252 too", "\x9F\xA0", "\xC5\xB8\xC2\xA0", windows},
        {"7F A0: Latin-1", "\x7F\xA0", "\x7F\xC2\xA0", latin},
        // UTF-16 without a mark: NUL on one side of at least 90 % of the pairs, at most 5 % on
        // the other; 20 pairs allow 2 without their NUL and 1 NUL on the wrong side.
        {"18 of 20 NULs", utf16le("abcdefghijklmnopqr") + "st", "abcdefghijklmnopqr\xE7\x91\xB3",
         "UTF-16 LE without"},
        {"17 of 20 NULs", utf16le("abcdefghijklmnopq") + "rstuvw",
         utf16le("abcdefghijklmnopq") + "rstuvw", ""},
        {"1 NUL on the other side", utf16le("abcdefghijklmnopqrs") + std::string("\0\0", 2),
         "abcdefghijklmnopqrs" + std::string("\0", 1), "UTF-16 LE without"},
        {"2 NULs on the other side", utf16le("abcdefghijklmnopqr") + std::string("\0\0\0\0", 4),
         utf16le("abcdefghijklmnopqr") + std::string("\0\0\0\0", 4), ""},
        {"4 bytes: may be UTF-16", utf16le("ab"), "ab", "UTF-16 LE without"},
        {"3 bytes: too short to tell", std::string("a\0b", 3), std::string("a\0b", 3), ""},
        // A surrogate pair ending exactly at the text's end, and with its mark.
        {"a pair at the end",
         std::string("\xFF\xFE"
                     "a\0\x3D\xD8\x00\xDE",
                     8),
         "a\xF0\x9F\x98\x80", "UTF-16 LE (byte-order mark"},
        {"an odd byte dropped",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a", "UTF-16 LE (byte-order mark"},
    };
    for (const Decoding& d : table) {
        const formats::DecodedText got = formats::to_utf8(d.bytes, "f.txt");
        EXPECT_EQ(got.text, d.text) << d.why;
        if (d.note.empty())
            EXPECT_EQ(got.note, "") << d.why;
        else
            EXPECT_EQ(got.note.rfind(d.note, 0), 0u) << d.why << ": " << got.note;
    }
    EXPECT_NE(formats::to_utf8(std::string("\xFF\xFE"
                                           "a\0b",
                                           5),
                               "f")
                  .note.find("last byte"),
              std::string::npos);
    EXPECT_THROW(formats::to_utf8(std::string("\xFF\xFE\x3D\xD8", 4), "f"), formats::InputError);

    // What a message quotes: controls and 7F as \xHH, a space and ~ as they are.
    EXPECT_EQ(formats::printable(std::string("\x1F \x7E\x7F\xC3", 5)), "\\x1F ~\\x7F\\xC3");
}

formats::Table column_of(const std::vector<std::string>& values) {
    formats::Table t;
    t.places = "row";
    for (std::size_t i = 0; i < values.size(); ++i) {
        formats::Record r;
        r.line = static_cast<int>(i) + 2;
        r.fields = {values[i]};
        t.rows.push_back(r);
    }
    return t;
}

struct Jump {
    const char* why;
    std::vector<std::string> values;
    std::size_t said;
};

TEST(Boundaries, ThousandFoldJumpWithinHalfADecadeAndAboveItsFloor) {
    const std::vector<Jump> table = {
        {"1000 times", {"1.044", "1044"}, 1},
        {"a thousandth", {"1044", "1.044"}, 1},
        {"3150 times", {"1", "3150"}, 1},
        {"3170 times: past half a decade", {"1", "3170"}, 0},
        {"317 times", {"1", "317"}, 1},
        {"315 times: short of half a decade", {"1", "315"}, 0},
        // The larger of the pair at a tenth of the column's largest value, and below it.
        {"at the floor", {"0.01", "10", "100"}, 1},
        {"below the floor", {"0.00999", "9.99", "100"}, 0},
        {"a zero is no ratio", {"0", "1000"}, 0},
        {"one value", {"1000"}, 0},
    };
    for (const Jump& j : table)
        EXPECT_EQ(formats::value_jumps(column_of(j.values), 0).size(), j.said) << j.why;
    // The band's ends themselves belong to it.
    const double high = formats::JUMP_RATIO * formats::JUMP_SPREAD;
    const double low = formats::JUMP_RATIO / formats::JUMP_SPREAD;
    char text[2][40];
    std::snprintf(text[0], sizeof text[0], "%.17g", high);
    std::snprintf(text[1], sizeof text[1], "%.17g", low);
    EXPECT_EQ(formats::value_jumps(column_of({"1", text[0]}), 0).size(), 1u) << text[0];
    EXPECT_EQ(formats::value_jumps(column_of({"1", text[1]}), 0).size(), 1u) << text[1];
}

// Points t = 0, 1, ... with y = slope t + the residual pattern e (which has no slope of its
// own): the slope's standard error is sqrt(sum e^2 / (n - 2) / sum (t - mean)^2).
std::vector<formats::SourcePoint> points_with(double slope, const std::vector<double>& e) {
    std::vector<formats::SourcePoint> out;
    for (std::size_t i = 0; i < e.size(); ++i) {
        formats::SourcePoint p;
        p.time = static_cast<double>(i);
        p.value = 10.0 + slope * static_cast<double>(i) + e[i];
        p.place = static_cast<int>(i) + 1;
        out.push_back(p);
    }
    return out;
}

double standard_error_of(const std::vector<double>& e) {
    const double n = static_cast<double>(e.size()), mean = (n - 1.0) / 2.0;
    double see = 0.0, stt = 0.0;
    for (std::size_t i = 0; i < e.size(); ++i)
        see += e[i] * e[i], stt += (i - mean) * (i - mean);
    return std::sqrt(see / (n - 2.0) / stt);
}

TEST(Boundaries, FlatWellFromFourPointsAndWithinThreeStandardErrors) {
    // e orthogonal to 1 and t: (1, -1, -1, 1) on four points, (1, -2, 1) on three.
    const std::vector<double> four = {0.1, -0.1, -0.1, 0.1}, three = {0.1, -0.2, 0.1};
    const double se4 = standard_error_of(four), se3 = standard_error_of(three);
    struct Row {
        const char* why;
        std::vector<formats::SourcePoint> points;
        double slope;
        bool flat;
    };
    const std::vector<Row> table = {
        {"four points, 2.9 se", points_with(2.9 * se4, four), 2.9 * se4, true},
        {"four points, 3.1 se", points_with(3.1 * se4, four), 3.1 * se4, false},
        {"four points, -2.9 se", points_with(-2.9 * se4, four), -2.9 * se4, true},
        {"three points, 0.5 se", points_with(0.5 * se3, three), 0.5 * se3, false},
    };
    for (const Row& r : table) {
        const formats::SlopeFit fit = formats::line_slope(r.points);
        if (r.points.size() == 4) {
            EXPECT_NEAR(fit.standard_error, se4, 1e-12) << r.why;
            EXPECT_NEAR(fit.slope, r.slope, 1e-12) << r.why;
        }
        formats::Dataset set;
        formats::SourceCurve c;
        c.name = "A1";
        c.measured = formats::Measured::SUBSTRATE;
        c.points = r.points;
        set.curves.push_back(c);
        formats::select_curves(set, formats::CurveChoice{});
        EXPECT_EQ(set.curves.empty(), r.flat) << r.why;
    }
}

}  // namespace

namespace {

std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const formats::InputError& e) {
        return e.what();
    }
    return "";
}

// A SoftMax Pro kinetic export in plate format: two reads of `rows` grid lines under plate
// columns `columns`, the Plate: line giving the grid's first row where `first_row` > 0.
std::string plate_format(const std::vector<std::string>& columns, int rows, int first_row) {
    std::string plate = "Plate:\tP\t1,1\tPlateFormat\tKinetic\tAbsorbance\tRaw\tFALSE";
    for (int f = 8; f < 19; ++f)
        plate += "\t";
    plate += "\t" + (first_row > 0 ? std::to_string(first_row) : std::string()) + "\n";
    std::string text = "##BLOCKS= 1\n" + plate + "Time(hh:mm:ss)\tTemperature(C)";
    for (const std::string& c : columns)
        text += "\t" + c;
    text += "\n";
    for (const char* time : {"0:00", "0:20"}) {
        for (int r = 0; r < rows; ++r) {
            text += r == 0 ? std::string(time) + "\t37.0" : "\t";
            for (std::size_t c = 0; c < columns.size(); ++c)
                text += time[2] == '0' ? "\t0.50" : "\t0.40";
            text += "\n";
        }
        text += "\n";
    }
    return text + "~End\n";
}

std::vector<std::string> numbered(int first, int last) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n)
        out.push_back(std::to_string(n));
    return out;
}

TEST(Boundaries, PlateWellsAndExportGridsUpToA1536WellPlate) {
    // Rows A-Z then AA-AF (32), columns 1-48, at most three digits.
    const std::vector<std::pair<std::string, std::string>> wells = {
        {"Z48", "Z48"}, {"AA1", "AA1"},  {"AF48", "AF48"}, {"AG1", ""}, {"A49", ""},
        {"A0", ""},     {"A048", "A48"}, {"A0048", ""},    {"BA1", ""}, {"A 1", "A1"}};
    for (const auto& [text, well] : wells)
        EXPECT_EQ(formats::canonical_well(text).value_or(""), well) << text;

    formats::TableOptions options;
    options.conc_unit = formats::concentration_unit("mM");
    struct Grid {
        const char* why;
        std::vector<std::string> columns;
        int rows, first_row;
        std::string last;   // the last well read
        std::string error;  // or the start of the refusal's reason
    };
    std::vector<std::string> forty_nine = numbered(1, 48);
    forty_nine.push_back("1");
    const std::vector<Grid> table = {
        {"48 columns", numbered(1, 48), 2, 0, "B48", ""},
        {"49 columns", forty_nine, 2, 0, "", "more than 48 plate columns in the first grid"},
        {"column 49", {"1", "49"}, 2, 0, "", "column 4: '49' is not a plate column number"},
        {"32 rows", {"1"}, 32, 0, "AF1", ""},
        {"33 rows", {"1"}, 33, 0, "", "a read of 33 lines, more than a plate's 32 rows"},
        {"row 32 alone", {"1"}, 1, 32, "AF1", ""},
        {"two rows from row 32", {"1"}, 2, 32, "", "grids of 2 rows from row 32"},
    };
    for (const Grid& g : table) {
        const std::string text = plate_format(g.columns, g.rows, g.first_row);
        const std::string error = message_of([&] { formats::read_table(text, "p.txt", options); });
        if (!g.error.empty()) {
            EXPECT_NE(error.find(g.error), std::string::npos) << g.why << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << g.why;
        const formats::Dataset set = formats::read_table(text, "p.txt", options);
        ASSERT_EQ(set.curves.size(), g.columns.size() * static_cast<std::size_t>(g.rows)) << g.why;
        EXPECT_EQ(set.curves.back().well, g.last) << g.why;
        EXPECT_EQ(set.curves.back().points.size(), 2u) << g.why;
    }
    // The export is told by its first line among the first 20: after 19 blank lines, not 20.
    const std::string export_text = plate_format({"1", "2"}, 1, 0);
    EXPECT_EQ(formats::read_table(std::string(19, '\n') + export_text, "p.txt", options).format,
              "SoftMax Pro text export");
    EXPECT_NE(message_of([&] {
                  const formats::Dataset set =
                      formats::read_table(std::string(20, '\n') + export_text, "p.txt", options);
                  if (set.format == "SoftMax Pro text export") throw formats::InputError("told");
              }),
              "told");
}

}  // namespace

namespace {

formats::SourceCurve source_curve(const std::string& name, std::vector<formats::SourcePoint> p) {
    formats::SourceCurve c;
    c.name = name;
    c.conc = *formats::concentration_unit("uM");
    c.time = *formats::time_unit("s");
    c.places = "line";
    c.points = std::move(p);
    return c;
}

velkor_import::Problem built(std::vector<formats::SourceCurve> curves,
                             velkor_import::S0From from = velkor_import::S0From::nominal) {
    velkor_import::BuildOptions o;
    o.s0_from = from;
    o.time_unit = formats::time_unit("s");
    o.conc_unit = formats::concentration_unit("uM");
    return velkor_import::build_problem(formats::Dataset{"t.csv", "table", "", curves, {}, {}, {}},
                                        o);
}

// Each curve's own time origin, S0, enzyme and product's stoichiometry, all different.
TEST(Boundaries, TheImportKeepsEachCurvesOwnOriginS0AndEnzyme) {
    struct Own {
        double first_time, first_value, enzyme;
    };
    const std::vector<Own> own = {{3, 40, 1.5}, {7, 20, 0.25}, {12, 80, 4}};
    std::vector<formats::SourceCurve> curves;
    for (std::size_t c = 0; c < own.size(); ++c) {
        const Own& o = own[c];
        curves.push_back(
            source_curve("c" + std::to_string(c), {{o.first_time, o.first_value, 2},
                                                   {o.first_time + 10, 0.8 * o.first_value, 3},
                                                   {o.first_time + 20, 0.6 * o.first_value, 4}}));
        curves.back().enzyme = o.enzyme;
        curves.back().enzyme_unit = *formats::concentration_unit("uM");
    }
    const velkor_import::Problem shifted = built(curves, velkor_import::S0From::first);
    ASSERT_EQ(shifted.curves.size(), own.size());
    for (std::size_t c = 0; c < own.size(); ++c) {
        const velkor_import::ProblemCurve& p = shifted.curves[c];
        EXPECT_EQ(p.time_shift, own[c].first_time) << c;
        EXPECT_EQ(p.s0, own[c].first_value) << c;
        ASSERT_TRUE(p.enzyme.has_value()) << c;
        EXPECT_EQ(*p.enzyme, own[c].enzyme) << c;
        ASSERT_EQ(p.points.size(), 3u) << c;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(p.points[i].time, 10.0 * static_cast<double>(i), 1e-12) << c;
    }

    // Products, each with its own S0 and stoichiometry: written as S0 - P / n.
    const std::vector<std::pair<double, double>> product = {{50, 1}, {20, 2}, {80, 3}};
    std::vector<formats::SourceCurve> products;
    for (std::size_t c = 0; c < product.size(); ++c) {
        products.push_back(source_curve("p" + std::to_string(c), {{0, 0, 2}, {10, 6, 3}}));
        products.back().measured = formats::Measured::PRODUCT;
        products.back().nominal_s0 = product[c].first;
        products.back().nominal_from = "header";
        products.back().stoichiometry = product[c].second;
    }
    const velkor_import::Problem written = built(products);
    ASSERT_EQ(written.curves.size(), product.size());
    for (std::size_t c = 0; c < product.size(); ++c) {
        EXPECT_EQ(written.curves[c].s0, product[c].first) << c;
        EXPECT_NEAR(written.curves[c].points[1].value, product[c].first - 6 / product[c].second,
                    1e-12)
            << c;
    }
}

// The first sample within a factor of 2 of the nominal S0, both ends included; a curve of
// MAX_POINTS points with its point 0, and one more.
TEST(Boundaries, TheImportsFirstSampleFactorAndPointsPerCurve) {
    struct Row {
        const char* why;
        double first;
        std::string error;
    };
    const std::vector<Row> table = {
        {"twice S0", 100, ""},
        {"past twice S0", 100.01, "2.0002 times S0"},
        {"half S0", 25, ""},
        {"below half S0", 24.99, "2.0008 times below S0"},
    };
    for (const Row& r : table) {
        formats::SourceCurve c = source_curve("A1", {{0, r.first, 2}, {30, r.first * 0.9, 3}});
        c.nominal_s0 = 50;
        c.nominal_from = "header";
        const std::string error = message_of([&] { built({c}); });
        if (r.error.empty())
            EXPECT_EQ(error, "") << r.why;
        else
            EXPECT_NE(error.find(r.error), std::string::npos) << r.why << ": " << error;
    }
    for (const std::size_t n : {velkor_import::MAX_POINTS, velkor_import::MAX_POINTS + 1}) {
        std::vector<formats::SourcePoint> p;
        for (std::size_t i = 0; i < n; ++i)
            p.push_back({static_cast<double>(i), 100.0 - 0.01 * static_cast<double>(i),
                         static_cast<int>(i) + 2});
        const formats::SourceCurve c = source_curve("A1", p);
        const std::string error = message_of([&] { built({c}, velkor_import::S0From::first); });
        if (n == velkor_import::MAX_POINTS)
            EXPECT_EQ(error, "");
        else
            EXPECT_EQ(error, "t.csv: curve 'A1' has 1025 points: a curve file holds at most 1024");
    }
}

}  // namespace

namespace {

// A layout grid "S0 (uM)" of `columns` plate columns and `rows` rows, the last well 7 uM.
std::string layout_grid(int columns, int rows) {
    std::string text = "S0 (uM)";
    for (int c = 1; c <= columns; ++c)
        text += "," + std::to_string(c);
    text += "\n";
    for (int r = 0; r < rows; ++r) {
        text += r < 26 ? std::string(1, static_cast<char>('A' + r))
                       : "A" + std::string(1, static_cast<char>('A' + r - 26));
        text += std::string(static_cast<std::size_t>(columns - 1), ',') +
                (r == rows - 1 ? ",7\n" : ",\n");
    }
    return text;
}

TEST(Boundaries, LayoutGridsFromThreeToFortyEightColumnsAndUpTo32Rows) {
    struct Row {
        int columns, rows;
        std::string last;   // the well of the one entry
        std::string error;  // or the refusal
    };
    const std::vector<Row> table = {
        {3, 1, "A3", ""},
        {2, 1, "", "map.csv:1: no column 'well'"},
        {48, 32, "AF48", ""},
        {49, 1, "", "map.csv:1: no column 'well'"},
        // Row AG is no plate's: the grid ends at AF, and its one value is not read.
        {3, 33, "", "plate grids ('S0 (uM)') but no well holds a value"},
    };
    for (const Row& r : table) {
        const std::string text = layout_grid(r.columns, r.rows);
        const std::string error =
            message_of([&] { formats::read_plate_layout(text, "map.csv", std::nullopt); });
        const std::string what = std::to_string(r.columns) + " x " + std::to_string(r.rows);
        if (!r.error.empty()) {
            EXPECT_NE(error.find(r.error), std::string::npos) << what << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << what;
        const formats::PlateLayout layout =
            formats::read_plate_layout(text, "map.csv", std::nullopt);
        ASSERT_EQ(layout.entries.size(), 1u) << what;
        EXPECT_EQ(layout.entries[0].well, r.last) << what;
        EXPECT_EQ(*layout.entries[0].s0, 7.0) << what;
    }
}

}  // namespace

namespace {

// A text of 200 bytes may hold 1 % of control characters and one more (3); 4 are no text. A
// form feed is no control here, DEL is one, and a NUL is never text.
TEST(Boundaries, ATextHoldsAtMostOnePercentOfControlsAndOne) {
    const auto text_with = [](const std::string& controls) {
        std::string text(200 - controls.size(), 'x');
        for (std::size_t i = 0; i < controls.size(); ++i)
            text[10 * (i + 1)] = '\n', text.insert(10 * (i + 1) + 1, 1, controls[i]);
        return text.substr(0, 200);
    };
    struct Row {
        const char* why;
        std::string controls;
        std::string error;
    };
    const std::vector<Row> table = {
        {"three", "\x01\x02\x1B", ""},
        {"four", "\x01\x02\x1B\x7F", "t.txt: not text (4 control characters)"},
        {"form feeds", "\f\f\f\f\f", ""},
        {"a NUL", std::string(1, '\0'), "t.txt: not text (it holds NUL bytes)"},
    };
    for (const Row& r : table) {
        const std::string text = text_with(r.controls);
        ASSERT_EQ(text.size(), 200u) << r.why;
        const std::string error = message_of([&] { formats::sniff_source(text, "t.txt"); });
        if (r.error.empty())
            EXPECT_EQ(error, "") << r.why;
        else
            EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.why << ": " << error;
    }
}

}  // namespace
