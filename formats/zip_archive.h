// A ZIP archive read from memory with libzip: its entry names and the bytes of one entry.
// Workbooks (.xlsx) and EnzymeML v1 archives (.omex) are both ZIP files.
//
// An entry is read whole, up to MAX_ENTRY_BYTES: a declared size may lie (a "ZIP bomb"), so
// reading stops there whatever the directory says. Names are kept as stored, without a
// leading "./" or "/".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct zip;

namespace formats {

constexpr std::size_t MAX_ENTRY_BYTES = 64u << 20;
constexpr std::size_t MAX_ENTRIES = 100000;

class ZipArchive {
  public:
    // `bytes` must outlive the archive. Throws InputError naming `source` when the bytes are
    // not a readable ZIP archive.
    ZipArchive(const std::string& bytes, const std::string& source);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<std::string>& names() const { return names_; }
    // The stored name for `name` ("./data/m0.csv" finds "data/m0.csv"; case is ignored when
    // no entry matches exactly), or "" when there is none.
    std::string find(const std::string& name) const;
    // Throws InputError "SOURCE: NAME: ..." when the entry is missing, too large or damaged.
    std::string read(const std::string& name) const;

  private:
    std::string source_;
    zip* archive_ = nullptr;
    std::vector<std::string> names_;
};

// "data/m0.csv" for "./data/m0.csv", "/data/m0.csv" and "data\m0.csv".
std::string entry_name(const std::string& location);

}  // namespace formats
