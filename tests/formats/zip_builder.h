// A ZIP archive made in memory with libzip, for the tests of the readers of workbooks and
// EnzymeML v1 archives.
#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline std::string zip_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);  // kept past zip_close, to be read back
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    const auto fail = [&](const char* what) {
        if (archive != nullptr) zip_discard(archive);
        zip_source_free(buffer);  // the reference kept
        zip_error_fini(&error);
        throw std::runtime_error(what);
    };
    if (archive == nullptr) {
        zip_source_free(buffer);  // the reference zip_open_from_source did not take
        fail("zip_open_from_source");
    }
    for (const auto& [name, text] : entries) {
        zip_source_t* s = zip_source_buffer(archive, text.data(), text.size(), 0);
        if (s == nullptr) fail("zip_source_buffer");
        if (zip_file_add(archive, name.c_str(), s, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            fail("zip_file_add");
        }
    }
    if (zip_close(archive) != 0) fail("zip_close");
    archive = nullptr;
    std::string bytes;
    // An archive without entries is not written at all: there is nothing to open.
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        throw std::runtime_error("zip_source_open");
    }
    char chunk[4096];
    for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(n));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

}  // namespace testing_support
