// Plate readers' text exports (SoftMax Pro, Gen5, MARS) and the table framing behind them, with
// the whole import and the choice of wells. The first byte picks the options: --signal-per-conc,
// --conc-unit, --time-unit, --s0-from first, --wells A1-B3, --exclude B1, --measured product;
// the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/curve_selection.h"
#include "formats/table_reader.h"
#include "fuzz/import_checks.h"
#include "import/import_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using namespace velkor_import;
    ImportOptions o;
    o.source = "fuzz.txt";
    o.output = "out";
    const std::uint8_t choice = data[0];
    if (choice & 1) o.table.signal_per_conc = 0.00622;
    if (choice & 2) o.build.conc_unit = o.table.conc_unit = formats::concentration_unit("uM");
    if (choice & 4) o.build.time_unit = o.table.time_unit = formats::time_unit("min");
    if (choice & 8) o.build.s0_from = S0From::first;
    if (choice & 16) o.wells = "A1-B3";
    if (choice & 32) o.exclude = "B1";
    if (choice & 64) o.table.measured = formats::Measured::PRODUCT;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        formats::Dataset set = formats::read_table(bytes, o.source, o.table);
        formats::select_curves(set, formats::parse_curve_choice(o.wells, o.exclude));
        fuzz_support::check_import(finish_import(std::move(set), o));
    } catch (const formats::InputError&) {
    } catch (const UsageError&) {
    }
    return 0;
}
