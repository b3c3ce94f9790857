// The EnzymeML v1 archive reader: the manifest, the SBML's units, species, reactions and data
// annotation, and the CSV files, then the whole import (product courses as P = n (S0 - S)).
// The input is an archive or its parts (archive_parts.h); the last byte picks the species
// (none, "s0", "s1"), --units-from and --signal-per-conc.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/enzymeml_archive.h"
#include "fuzz/archive_parts.h"
#include "fuzz/import_checks.h"
#include "import/import_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using namespace velkor_import;
    const std::uint8_t choice = data[size - 1];
    ImportOptions o;
    o.source = "fuzz.omex";
    o.output = "out";
    formats::EnzymeMLOptions e;
    const char* species[] = {"", "s0", "s1", ""};
    e.species = species[choice & 3];
    const formats::UnitsFrom from[] = {formats::UnitsFrom::check, formats::UnitsFrom::names,
                                       formats::UnitsFrom::base, formats::UnitsFrom::names};
    e.units_from = from[(choice >> 2) & 3];
    if (choice & 16) e.signal_per_conc = 0.00622, e.conc_unit = formats::concentration_unit("uM");
    const std::string archive =
        fuzz_support::archive_from(std::string(reinterpret_cast<const char*>(data), size - 1));
    if (archive.empty()) return 0;
    try {
        fuzz_support::check_import(
            finish_import(formats::read_enzymeml_archive(archive, o.source, e), o));
    } catch (const formats::InputError&) {
    } catch (const UsageError&) {
    }
    return 0;
}
