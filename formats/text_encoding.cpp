/*
 * Decodes a file's bytes into UTF-8 by trying, in order, a UTF-16 byte-order mark, UTF-16
 * recognised by its NUL bytes, then UTF-8 (after dropping its mark), and only when that fails a
 * one-byte-per-character reading. utf8_length is the single UTF-8 check, used both to accept a
 * text and by printable to find the bytes it escapes; append_utf8 writes the output of the UTF-16
 * and the 8-bit paths alike. Each path other than plain UTF-8 leaves a note saying how the text
 * was read.
 */
#include "formats/text_encoding.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "formats/dataset.h"

namespace formats {

namespace {

// A text without a byte-order mark is taken for UTF-16 when at least this share of the bytes
// on one side of every pair is NUL and almost none on the other: ASCII text in UTF-16.
constexpr double UTF16_NUL_SHARE = 0.9;
// With 50 pairs (100 bytes), little-endian needs at least 45 NULs at odd offsets and at most 2 at
// even ones.
constexpr double UTF16_OTHER_NUL_SHARE = 0.05;

// Writes one code point as 1 to 4 UTF-8 bytes chosen by its size; 0xE9, for instance, becomes C3
// A9 (0xC0 | 3, then 0x80 | 0x29).
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t utf8_length(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(at);
    if (b < 0x80) return 1;
    std::size_t n;
    std::uint32_t code;
    // Lead bytes C0 and C1 and anything from F5 up are refused here, since they can only start an
    // overlong form or a code point past U+10FFFF; a stray continuation byte (80-BF) is refused
    // the same way.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, code = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // smallest[n] catches the overlong 3- and 4-byte forms the lead byte cannot rule out: E0 80 80
    // decodes to 0, below 0x800, and gives 0.
    if (code < smallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

// Windows-1252 at 80-9F; the five bytes it leaves undefined keep their Latin-1 meaning.
constexpr std::array<std::uint16_t, 32> WINDOWS_1252_HIGH = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string from_8bit(const std::string& bytes, bool windows_1252) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 80 and from A0 up keep their own value as the code point (Latin-1); 80-9F go
        // through the table, indexed by b - 0x80, only in Windows-1252 mode.
        append_utf8(out, windows_1252 && b >= 0x80 && b < 0xA0 ? WINDOWS_1252_HIGH[b - 0x80] : b);
    }
    return out;
}

std::string hex_byte(unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", b);
    return text;
}

// UTF-16 from `start` to the end, in the byte order given.
std::string from_utf16(const std::string& bytes, std::size_t start, bool little_endian,
                       const std::string& source, std::string& note) {
    const std::string order = little_endian ? "LE" : "BE";
    std::size_t end = bytes.size();
    if ((end - start) % 2 != 0) {
        --end;
        // Appended to the caller's note, so the message reads on from the 'UTF-16 LE ...' text
        // already there.
        note += "; its last byte, half a character, dropped (the file was cut off)";
    }
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto lo = static_cast<unsigned char>(bytes[little_endian ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[little_endian ? i + 1 : i]);
        return static_cast<std::uint32_t>(hi) << 8 | lo;
    };
    std::string out;
    out.reserve((end - start) / 2 + 16);
    for (std::size_t i = start; i < end; i += 2) {
        std::uint32_t code = unit(i);
        // A high surrogate joins the next unit only when that unit is a low one; i + 3 < end makes
        // sure both of its bytes exist. D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < end && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            throw InputError(source + ": not valid UTF-16 " + order +
                             ": a lone surrogate at byte " + std::to_string(i));
        }
        append_utf8(out, code);
    }
    return out;
}

// 'L' or 'B' when the bytes look like UTF-16 without a mark, else 0.
char bare_utf16(const std::string& bytes) {
    if (bytes.size() < 4) return 0;
    std::size_t even = 0, odd = 0;
    const std::size_t pairs = bytes.size() / 2;
    // An odd last byte is not counted; pairs is the number of full byte pairs.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        even += bytes[i] == '\0', odd += bytes[i + 1] == '\0';
    // ASCII 'A' in little-endian is 41 00, so its NULs fall at odd offsets.
    if (odd >= UTF16_NUL_SHARE * pairs && even <= UTF16_OTHER_NUL_SHARE * pairs) return 'L';
    if (even >= UTF16_NUL_SHARE * pairs && odd <= UTF16_OTHER_NUL_SHARE * pairs) return 'B';
    return 0;
}

}  // namespace

bool valid_utf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8_length(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

DecodedText to_utf8(const std::string& bytes, const std::string& source) {
    DecodedText decoded;
    if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) {
        const bool le = bytes[0] == '\xFF';
        decoded.note = std::string("UTF-16 ") + (le ? "LE" : "BE") + " (byte-order mark " +
                       (le ? "FF FE" : "FE FF") + "), read as such";
        decoded.text = from_utf16(bytes, 2, le, source, decoded.note);
        return decoded;
    }
    if (const char order = bare_utf16(bytes)) {
        decoded.note = std::string("UTF-16 ") + (order == 'L' ? "LE" : "BE") +
                       " without a byte-order mark (every other byte is NUL), read as such";
        decoded.text = from_utf16(bytes, 0, order == 'L', source, decoded.note);
        return decoded;
    }
    // The UTF-8 mark is dropped before validation, so a marked text that is not valid UTF-8
    // reaches the 8-bit reading without those three bytes.
    const std::size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    decoded.text = bytes.substr(start);
    if (valid_utf8(decoded.text)) return decoded;
    bool windows_1252 = false;
    // One byte in 80-9F anywhere switches the whole text to Windows-1252.
    for (char c : decoded.text)
        windows_1252 |=
            static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0;
    decoded.text = from_8bit(decoded.text, windows_1252);
    decoded.from_latin1 = true;
    decoded.note = windows_1252 ? "not UTF-8: read as Windows-1252"
                                : "not UTF-8: read as Latin-1 (ISO 8859-1)";
    return decoded;
}

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8_length(text, i);
        // Each byte of an invalid sequence, and each control byte (tab and line ends included) or
        // DEL, is written as \xHH on its own; a valid multi-byte character is copied whole.
        if (n == 0 || b < 0x20 || b == 0x7F) {
            out += hex_byte(b);
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace formats
