// velkor-import: a problem folder for velkor from an EnzymeML document or a lab table.
//
//   exit 0  the folder is written
//        1  a file could not be written (nothing is left behind)
//        2  bad input or usage: one line naming the file and the line or field
#include <algorithm>
#include <cctype>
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
#include "statistics/parallel.h"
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

// Names in the order people number them: runs of digits by their value (p2 before p10).
bool has_file(const velkor_import::Files& files, const std::string& name) {
    for (const auto& file : files)
        if (file.first == name) return true;
    return false;
}

bool natural_order(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])),
                   db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            // Leading zeros aside, the longer run is the larger number.
            std::size_t zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == '0')
                ++zi;
            while (zj + 1 < ej && b[zj] == '0')
                ++zj;
            if (ei - zi != ej - zj) return ei - zi < ej - zj;
            const int c = a.compare(zi, ei - zi, b, zj, ej - zj);
            if (c != 0) return c < 0;
            i = ei, j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i, ++j;
        }
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // equal by value ("p01", "p1"): by their text
}

// The files the sources name: a file as it is; a folder's files in the order of their names,
// not hidden ones, not the layouts given (kept beside the plates, they are no plate).
bool source_files(const std::vector<std::string>& given, const std::vector<std::string>& layouts,
                  std::vector<std::string>& files, std::string& failure) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const std::string& source : given) {
        if (!fs::is_directory(source, ec)) {
            files.push_back(source);
            continue;
        }
        std::vector<std::string> inside;
        for (const auto& entry : fs::directory_iterator(source, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name[0] == '.' || !entry.is_regular_file(ec)) continue;
            bool layout = false;
            for (const std::string& l : layouts)
                layout = layout || fs::equivalent(entry.path(), l, ec);
            if (!layout) inside.push_back(entry.path().string());
        }
        if (ec) {
            failure = source + ": cannot list it: " + ec.message();
            return false;
        }
        if (inside.empty()) {
            failure = source + ": a folder without a file to read";
            return false;
        }
        std::sort(inside.begin(), inside.end(), natural_order);
        files.insert(files.end(), inside.begin(), inside.end());
    }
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
    options.threads = worker_count();
    if (options.help) {
        std::cout << usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << version_line(PROGRAM) << std::endl;
        return 0;
    }
    std::string failure;
    std::vector<std::string> files;
    if (!source_files(options.sources, options.layouts, files, failure)) return fail(2, failure);
    std::vector<InputFile> sources(files.size()), layouts(options.layouts.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        sources[k].file = files[k];
        if (!read_whole(files[k], sources[k].bytes, failure)) return fail(2, failure);
    }
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        layouts[k].file = options.layouts[k];
        if (!read_whole(layouts[k].file, layouts[k].bytes, failure)) return fail(2, failure);
    }
    try {
        const ImportResult result = run_import(sources, layouts, options);
        write_problem_folder(options.output, result.files, options.force);
        // The summary is built as one text; the console gets it line by line.
        std::istringstream summary(result.summary);
        for (std::string line; std::getline(summary, line);)
            std::cout << formats::printable(line) << std::endl;
        std::cout << "wrote " << options.output << ": params.txt, " << result.problem.curves.size()
                  << " curve files, experiment.json"
                  << (has_file(result.files, DOCUMENT_MECHANISM)
                          ? std::string(", ") + DOCUMENT_MECHANISM
                          : std::string())
                  << std::endl;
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
