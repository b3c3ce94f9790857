// An EnzymeML document's reactions and kinetic laws as a mechanism file
// (mechanism/enzymeml_mechanism.h): a v2 document as it is, or a v1 archive or its parts
// (archive_parts.h: the manifest and the SBML with its MathML). Any bytes are converted or
// refused with InputError; what is converted reads as a mechanism.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/dataset.h"
#include "fuzz/archive_parts.h"
#include "mechanism/enzymeml_mechanism.h"
#include "mechanism/mechanism_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool archive = input.rfind("PK", 0) == 0 || input.rfind("@@", 0) == 0;
    const std::string bytes = archive ? fuzz_support::archive_from(input) : input;
    if (archive && bytes.empty()) return 0;
    std::string text;
    try {
        text = enzymeml_mechanism(bytes, archive ? "fuzz.omex" : "fuzz.json");
    } catch (const formats::InputError&) {
        return 0;
    }
    try {
        read_mechanism(text, "converted");
    } catch (const formats::InputError&) {
        std::abort();  // the converter hands on only what reads
    }
    return 0;
}
