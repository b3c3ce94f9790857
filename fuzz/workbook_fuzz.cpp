// The workbook reader (.xlsx): the archive, its relationships, shared strings, styles and one
// sheet, then the whole import. The input is an archive or its parts (archive_parts.h); the
// last byte picks --sheet "Data", --signal-per-conc and --conc-unit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/workbook.h"
#include "fuzz/archive_parts.h"
#include "fuzz/import_checks.h"
#include "import/import_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using namespace velkor_import;
    ImportOptions o;
    o.source = "fuzz.xlsx";
    o.output = "out";
    const std::uint8_t choice = data[size - 1];
    if (choice & 1) o.table.sheet = "Data";
    if (choice & 2) o.table.signal_per_conc = 0.00622;
    if (choice & 4) o.build.conc_unit = o.table.conc_unit = formats::concentration_unit("uM");
    if (choice & 8) o.table.time_unit = formats::time_unit("s");
    const std::string archive =
        fuzz_support::archive_from(std::string(reinterpret_cast<const char*>(data), size - 1));
    if (archive.empty()) return 0;
    try {
        fuzz_support::check_import(
            finish_import(formats::read_workbook(archive, o.source, o.table), o));
    } catch (const formats::InputError&) {
    } catch (const UsageError&) {
    }
    return 0;
}
