/*
 * Sorts a source's raw bytes into the kind of file it is, and refuses the kinds that cannot be
 * read with a message naming them. sniff_source first refuses an empty file, then sends ZIP data
 * to zip_kind, which decides by member names alone. Other data is checked against
 * refuse_known_binary's signatures, decoded with to_utf8 and checked by require_text. The first
 * visible character then picks JSON, refuses XML, or leaves the default kind text for a table.
 * Only a non-ZIP source gets its decoded text stored in the result.
 */
#include "formats/source_kind.h"

#include "formats/dataset.h"
#include "formats/zip_archive.h"

namespace formats {

namespace {

// A text may hold a stray control character (a form feed, an escape in a comment); more than
// this share of them is not text.
constexpr double MAX_CONTROL_SHARE = 0.01;

const char* const EXPECTED =
    "expected an EnzymeML document (JSON), an EnzymeML v1 archive (.omex), a workbook (.xlsx) "
    "or a table";

bool starts(const std::string& bytes, const std::string& prefix) {
    // rfind from position 0 can only match at the very start, so this is a prefix test.
    return bytes.rfind(prefix, 0) == 0;
}

SourceKind zip_kind(const std::string& bytes, const std::string& source) {
    const ZipArchive archive(bytes, source);
    if (!archive.find("xl/workbook.xml").empty()) return SourceKind::workbook;
    if (!archive.find("manifest.xml").empty()) return SourceKind::enzymeml_archive;
    if (!archive.find("content.xml").empty())
        throw InputError(source +
                         ": an OpenDocument file (a ZIP holding content.xml), not read: save "
                         "it as .xlsx or as CSV");
    if (!archive.find("xl/workbook.bin").empty())
        throw InputError(source + ": a binary workbook (.xlsb), not read: save it as .xlsx or CSV");
    throw InputError(source +
                     ": a ZIP archive holding neither xl/workbook.xml (a workbook) nor "
                     "manifest.xml (an EnzymeML v1 archive): " +
                     EXPECTED);
}

// The explicit lengths make compare use exactly that many bytes of each signature. A file shorter
// than a signature is never matched by it.
void refuse_known_binary(const std::string& bytes, const std::string& source) {
    struct Signature {
        const char* bytes;
        std::size_t size;
        const char* kind;
    };
    static const Signature SIGNATURES[] = {
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8,
         "a legacy binary workbook (.xls), not read: save it as .xlsx or as CSV"},
        {"%PDF", 4, "a PDF document, not read"},
        {"\x1F\x8B", 2, "a gzip-compressed file: decompress it first"},
        {"\x89PNG", 4, "a PNG image, not read"},
        {"\xFF\xD8\xFF", 3, "a JPEG image, not read"},
        {"7z\xBC\xAF\x27\x1C", 6, "a 7-Zip archive, not read"},
        {"Rar!", 4, "a RAR archive, not read"},
        {"\x89HDF", 4, "an HDF5 file, not read"}};
    for (const Signature& s : SIGNATURES)
        if (bytes.size() >= s.size && bytes.compare(0, s.size, s.bytes, s.size) == 0)
            throw InputError(source + ": " + s.kind);
}

// Returns 0 for text that is all blanks; 0 matches none of '{', '[' or '<', so such text falls
// through to a table.
char first_visible(const std::string& text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c;
    return 0;
}

}  // namespace

// Tab, CR, LF and form feed are not counted; other bytes below 0x20 and DEL are. A NUL throws at
// once. The limit is 1% of the length plus one: 1000 bytes allow 11 controls and 12 fail; a
// 10-byte text allows 1.
void require_text(const std::string& text, const std::string& source) {
    std::size_t controls = 0;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            throw InputError(
                source + ": not text (it holds NUL bytes): a file of an unknown kind; " + EXPECTED);
        // The bool adds 0 or 1.
        controls += (b < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') || b == 0x7F;
    }
    if (controls > MAX_CONTROL_SHARE * static_cast<double>(text.size()) + 1)
        throw InputError(source + ": not text (" + std::to_string(controls) +
                         " control characters): a file of an unknown kind; " + EXPECTED);
}

std::string kind_name(SourceKind kind) {
    switch (kind) {
        case SourceKind::enzymeml_json:
            return "an EnzymeML document";
        case SourceKind::enzymeml_archive:
            return "an EnzymeML v1 archive";
        case SourceKind::workbook:
            return "a workbook";
        case SourceKind::text:
            break;
    }
    // Reached for text and for any value the switch does not name.
    return "a table";
}

SniffedSource sniff_source(const std::string& bytes, const std::string& source) {
    if (bytes.empty()) throw InputError(source + ": empty file: " + EXPECTED);
    SniffedSource sniffed;
    // These are the ZIP local-file header and the end record that an empty archive starts with.
    if (starts(bytes, "PK\x03\x04") || starts(bytes, std::string("PK\x05\x06", 4))) {
        sniffed.kind = zip_kind(bytes, source);
        return sniffed;
    }
    // Known binary kinds are refused before decoding, so they get their own message rather than a
    // decoding or control-character error.
    refuse_known_binary(bytes, source);
    sniffed.decoded = to_utf8(bytes, source);
    require_text(sniffed.decoded.text, source);
    const char first = first_visible(sniffed.decoded.text);
    // The kind is chosen from the first visible character alone.
    if (first == '{' || first == '[') {
        sniffed.kind = SourceKind::enzymeml_json;
    } else if (first == '<') {
        // "<sbml" anywhere in the text marks a bare SBML document, which gets its own message.
        const bool sbml = sniffed.decoded.text.find("<sbml") != std::string::npos;
        throw InputError(source +
                         (sbml ? ": an SBML document alone: EnzymeML v1 is read from its "
                                 "archive (.omex), which holds the SBML and the data"
                               : ": an XML document of an unknown kind; ") +
                         (sbml ? "" : EXPECTED));
    }
    return sniffed;
}

}  // namespace formats
