// Lab files as they come, at the level of the curves read: encodings, kinds of file, workbooks,
// EnzymeML v1 archives and v2 terms, product courses, layouts, the choice of wells, and the
// check of a first sample against its nominal S0.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "formats/curve_selection.h"
#include "formats/enzymeml_archive.h"
#include "formats/enzymeml_reader.h"
#include "formats/plate_layout.h"
#include "formats/source_kind.h"
#include "formats/table_reader.h"
#include "formats/text_encoding.h"
#include "formats/workbook.h"
#include "import/import_run.h"
#include "import/problem_builder.h"
#include "tests/formats/zip_builder.h"

namespace {

using formats::InputError;
using nlohmann::json;
using testing_support::zip_of;

// Runs f and returns the text of the InputError it throws. Any other exception type escapes to
// gtest and fails the test there.
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const InputError& e) {
        return e.what();
    }
    // Reached only when f returns normally. No expected message equals this text, so an EXPECT_EQ
    // shows the missing error, and the find() checks get npos.
    return "(no error)";
}

// Writes each UTF-16 code unit as two bytes in the chosen order, after an optional byte-order
// mark. A character above U+FFFF already sits in the u16string as two units, so no pairing is done
// here.
std::string utf16(const std::u16string& text, bool little_endian, bool mark = true) {
    // With mark false the bytes start straight with the text, which is how the unmarked case below
    // is built.
    std::string bytes = mark ? (little_endian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char16_t c : text) {
        // lo is the unit's low 8 bits and hi its high 8. For example, U+00B5 gives lo 0xB5 and hi
        // 0x00, written B5 00 in little-endian order or 00 B5 in big-endian.
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        bytes += little_endian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return bytes;
}

}  // namespace

TEST(TextEncoding, Utf16WithAndWithoutMarkWindows1252AndPrintableMessages) {
    // "µ" is U+00B5 (C2 B5 in UTF-8); U+1F600 is the pair D83D DE00 (F0 9F 98 80).
    const std::u16string text = u"t\u00b5\U0001F600\r\n";
    const std::string utf8 = "t\xC2\xB5\xF0\x9F\x98\x80\r\n";
    // Both byte orders must decode to the same UTF-8; only the note differs, naming the mark that
    // was seen.
    for (bool le : {true, false}) {
        // The second argument is the name put in front of error messages, as the "f: ..." text
        // below shows.
        const formats::DecodedText d = formats::to_utf8(utf16(text, le), "f");
        EXPECT_EQ(d.text, utf8);
        // The note tells which decoding was used, so a reader of the import's notes can see it.
        EXPECT_EQ(d.note, le ? "UTF-16 LE (byte-order mark FF FE), read as such"
                             : "UTF-16 BE (byte-order mark FE FF), read as such");
    }
    // With no byte-order mark, the bytes are still expected to come back as the plain text.
    EXPECT_EQ(formats::to_utf8(utf16(u"Time\tA1\r\n0\t1\r\n", true, false), "f").text,
              "Time\tA1\r\n0\t1\r\n");
    // A cut-off file: half a character at the end is dropped, and said.
    const formats::DecodedText cut = formats::to_utf8(utf16(u"ab", true) + "c", "f");
    // "ab" with a mark is FF FE 61 00 62 00, six bytes. The appended "c" makes seven, and that odd
    // last byte is the one dropped.
    EXPECT_EQ(cut.text, "ab");
    // Only part of the note is checked, so its wording around the dropped byte may change.
    EXPECT_NE(cut.note.find("its last byte, half a character, dropped"), std::string::npos);
    // The bytes are FF FE, 61 00, then 00 DC, so the unit at byte offset 4 is 0xDC00, a trailing
    // surrogate with nothing leading it. The two-argument std::string keeps the leading NUL, where
    // a plain literal would stop.
    EXPECT_EQ(
        message_of([] { formats::to_utf8(utf16(u"a", true) + std::string("\x00\xDC", 2), "f"); }),
        "f: not valid UTF-16 LE: a lone surrogate at byte 4");
    // Latin-1 and Windows-1252 differ only at 80-9F: 0x80 is the euro sign in the latter.
    EXPECT_EQ(formats::to_utf8("T\xB0", "f").note, "not UTF-8: read as Latin-1 (ISO 8859-1)");
    // 0x80 is not valid UTF-8 and falls in 80-9F, so the Windows-1252 reading is chosen, unlike
    // the 0xB0 on the line above.
    const formats::DecodedText euro = formats::to_utf8("5 \x80", "f");
    EXPECT_EQ(euro.text, "5 \xE2\x82\xAC");
    // The note names the fallback encoding chosen, so the reading is stated rather than silent.
    EXPECT_EQ(euro.note, "not UTF-8: read as Windows-1252");
    // The length 9 keeps the embedded NUL. NUL, the newline and the byte FF each become \xHH with
    // upper-case digits, while printable ASCII stays as it is.
    EXPECT_EQ(formats::printable(std::string("col\0umn\n\xFF", 9)), "col\\x00umn\\x0A\\xFF");
}

TEST(SourceKind, ToldByTheFirstBytesAndOtherKindsNamed) {
    using formats::SourceKind;
    // Whitespace and line breaks before the opening brace do not stop the text being taken as
    // JSON.
    EXPECT_EQ(formats::sniff_source(" \r\n{}", "d").kind, SourceKind::enzymeml_json);
    // A UTF-16 file with a mark is still taken as JSON, so the kind is judged after decoding.
    EXPECT_EQ(formats::sniff_source(utf16(u"{}", true), "d").kind, SourceKind::enzymeml_json);
    EXPECT_EQ(formats::sniff_source("Time,A\n0,1\n", "t").kind, SourceKind::text);
    // A ZIP is told apart by the entries it holds: xl/workbook.xml makes it a workbook, and
    // manifest.xml below makes it an archive.
    EXPECT_EQ(formats::sniff_source(zip_of({{"xl/workbook.xml", "<workbook/>"}}), "w").kind,
              SourceKind::workbook);
    EXPECT_EQ(formats::sniff_source(zip_of({{"manifest.xml", "<omexManifest/>"}}), "a").kind,
              SourceKind::enzymeml_archive);
    // These leading bytes must lead sniff_source to the legacy-workbook refusal. The two trailing
    // characters only pad the input.
    EXPECT_EQ(message_of([] { formats::sniff_source("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1xx", "x"); }),
              "x: a legacy binary workbook (.xls), not read: save it as .xlsx or as CSV");
    // A ZIP holding content.xml is named and refused rather than tried as a workbook.
    EXPECT_EQ(message_of([] {
                  formats::sniff_source(zip_of({{"content.xml", "<x/>"}}), "o");
              }),
              "o: an OpenDocument file (a ZIP holding content.xml), not read: save it as .xlsx or "
              "as CSV");
    // An XML document with an sbml root and no archive around it is refused, and the message
    // points to the archive.
    EXPECT_EQ(message_of([] { formats::sniff_source("<?xml?><sbml/>", "s"); }),
              "s: an SBML document alone: EnzymeML v1 is read from its archive (.omex), which "
              "holds the SBML and the data");
    // The explicit length 8 keeps the NUL inside the CSV. Only the start of the message is
    // checked, through find.
    EXPECT_NE(message_of([] {
                  formats::sniff_source(std::string("a,b\n1,\0\n", 8), "n");
              }).find("n: not text (it holds NUL bytes)"),
              std::string::npos);
}

namespace {

// The main spreadsheet namespace, set as the default namespace of each part that workbook_of
// writes.
const char* const MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// The relationships namespace, bound to the r prefix for r:id and used as the stem of every
// relationship Type.
const char* const RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook whose first sheet ("Data") is stored as sheet2.xml with an absolute target.
std::string workbook_of(const std::string& data_sheet) {
    // Attribute text that makes MAIN the default namespace and binds RELS to r. It is pasted into
    // each root element.
    const std::string ns = std::string("xmlns=\"") + MAIN + "\" xmlns:r=\"" + RELS + "\"";
    // Each relationship starts with this, and the caller appends the type suffix (/worksheet,
    // /styles and so on).
    const std::string rel = std::string("<Relationship Type=\"") + RELS;
    // The chain of parts runs as follows. _rels/.rels points to xl/workbook.xml, whose sheets list
    // has Data (rId2) before Notes (rId1). The workbook's rels map rId2 to an absolute path and
    // rId1 to a relative one. cellXfs gives indices 0-3 the formats 0, 21, 164 and 14, so a cell's
    // s attribute picks its format by position.
    return zip_of(
        {{"_rels/.rels", "<Relationships>" + rel +
                             "/officeDocument\" Id=\"r\" Target=\"xl/workbook.xml\"/>"
                             "</Relationships>"},
         {"xl/workbook.xml", "<workbook " + ns +
                                 "><sheets><sheet name=\"Data\" sheetId=\"2\" r:id=\"rId2\"/>"
                                 "<sheet name=\"Notes\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                 "</workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships>" + rel + "/worksheet\" Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>" +
              rel + "/worksheet\" Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/>" + rel +
              "/sharedStrings\" Id=\"rId3\" Target=\"sharedStrings.xml\"/>" + rel +
              "/styles\" Id=\"rId4\" Target=\"styles.xml\"/></Relationships>"},
         {"xl/sharedStrings.xml",
          "<sst " + ns +
              "><si><t>Time</t></si><si><r><t xml:space=\"preserve\">S0 </t></r><r><t>10 uM"
              "</t></r></si><si><t>Read_x000D_at</t></si></sst>"},
         {"xl/styles.xml",
          "<styleSheet " + ns +
              "><numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]&quot;h&quot;"
              "mm\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"21\"/>"
              "<xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
         {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData/></worksheet>"},
         {"xl/worksheets/sheet2.xml",
          "<worksheet " + ns + "><sheetData>" + data_sheet + "</sheetData></worksheet>"}});
}

}  // namespace

TEST(Workbook, FirstSheetCellsAsShownAndTimesAsClockTimes) {
    // Row 3 holds A1 "Read\rat", B1 a date (45306 is 2024-01-15), C1 a duration [h] of 1.5 days.
    // Times of day drop whole days: 2.0104166... is 0:15:00 (Gen5's two-day offset).
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>S0 20 uM</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>2.0104166666666665</v></c><c r=\"B2\"><v>9.5</v></c>"
        "<c r=\"C2\" t=\"e\"><v>#DIV/0!</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>2.0208333333333335</v></c><c r=\"B3\"><v>9</v></c>"
        "<c r=\"C3\"><f>B3*2</f><v>18.5</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>2</v></c><c r=\"B5\" s=\"3\"><v>45306</v></c>"
        "<c r=\"C5\" s=\"2\"><v>1.5</v></c></row>";
    // Shared string 1 is two rich-text runs joined, with "S0 " keeping its space through
    // xml:space, so the header reads "S0 10 uM". C1 comes from an inline string.
    const formats::Table t = formats::read_workbook_table(workbook_of(rows), "w.xlsx", {});
    EXPECT_EQ(t.header, (std::vector<std::string>{"Time", "S0 10 uM", "S0 20 uM"}));
    // Only rows 2 and 3 count: the missing row 4 ends the table, so row 5 is left out and noted.
    ASSERT_EQ(t.rows.size(), 2u);
    // A2 uses style 1, which is format 21. 2.0104166... days less the 2 whole days is 0.0104166 x
    // 86400 = 900 s, shown as 0:15:00. The error cell keeps its text.
    EXPECT_EQ(t.rows[0].fields, (std::vector<std::string>{"0:15:00", "9.5", "#DIV/0!"}));
    // C3 holds the formula B3*2, but the cached 18.5 is read, not the 18 the formula would give.
    EXPECT_EQ(t.rows[1].fields, (std::vector<std::string>{"0:30:00", "9", "18.5"}));
    // line keeps the sheet's own row number, 3, not the record's index.
    EXPECT_EQ(t.rows[1].line, 3);
    // "Data" comes first by its place in the sheets list, even though its sheetId is 2 and its
    // part is sheet2.xml.
    EXPECT_EQ(t.notes[0], "workbook, sheet 'Data' (the first of 2)");
    // The notes come in order: the sheet choice first, then the rows past the table's end.
    EXPECT_EQ(t.notes[1], "row 5 below the table's end (a blank row) not read");
    // The second argument keeps whole days: 1.5 days is 36 hours elapsed, or 12:00:00 as a time of
    // day.
    EXPECT_EQ(formats::clock_text(1.5, true), "36:00:00");
    EXPECT_EQ(formats::clock_text(1.5, false), "12:00:00");
    // 30.25 / 86400 of a day is 30.25 s. The fractional seconds are kept, and the hours are not
    // padded.
    EXPECT_EQ(formats::clock_text(30.25 / 86400, false), "0:00:30.25");
    // The error cell is a point not read; the curves are in the unit of their headers.
    const formats::Dataset set = formats::read_workbook(workbook_of(rows), "w.xlsx", {});
    // Columns B and C each give a curve; column A is the time.
    ASSERT_EQ(set.curves.size(), 2u);
    // Column C's error cell at sheet row 2 is left out with its text as the reason, while its row
    // 3 value is still read.
    EXPECT_EQ(set.curves[1].left_out[0].where, "row 2");
    EXPECT_EQ(set.curves[1].left_out[0].reason, "'#DIV/0!' (no value)");
    // The second time, 0:30:00, is 0.0208333 x 86400 = 1800 s.
    EXPECT_EQ(set.curves[0].points[1].time, 1800.0);
    formats::TableOptions other;
    // A sheet name that matches no sheet makes the reader list every sheet in workbook order.
    other.sheet = "Nothing";
    EXPECT_EQ(message_of([&] { formats::read_workbook(workbook_of(rows), "w.xlsx", other); }),
              "w.xlsx: no sheet 'Nothing'; its sheets: 'Data', 'Notes'");
}

TEST(Workbook, EscapedCharactersAtEachEdgeOfUtf8sLengths) {
    // _xHHHH_ is the character U+HHHH, its UTF-8 one, two or three bytes long by its code.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"a_x007F_", "a\x7F"},
        {"b_x0080_", "b\xC2\x80"},
        {"c_x00E9_", "c\xC3\xA9"},
        {"d_x07FF_", "d\xDF\xBF"},
        {"e_x0800_", "e\xE0\xA0\x80"},
        {"f_x20AC_", "f\xE2\x82\xAC"},
        {"g_x005F_x0041_", "g_x0041_"},  // an escaped underscore keeps what follows as written
        {"_x0041_h", "Ah"},              // at the start, and ending one short of the end
        {"i_x0041", "i_x0041"},          // cut off: as written
        {"j_x00G1_", "j_x00G1_"},        // no hexadecimal number: as written
    };
    // Column A is Time with the value 0, so each escaped header below has a data row under it.
    std::string header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Time</t></is></c>";
    std::string values = "<row r=\"2\"><c r=\"A2\"><v>0</v></c>";
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Columns B through K, one per case: ten cases fit in single letters.
        const std::string column(1, static_cast<char>('B' + i));
        header +=
            "<c r=\"" + column + "1\" t=\"inlineStr\"><is><t>" + table[i].first + "</t></is></c>";
        values += "<c r=\"" + column + "2\"><v>1</v></c>";
    }
    const formats::Table t = formats::read_workbook_table(
        workbook_of(header + "</row>" + values + "</row>"), "w.xlsx", {});
    // One header per case plus the Time column.
    ASSERT_EQ(t.header.size(), table.size() + 1);
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(t.header[i + 1], table[i].second) << table[i].first;
}

// A sheet's last column (XFD) and row (1048576), and the last day a date shows (9999-12-31):
// each read, and one past it refused or shown as the number it is.
TEST(Workbook, TheSheetsLastColumnRowAndDay) {
    // Reads every sheet (empty name, false flag) and returns the error text. When the file is
    // accepted the text is "(no error)", where find gives npos.
    const auto error_of = [](const std::string& rows) {
        return message_of(
            [&] { formats::read_workbook_sheets(workbook_of(rows), "w.xlsx", "", false); });
    };
    const std::string refused = "expected a cell reference after the one before";
    // XFD, column 16384, is the last a sheet allows, so it raises no reference error; XFE, one
    // past it, does.
    EXPECT_EQ(error_of("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>").find(refused),
              std::string::npos);
    EXPECT_NE(error_of("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>").find(refused),
              std::string::npos);
    // Row 1048576 is the last sheet row and reads with no order error; 1048577 is reported as out
    // of order.
    EXPECT_EQ(error_of("<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>").find("order"),
              std::string::npos);
    EXPECT_NE(error_of("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>")
                  .find("row 1048577 out of order"),
              std::string::npos);

    // Style 3 is a date (format 14): the day before the end shows as a date, the end as is.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" s=\"3\"><v>2958465</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"3\"><v>2958466</v></c></row>";
    // Both rows use style 3, which the styles part maps to format 14.
    const formats::WorkbookSheets w =
        formats::read_workbook_sheets(workbook_of(rows), "w.xlsx", "", false);
    ASSERT_EQ(w.sheets.size(), 1u);
    ASSERT_EQ(w.sheets[0].records.size(), 2u);
    // 2958465 still falls on a day in year 9999, so it is shown as a date containing "9999".
    EXPECT_NE(w.sheets[0].records[0].fields[0].find("9999"), std::string::npos)
        << w.sheets[0].records[0].fields[0];
    // One day further has no date to show, so the serial number is kept as its text.
    EXPECT_EQ(w.sheets[0].records[1].fields[0], "2958466");
}

namespace {

// A v1 archive: units with the writers' slip on litre and second, the substrate s0 in two
// replicate columns, the product s1 (stoichiometry 2) and the enzyme p0 at 50 nM.
std::string archive(bool substrate_columns) {
    // Unit definitions whose names and base units can disagree. u3 is named min, but its second
    // has scale 1 and multiplier 60, which is 60 x 10^1 = 600 s against the 60 s of the name.
    const std::string slip =
        "<unitDefinition id=\"u1\" name=\"umole / l\"><listOfUnits>"
        "<unit kind=\"litre\" exponent=\"-1\" scale=\"1\" multiplier=\"1\"/>"
        "<unit kind=\"mole\" exponent=\"1\" scale=\"-6\" multiplier=\"1\"/></listOfUnits>"
        "</unitDefinition><unitDefinition id=\"u2\" name=\"nmole / l\"><listOfUnits>"
        "<unit kind=\"litre\" exponent=\"-1\" scale=\"1\" multiplier=\"1\"/>"
        "<unit kind=\"mole\" exponent=\"1\" scale=\"-9\" multiplier=\"1\"/></listOfUnits>"
        "</unitDefinition><unitDefinition id=\"u3\" name=\"min\"><listOfUnits>"
        "<unit kind=\"second\" exponent=\"1\" scale=\"1\" multiplier=\"60\"/></listOfUnits>"
        "</unitDefinition>";
    // true gives two replicate columns, a and b, of the substrate s0 at indices 1 and 2; false
    // gives one column of the product s1 at index 1.
    const std::string columns =
        substrate_columns
            ? "<e:column replica=\"a\" species=\"s0\" type=\"conc\" unit=\"u1\" index=\"1\"/>"
              "<e:column replica=\"b\" species=\"s0\" type=\"conc\" unit=\"u1\" index=\"2\"/>"
            : "<e:column replica=\"p\" species=\"s1\" type=\"conc\" unit=\"u1\" index=\"1\"/>";
    // Format f0 puts time at index 0, the chosen columns after it, and a calculated s0 column at
    // index 3. Measurement m0 sets p0 to 50 in u2 and s0 to 20 in u1. The reaction has s0 with
    // stoichiometry 1 and s1 with 2.
    const std::string sbml =
        "<sbml xmlns=\"http://www.sbml.org/sbml/level3/version2/core\"><model>"
        "<listOfUnitDefinitions>" +
        slip +
        "</listOfUnitDefinitions><listOfSpecies>"
        "<species id=\"p0\" sboTerm=\"SBO:0000252\"/><species id=\"s0\"/><species id=\"s1\"/>"
        "</listOfSpecies><listOfReactions><annotation>"
        "<e:data xmlns:e=\"http://sbml.org/enzymeml/version1\"><e:listOfFormats>"
        "<e:format id=\"f0\"><e:column type=\"time\" unit=\"u3\" index=\"0\"/>" +
        columns +
        "<e:column species=\"s0\" type=\"conc\" unit=\"u1\" index=\"3\" isCalculated=\"True\"/>"
        "</e:format></e:listOfFormats><e:listOfMasurements>"
        "<e:measurement id=\"m0\" name=\"S0 20 uM\" file=\"file0\">"
        "<e:initConc protein=\"p0\" value=\"50\" unit=\"u2\"/>"
        "<e:initConc reactant=\"s0\" value=\"20\" unit=\"u1\"/></e:measurement>"
        "</e:listOfMasurements><e:listOfFiles><e:file id=\"file0\" file=\"./data/m0.csv\" "
        "format=\"f0\"/></e:listOfFiles></e:data></annotation>"
        "<reaction id=\"r0\"><listOfReactants><speciesReference species=\"s0\" "
        "stoichiometry=\"1\"/>"
        "</listOfReactants><listOfProducts><speciesReference species=\"s1\" stoichiometry=\"2\"/>"
        "</listOfProducts></reaction></listOfReactions></model></sbml>";
    return zip_of(
        {{"manifest.xml", "<omexManifest><content location=\"./data/m0.csv\"/></omexManifest>"},
         {"experiment.xml", sbml},
         {"data/m0.csv", "0.0,19.96,20.02,20\n5.0,18.11,,18\n10.0,16.22,16.31,16\n"}});
}

}  // namespace

TEST(EnzymeMLArchive, ReplicateColumnsUnitsByTheirNamesAndProductCourses) {
    formats::EnzymeMLOptions options;
    // With default options the disagreement in u3 stops the read, and the message names both ways
    // out.
    EXPECT_EQ(message_of([&] { formats::read_enzymeml_archive(archive(true), "a.omex", options); }),
              "a.omex: experiment.xml: unitDefinition 'u3': unit 'min': its name says 60 s, its "
              "base units 600 s (scale 1 on second): a factor of 10 between them; give "
              "--units-from names or --units-from base");
    // Reading units by their names makes a minute 60 s, which is the time factor checked below.
    options.units_from = formats::UnitsFrom::names;
    const formats::Dataset set = formats::read_enzymeml_archive(archive(true), "a.omex", options);
    // Curve 0 is replicate a and curve 1 is replicate b.
    ASSERT_EQ(set.curves.size(), 2u);  // the calculated column is a model curve, not read
    const formats::SourceCurve& b = set.curves[1];
    EXPECT_EQ(b.name, "S0 20 uM (b)");
    EXPECT_EQ(b.time.factor, 60.0);
    EXPECT_EQ(b.conc.name, "uM");
    // S0 is the substrate's initConc of 20, in the unit of the curve's values.
    EXPECT_EQ(*b.nominal_s0, 20.0);
    EXPECT_EQ(b.nominal_from, "initConc");
    // The enzyme comes from the protein's initConc, keeping its own unit, u2.
    EXPECT_EQ(*b.enzyme, 50.0);
    EXPECT_EQ(b.enzyme_unit.name, "nM");
    ASSERT_EQ(b.points.size(), 2u);
    EXPECT_EQ(b.points[1].value, 16.31);
    // The place names the CSV's path in the archive without the "./" of the manifest and the file
    // reference.
    EXPECT_EQ(b.left_out[0].where, "data/m0.csv line 2");
    // Only the product's course: product data, S0 the substrate's initConc, n = 2 / 1.
    const formats::Dataset p = formats::read_enzymeml_archive(archive(false), "a.omex", options);
    // One product column gives one curve.
    ASSERT_EQ(p.curves.size(), 1u);
    EXPECT_EQ(p.curves[0].measured, formats::Measured::PRODUCT);
    EXPECT_EQ(p.curves[0].stoichiometry, 2.0);
    EXPECT_EQ(p.curves[0].product_species, "s1");
    // species_id is the substrate s0 even though the data belong to s1, and S0 of 20 comes from
    // s0's initConc.
    EXPECT_EQ(p.curves[0].species_id, "s0");
    EXPECT_EQ(*p.curves[0].nominal_s0, 20.0);
    // velkor reads the substrate: the curve file holds S0 - P / n.
    const velkor_import::ImportResult r = velkor_import::finish_import(p, {});
    ASSERT_EQ(r.problem.curves.size(), 1u);
    const velkor_import::ProblemCurve& c = r.problem.curves[0];
    EXPECT_EQ(c.measured, formats::Measured::PRODUCT);
    // The loop is bounded by both sizes so that differing point counts never index past either
    // vector.
    for (std::size_t i = 0; i < c.points.size() && i < p.curves[0].points.size(); ++i)
        EXPECT_DOUBLE_EQ(c.points[i].value, 20.0 - p.curves[0].points[i].value / 2.0);
    // Without the data annotation: no measurements; with measurements of EnzymeML v2's SBML
    // form instead, that form is named.
    auto without_data = [](const std::string& measurements) {
        // Builds an archive whose listOfReactions carries no annotation, with the given text added
        // inside the model.
        return zip_of({{"manifest.xml", "<omexManifest/>"},
                       {"experiment.xml",
                        "<sbml><model><listOfReactions/>" + measurements + "</model></sbml>"}});
    };
    EXPECT_EQ(
        message_of([&] { formats::read_enzymeml_archive(without_data(""), "a.omex", options); }),
        "a.omex: experiment.xml: no measurements (no enzymeml:data annotation on "
        "listOfReactions)");
    // A measurement element in the v2 namespace is named as that form and refused, and the message
    // asks for the JSON export.
    EXPECT_EQ(message_of([&] {
                  formats::read_enzymeml_archive(
                      without_data("<measurement xmlns=\"https://www.enzymeml.org/v2\"/>"),
                      "a.omex", options);
              }),
              "a.omex: experiment.xml: the SBML form of EnzymeML v2 (namespace "
              "https://www.enzymeml.org/v2), not read: export the document as EnzymeML v2 JSON");
}

TEST(EnzymeMLReader, OntologyTermsAbsorbancesWithTheirFactorAndProductOnlyDocuments) {
    // mole at scale -6 over litre gives micromolar, under the name "umol / l".
    const json micro = {
        {"name", "umol / l"},
        {"base_units", {{{"kind", "mole"}, {"scale", -6}}, {{"kind", "litre"}, {"exponent", -1}}}}};
    // One base unit, the second, with multiplier 60.
    const json minutes = {{"name", "min"},
                          {"base_units", {{{"kind", "second"}, {"multiplier", 60}}}}};
    // Builds a v2 JSON document. Reaction r1 has reactant s1 (stoichiometry 1) and product p1 (3).
    // Measurement m0 holds a course [0.5, 0.4] at times [0, 1] for the given species and data
    // type, plus an s1 entry with only prepared 40 in micro.
    const auto document = [&](const std::string& species, const std::string& type,
                              const json& unit) {
        return json{{"reactions",
                     {{{"id", "r1"},
                       {"reactants", {{{"species_id", "s1"}, {"stoichiometry", 1}}}},
                       {"products", {{{"species_id", "p1"}, {"stoichiometry", 3}}}}}}},
                    {"measurements",
                     {{{"id", "m0"},
                       {"species_data",
                        {{{"species_id", species},
                          {"data", {0.5, 0.4}},
                          {"time", {0, 1}},
                          {"data_type", type},
                          {"data_unit", unit},
                          {"time_unit", minutes}},
                         {{"species_id", "s1"}, {"prepared", 40}, {"data_unit", micro}}}}}}}}
            .dump();
    };
    // The ontology term is taken as concentration, and the note saying so is notes[1].
    formats::Dataset set = formats::read_enzymeml(
        document("s1", "https://purl.obolibrary.org/obo/PATO_0000033", micro), "d.json", "");
    EXPECT_EQ(set.curves[0].points[1].value, 0.4);
    EXPECT_EQ(set.notes[1],
              "data type 'https://purl.obolibrary.org/obo/PATO_0000033' read as concentration");
    // Absorbances: concentration = absorbance / F, in --conc-unit.
    const std::string absorbances =
        document("s1", "http://purl.allotrope.org/ontologies/quality#AFQ_0000061", nullptr);
    // Absorbance data are refused when no --signal-per-conc is given. The place in the message is
    // the JSON path of the data type.
    EXPECT_EQ(message_of([&] { formats::read_enzymeml(absorbances, "d.json", ""); }),
              "d.json: measurements[0].species_data[0].data_type: values are absorbance readings: "
              "give --signal-per-conc F (the signal per unit of concentration) to read them as "
              "concentrations");
    formats::EnzymeMLOptions options;
    // With F = 0.01 per uM, the absorbance 0.5 gives 0.5 / 0.01 = 50 uM.
    options.signal_per_conc = 0.01;
    options.conc_unit = formats::concentration_unit("uM");
    set = formats::read_enzymeml(absorbances, "d.json", options);
    EXPECT_DOUBLE_EQ(set.curves[0].points[0].value, 50.0);
    // The factor stays on the curve, where the first-sample check of build_problem can read it.
    EXPECT_EQ(*set.curves[0].signal_factor, 0.01);
    // Only the product p1 has a course: n = 3, S0 the substrate's prepared 40 uM.
    set = formats::read_enzymeml(document("p1", "concentration", micro), "d.json", "");
    // p1 appears only among products, so its curve is a product course.
    EXPECT_EQ(set.curves[0].measured, formats::Measured::PRODUCT);
    // n is p1's stoichiometry in r1, 3.
    EXPECT_EQ(set.curves[0].stoichiometry, 3.0);
    EXPECT_EQ(*set.curves[0].nominal_s0, 40.0);
    // S0 is taken from s1's prepared value, since s1 has no course of its own.
    EXPECT_EQ(set.curves[0].nominal_from, "prepared (s1)");
    // Any other data type, here peakarea, is refused, and the message says what is imported.
    EXPECT_EQ(
        message_of([&] { formats::read_enzymeml(document("s1", "peakarea", micro), "d", ""); }),
        "d: measurements[0].species_data[0].data_type: 'peakarea': only concentrations, and "
        "absorbances or fluorescence with --signal-per-conc, are imported");
}

// A value about 1000 times its neighbour is said with the cells' formats, the values kept; a
// substrate's course that rises all along is refused, naming --measured product.
TEST(ValueChecks, ThousandfoldJumpsSaidAndARisingSubstrateRefused) {
    // Builds one cell. With text true it is an inline string, so the value is stored as text
    // rather than as a number.
    const auto cell = [](const std::string& ref, const std::string& v, bool text = false) {
        return text ? "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + v + "</t></is></c>"
                    : "<c r=\"" + ref + "\"><v>" + v + "</v></c>";
    };
    // Times run from 0 to 90 s. B4 holds 1044 as text, between the numbers 1.041 and 0.7.
    const std::string rows = "<row r=\"1\">" + cell("A1", "Time (s)", true) +
                             cell("B1", "A1 (2 mM)", true) + "</row><row r=\"2\">" +
                             cell("A2", "0") + cell("B2", "1.98") + "</row><row r=\"3\">" +
                             cell("A3", "30") + cell("B3", "1.041") + "</row><row r=\"4\">" +
                             cell("A4", "60") + cell("B4", "1044", true) + "</row><row r=\"5\">" +
                             cell("A5", "90") + cell("B5", "0.7") + "</row>";
    const formats::Dataset set = formats::read_workbook(workbook_of(rows), "w.xlsx", {});
    ASSERT_EQ(set.curves.size(), 1u);
    // The text 1044 is read as a number, and kept.
    EXPECT_EQ(set.curves[0].points[2].value, 1044.0);  // read as it is
    // Both sides of the jump are flagged: 1044 / 1.041 is about 1003 and 0.7 / 1044 about 6.7e-4.
    // Each message names the formats of the two cells.
    EXPECT_EQ(set.curves[0].warnings,
              (std::vector<std::string>{
                  "row 4: 1044 after 1.041 (row 3), about 1000 times it (row 3 a number "
                  "formatted 'General', row 4 text): a decimal point read as a thousands "
                  "separator? check the cells",
                  "row 5: 0.7 after 1044 (row 4), about a thousandth of it (row 4 text, row 5 "
                  "a number formatted 'General'): a decimal point read as a thousands "
                  "separator? check the cells"}));
    // Noise near 0 at the end of a course is no jump: 3e-4 after 3e-7 lies far below the
    // column's largest value, 1.
    formats::TableOptions mm;
    // 3e-4 / 3e-7 is 1000, but both values lie far below the column's peak of 1, so no warning is
    // raised.
    EXPECT_TRUE(
        formats::read_table("Time (s),A1 (1 mM)\n0,1\n5,0.1\n10,3e-7\n15,3e-4\n", "t.csv", mm)
            .curves[0]
            .warnings.empty());
    // A "substrate" that climbs from 0.05 to 0.9: a product's course.
    formats::SourceCurve rising;
    // A curve built by hand, without a reader, with its units and S0 set directly.
    rising.name = "A1 (50 uM)";
    rising.conc = *formats::concentration_unit("uM");
    rising.time = *formats::time_unit("min");
    rising.nominal_s0 = 50;
    rising.nominal_from = "header";
    rising.places = "line";
    // Each value is 0.05 + 0.12k, plus 0.01 on odd k. k = 0 gives 0.05 and k = 7 gives 0.05 + 0.84
    // + 0.01 = 0.9, so the values rise throughout. The place is k + 2.
    for (int k = 0; k < 8; ++k)
        rising.points.push_back({double(k), 0.05 + 0.12 * k + 0.01 * (k % 2), k + 2});
    // An aggregate with t.csv as its first member and the single curve fourth; the other members
    // are empty or the text shown.
    const formats::Dataset one{"t.csv", "table", "", {rising}, {}, {}, {}, "wide table", {}};
    const std::string refused = message_of([&] { velkor_import::build_problem(one, {}); });
    // rfind at position 0 checks that the message starts with this text, leaving the rest of the
    // slope figure open.
    EXPECT_EQ(refused.rfind("t.csv: 'A1 (50 uM)': its values rise all along, from 0.05 to 0.9 "
                            "uM (slope 0.12",
                            0),
              0u)
        << refused;
    // The refusal also names the option that would accept these values.
    EXPECT_NE(refused.find("give --measured product"), std::string::npos);
    // Copying keeps the refused dataset unchanged, so the two differ only in measured.
    formats::Dataset product = one;
    product.curves[0].measured = formats::Measured::PRODUCT;
    // The same rising points, marked as a product, are accepted as one curve.
    EXPECT_EQ(velkor_import::build_problem(product, {}).curves.size(), 1u);
}
