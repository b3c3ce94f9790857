// What kind of file a source is, from its first bytes:
//
//   PK 03 04            a ZIP archive: a workbook when it holds xl/workbook.xml, an EnzymeML v1
//                       archive when it holds manifest.xml; any other is refused, named
//   D0 CF 11 E0 ...     a legacy binary workbook (.xls): refused, named
//   %PDF, 1F 8B, ...    other binary kinds: refused, named
//   text                decoded (see text_encoding.h); '{' or '[' first: JSON (EnzymeML v2);
//                       '<' first: XML (a bare SBML document or other): refused, named;
//                       NUL bytes or many control characters: a binary file of an unknown
//                       kind, refused; anything else: a table
#pragma once

#include <string>

#include "formats/text_encoding.h"

namespace formats {

enum class SourceKind { enzymeml_json, enzymeml_archive, workbook, text };

struct SniffedSource {
    SourceKind kind = SourceKind::text;
    DecodedText decoded;  // the text, for JSON and tables
};

// Throws InputError "SOURCE: ..." for the kinds that cannot be read, naming the kind.
SniffedSource sniff_source(const std::string& bytes, const std::string& source);

// "EnzymeML document", "EnzymeML v1 archive", "workbook", "table": for messages.
std::string kind_name(SourceKind kind);

// Throws InputError when the decoded text holds NUL bytes or is mostly control characters.
void require_text(const std::string& text, const std::string& source);

}  // namespace formats
