// Several sources into one folder, with the import's own command line: the input is a line of
// options (words separated by blanks: --window, --first, --exclude, --max-signal,
// --extrapolate, --blank, --wells, ...), then parts separated by lines "@@": a layout (empty for
// none) and one source per part after it, named p1.csv, p2.csv, ... The whole import runs in
// memory: the layout given once for every source (split by a plate column where it has one),
// standards calibrating the signal where it names them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/import_checks.h"
#include "import/import_run.h"

namespace {

std::vector<std::string> parts_of(const std::string& input) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = input.find("\n@@\n", start);
        parts.push_back(input.substr(start, cut == std::string::npos ? cut : cut - start));
        if (cut == std::string::npos) return parts;
        start = cut + 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor_import;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts = parts_of(input);
    // The options' line, a layout, and at least one source; at most a few sources.
    if (parts.size() < 3 || parts.size() > 8) return 0;
    std::vector<std::string> words;
    std::istringstream line(parts[0]);
    for (std::string word; line >> word;)
        words.push_back(word);
    words.insert(words.end(), {"p1.csv", "-o", "out"});
    try {
        ImportOptions options = parse_import_options(words);
        std::vector<InputFile> sources, layouts;
        for (std::size_t k = 2; k < parts.size(); ++k)
            sources.push_back({"p" + std::to_string(k - 1) + ".csv", parts[k]});
        if (!parts[1].empty()) layouts.push_back({"layout.csv", parts[1]});
        options.layouts.clear();
        options.layout.clear();
        if (!layouts.empty()) options.layout = "layout.csv";
        fuzz_support::check_import(run_import(sources, layouts, options));
    } catch (const formats::InputError&) {
    } catch (const UsageError&) {
    }
    return 0;
}
