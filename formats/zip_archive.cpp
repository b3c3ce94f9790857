/*
 * ZipArchive opens the caller's buffer through a libzip source and lists the entry names once, at
 * construction. find normalises both the requested and the stored names with entry_name, and read
 * then streams the entry it finds in 32 KiB chunks up to a size cap. Every libzip failure becomes
 * an InputError that names the source and, in read, the entry.
 */
#include "formats/zip_archive.h"

#include <zip.h>

#include <memory>

#include "formats/dataset.h"
#include "formats/table_cells.h"

namespace formats {

namespace {

// The message text is copied into a std::string before zip_error_fini releases the error.
std::string zip_message(zip_error_t* error) {
    const std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

}  // namespace

std::string entry_name(const std::string& location) {
    std::string name = location;
    for (char& c : name)
        if (c == '\\') c = '/';
    // Leading "./" and "/" are removed over and over: ".//a" becomes "/a", then "a". Backslashes
    // are turned into slashes first, so ".\a" is stripped too.
    while (name.rfind("./", 0) == 0 || name.rfind("/", 0) == 0)
        name.erase(0, name[0] == '/' ? 1 : 2);
    return name;
}

ZipArchive::ZipArchive(const std::string& bytes, const std::string& source) : source_(source) {
    zip_error_t error;
    zip_error_init(&error);
    // A last-but-one argument of 0 tells libzip not to free the buffer, so `bytes` stays owned by
    // the caller.
    zip_source_t* from = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (from == nullptr)
        throw InputError(source + ": not a readable ZIP archive (" + zip_message(&error) + ")");
    archive_ = zip_open_from_source(from, ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        // When opening fails, the source still belongs here; once opening succeeds, the archive
        // owns it and frees it when discarded.
        zip_source_free(from);
        throw InputError(source + ": not a readable ZIP archive (" + zip_message(&error) + ")");
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    // zip_get_num_entries gives -1 on error; both that and a count over MAX_ENTRIES are refused
    // before any name is read.
    if (count < 0 || static_cast<std::size_t>(count) > MAX_ENTRIES) {
        zip_discard(archive_);
        throw InputError(source + ": a ZIP archive of " + std::to_string(count) +
                         " entries: expected at most " + std::to_string(MAX_ENTRIES));
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // An unreadable name is stored as "" so that positions in names_ stay aligned with
        // libzip's indices.
        names_.push_back(name ? std::string(name) : std::string());
    }
}

ZipArchive::~ZipArchive() {
    if (archive_ != nullptr) zip_discard(archive_);
}

std::string ZipArchive::find(const std::string& name) const {
    const std::string wanted = entry_name(name);
    // The exact pass runs first, so with both "A.xml" and "a.xml" stored, the exact one wins. The
    // case-blind pass returns the first match in directory order.
    for (const std::string& n : names_)
        if (entry_name(n) == wanted) return n;
    const std::string lower = lower_case(wanted);
    for (const std::string& n : names_)
        if (lower_case(entry_name(n)) == lower) return n;
    return "";
}

std::string ZipArchive::read(const std::string& name) const {
    const std::string stored = find(name);
    const std::string at = source_ + ": " + entry_name(name);
    if (stored.empty()) throw InputError(at + ": no such entry in the archive");
    const zip_int64_t index = zip_name_locate(archive_, stored.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) throw InputError(at + ": no such entry in the archive");
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) throw InputError(at + ": cannot be read (" + zip_strerror(archive_) + ")");
    // The guard closes the file on every path out, including the throws inside the loop.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    std::string out;
    char buffer[1 << 15];
    while (true) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0)
            throw InputError(at + ": damaged (" + std::string(zip_file_strerror(file)) + ")");
        if (got == 0) break;
        // The size is checked before appending, so `out` never grows past MAX_ENTRY_BYTES. The
        // message shows it in MiB, i.e. 64.
        if (out.size() + static_cast<std::size_t>(got) > MAX_ENTRY_BYTES)
            throw InputError(at + ": larger than " + std::to_string(MAX_ENTRY_BYTES >> 20) +
                             " MB uncompressed");
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
}

}  // namespace formats
