// Plate maps in workbooks: the layout reader on a workbook (every sheet's grids, or one sheet
// by --layout-sheet, or a sheet of rows) and the workbook's own "Well assignment" sheet, each
// applied to a small table of wells A1-A4 and B1, then the choice of wells and the whole
// import. The input is an archive or its parts (archive_parts.h); the last byte picks
// --layout-sheet "Well assignment", --conc-unit uM and --wells A1-A3.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/curve_selection.h"
#include "formats/plate_layout.h"
#include "formats/table_reader.h"
#include "fuzz/archive_parts.h"
#include "fuzz/import_checks.h"
#include "import/import_run.h"

namespace {

// Substrate courses of four wells and a blank, in the layout's units.
const char* const TABLE =
    "Time (s),A1,A2,A3,A4,B1\n0,25,50,100,200,0\n30,22.6,47.4,97.3,197.2,0\n"
    "60,20.3,44.9,94.6,194.5,0\n90,18.1,42.4,91.9,191.7,0\n120,16.1,39.9,89.3,189.0,0\n";

void import_with(const formats::PlateLayout& layout, velkor_import::ImportOptions o) {
    o.table.layout = &layout;
    const formats::CurveChoice choice = formats::parse_curve_choice(o.wells, "");
    formats::Dataset set = formats::read_table(TABLE, o.source, o.table);
    formats::apply_layout(layout, set, [&](const formats::SourceCurve& c) {
        return formats::chosen_by_wells(choice, c);
    });
    formats::select_curves(set, choice);
    fuzz_support::check_import(velkor_import::finish_import(std::move(set), o));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using namespace velkor_import;
    const std::uint8_t choice = data[size - 1];
    ImportOptions o;
    o.source = "plate.csv";
    o.output = "out";
    const std::string sheet = choice & 1 ? "Well assignment" : "";
    if (choice & 2) o.build.conc_unit = o.table.conc_unit = formats::concentration_unit("uM");
    if (choice & 4) o.wells = "A1-A3";
    const std::string archive =
        fuzz_support::archive_from(std::string(reinterpret_cast<const char*>(data), size - 1));
    if (archive.empty()) return 0;
    try {
        import_with(formats::read_plate_layout(archive, "map.xlsx", o.table.conc_unit, sheet), o);
    } catch (const formats::InputError&) {
    } catch (const UsageError&) {
    }
    try {
        if (const auto own = formats::well_assignment_layout(archive, "map.xlsx", o.table.conc_unit))
            import_with(*own, o);
    } catch (const formats::InputError&) {
    } catch (const UsageError&) {
    }
    return 0;
}
