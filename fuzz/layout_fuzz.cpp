// The plate layout reader, applied to a table it names (or that has no header), then the
// choice of wells and the whole import (with the standards' calibration where it has them). The
// input is the layout, a line "@@", then the table; the first byte picks --conc-unit, --time-unit
// and --wells A1.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/curve_selection.h"
#include "formats/plate_layout.h"
#include "formats/table_reader.h"
#include "fuzz/import_checks.h"
#include "import/import_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using namespace velkor_import;
    const std::uint8_t choice = data[0];
    ImportOptions o;
    o.source = "fuzz.csv";
    o.output = "out";
    if (choice & 1) o.build.conc_unit = o.table.conc_unit = formats::concentration_unit("uM");
    if (choice & 2) o.table.time_unit = formats::time_unit("s");
    if (choice & 4) o.wells = "A1";
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = input.find("\n@@\n");
    if (cut == std::string::npos) return 0;
    try {
        const formats::PlateLayout layout =
            formats::read_plate_layout(input.substr(0, cut), "layout.csv", o.table.conc_unit);
        o.table.layout = &layout;
        // Standards calibrate the signal: the values are read as signals, as the import does.
        for (const formats::LayoutEntry& e : layout.entries)
            if (e.standard) o.table.signal_per_conc = 1.0;
        const formats::CurveChoice choice_of_wells = formats::parse_curve_choice(o.wells, "");
        formats::Dataset set = formats::read_table(input.substr(cut + 4), o.source, o.table);
        formats::apply_layout(layout, set, [&](const formats::SourceCurve& c) {
            return formats::chosen_by_wells(choice_of_wells, c);
        });
        formats::select_curves(set, choice_of_wells);
        fuzz_support::check_import(finish_import(std::move(set), o));
    } catch (const formats::InputError&) {
    } catch (const UsageError&) {
    }
    return 0;
}
