/*
 * Resolves a mechanism name to a file. An existing path is taken as it is; otherwise a bare name
 * is looked up as NAME.txt in the mechanisms folder that library_of places beside the program's
 * folder. shipped_mechanisms lists the stems of the .txt files in that same folder.
 */
#include "mechanism/mechanism_library.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// mechanisms/ beside the program's folder: bin/velkor-report -> mechanisms/.
fs::path library_of(const std::string& program) {
    std::error_code error;
    const fs::path folder = fs::absolute(fs::path(program), error).parent_path();
    return folder.parent_path() / "mechanisms";
}

}  // namespace

std::string mechanism_path(const std::string& name, const std::string& program) {
    std::error_code error;
    if (fs::is_regular_file(fs::path(name), error)) return name;
    // A name containing '/' is only ever treated as a path, so when that file does not exist the
    // result is "" and no library lookup is made.
    if (name.empty() || name.find('/') != std::string::npos) return "";
    const fs::path shipped = library_of(program) / (name + ".txt");
    return fs::is_regular_file(shipped, error) ? shipped.string() : "";
}

std::vector<std::string> shipped_mechanisms(const std::string& program) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(library_of(program), error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == ".txt") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}
