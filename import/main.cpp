// velkor-import: a problem folder for velkor from an EnzymeML document or a lab table.
//
//   exit 0  the folder is written
//        1  a file could not be written (nothing is left behind)
//        2  bad input or usage: one line naming the file and the line or field
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "formats/dataset.h"
#include "formats/text_encoding.h"
#include "import/import_run.h"
#include "import/velkor_free_fit.h"
#include "version/program_version.h"

namespace {

const char* const PROGRAM = "velkor-import";

// Messages quote text from the files: a NUL or a line end in it is written as \xHH, so the
// message is one whole line.
int fail(int status, const std::string& message, bool with_usage = false) {
    std::cerr << PROGRAM << ": " << formats::printable(message) << std::endl;
    if (with_usage)
        std::cerr << "usage: " << PROGRAM << " SOURCE -o DIR [options] (--help lists them)"
                  << std::endl;
    return status;
}

// A file's bytes, or false with the message.
bool read_whole(const std::string& path, std::string& bytes, std::string& failure) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        failure = path + ": a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failure = path + ": cannot open it: " + std::strerror(errno);
        return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) {
        failure = path + ": cannot read it: " + std::strerror(errno);
        return false;
    }
    bytes = whole.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velkor_import;
    ImportOptions options;
    try {
        options = parse_import_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        return fail(2, e.what(), true);
    }
    options.refine_fit = velkor_free_fit;
    if (options.help) {
        std::cout << usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << version_line(PROGRAM) << std::endl;
        return 0;
    }
    std::string bytes, failure;
    if (!read_whole(options.source, bytes, failure)) return fail(2, failure);
    if (!options.layout.empty() && !read_whole(options.layout, options.layout_bytes, failure))
        return fail(2, failure);
    try {
        const ImportResult result = run_import(bytes, options);
        write_problem_folder(options.output, result.files, options.force);
        // The summary is built as one text; the console gets it line by line.
        std::istringstream summary(result.summary);
        for (std::string line; std::getline(summary, line);)
            std::cout << formats::printable(line) << std::endl;
        std::cout << "wrote " << options.output << ": params.txt, " << result.problem.curves.size()
                  << " curve files, experiment.json" << std::endl;
    } catch (const UsageError& e) {
        return fail(2, e.what(), true);
    } catch (const formats::InputError& e) {
        return fail(2, e.what());
    } catch (const WriteError& e) {
        return fail(1, e.what());
    } catch (const nlohmann::json::exception& e) {
        return fail(2, options.source + ": " + e.what());
    }
    return 0;
}
