// Inputs of the fuzz targets that read ZIP archives (workbooks, EnzymeML v1 archives): a ZIP
// as it is when the input starts with "PK", else parts written as text, each after a line
// "@@ NAME" (its name in the archive), zipped in memory before reading. Parts keep libFuzzer
// on the XML and CSV inside, which CRCs and compression would hide from it.
#pragma once

#include <string>

namespace fuzz_support {

// The archive's bytes, or "" when the parts cannot be zipped.
std::string archive_from(const std::string& input);

}  // namespace fuzz_support
