// Lab files come as UTF-8, as UTF-16 (plate-reader software writes it, with a byte-order mark)
// or, from older instruments and spreadsheets, in an 8-bit code page. Everything is read into
// UTF-8:
//
//   EF BB BF           UTF-8; the mark is dropped
//   FF FE / FE FF      UTF-16 LE / BE, surrogate pairs joined
//   no mark, NULs      UTF-16 LE or BE when nearly every other byte is NUL (said in the note)
//   valid UTF-8        kept as it is
//   anything else      Latin-1 (ISO 8859-1), or Windows-1252 when it holds a byte 80-9F (where
//                      the two differ: Windows-1252 puts printable characters there)
//
// A UTF-16 text with an odd number of bytes lost its last byte: it is dropped, and said. A lone
// surrogate is refused.
#pragma once

#include <string>

namespace formats {

struct DecodedText {
    std::string text;  // UTF-8
    std::string note;  // how it was read; empty for UTF-8
    bool from_latin1 = false;
};

// Throws InputError naming `source` for UTF-16 that is not valid.
DecodedText to_utf8(const std::string& bytes, const std::string& source);

// True when the text is valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool valid_utf8(const std::string& bytes);

// The text with every control character written as \xHH and every byte that is not valid
// UTF-8 as \xHH too: what goes into a one-line message about text read from a file.
std::string printable(const std::string& text);

}  // namespace formats
