/*
 * Splits a text input into named parts at lines starting "@@ " and zips them with the test
 * builder, while input that starts "PK" passes through unchanged.
 */
#include "fuzz/archive_parts.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/formats/zip_builder.h"

namespace fuzz_support {

std::string archive_from(const std::string& input) {
    if (input.rfind("PK", 0) == 0) return input;
    std::vector<std::pair<std::string, std::string>> parts;
    // For example, "@@ a\nx\n@@ b\ny" gives a = "x" and b = "y". A body ends before the newline
    // that starts the next header, and a header line without a newline ends the loop.
    std::size_t at = input.rfind("@@ ", 0) == 0 ? 0 : input.find("\n@@ ");
    while (at != std::string::npos) {
        if (input[at] == '\n') ++at;
        const std::size_t name_end = input.find('\n', at);
        if (name_end == std::string::npos) break;
        const std::string name = input.substr(at + 3, name_end - at - 3);
        const std::size_t next = input.find("\n@@ ", name_end);
        const std::size_t end = next == std::string::npos ? input.size() : next;
        // Parts with an empty name are dropped.
        if (!name.empty()) parts.push_back({name, input.substr(name_end + 1, end - name_end - 1)});
        at = next;
    }
    try {
        return testing_support::zip_of(parts);
    } catch (const std::runtime_error&) {
        // An empty result tells the fuzz targets to skip the input.
        return "";
    }
}

}  // namespace fuzz_support
