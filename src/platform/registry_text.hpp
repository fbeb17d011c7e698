// Text of the registry stand-in: narrow names and strings are UTF-8, .reg
// files of version 5.00 hold UTF-16, and names compare without regard to
// case.
//
// A narrow string need not be valid UTF-8 (a REGEDIT4 file brings its bytes
// as they are). A byte that does not decode stands for itself as one of the
// code units U+DC80..U+DCFF, which never occur alone in valid UTF-16, so
// every narrow string converts to UTF-16 and back to the same bytes.
#ifndef QAXPLATFORM_REGISTRY_TEXT_HPP
#define QAXPLATFORM_REGISTRY_TEXT_HPP

#include "utf16.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qaxreg {

// The code units that stand for the undecodable bytes 0x80..0xFF.
inline constexpr char32_t escaped_byte_first = 0xDC80;
inline constexpr char32_t escaped_byte_last = 0xDCFF;

using qax::utf16::is_surrogate;
inline bool is_escaped_byte(char32_t c)
{
    return c >= escaped_byte_first && c <= escaped_byte_last;
}

struct Decoded {
    char32_t character; // a code point, or an escaped byte
    std::size_t size;   // bytes used, at least 1
};

// One character of UTF-8 from the start of text (size > 0), as
// qax::utf8::decode reads it. A byte that does not begin a valid,
// shortest-form sequence decodes as an escaped byte and uses one byte.
Decoded decode_utf8(const unsigned char *text, std::size_t size);

// Appends the UTF-8 of a code point, or the byte an escaped byte stands for.
// Other lone surrogates are the caller's to refuse before.
void append_utf8(std::string &out, char32_t character);

// Appends the UTF-16 of a narrow string, undecodable bytes escaped.
void append_utf16(std::u16string &out, std::string_view narrow);

// Converts UTF-16LE bytes to a narrow string, escaped bytes back to bytes.
// False on an odd byte count or a lone surrogate that is not an escaped
// byte (out then holds the text before it).
bool utf16le_to_narrow(std::string &out, const unsigned char *bytes, std::size_t size);

// Length of a name as Windows counts it: UTF-16 code units.
std::size_t name_length(std::string_view narrow);

// The form in which names compare and sort: UTF-16, upper case (ASCII and
// the Latin, Greek and Cyrillic letters with simple case pairs; other
// characters compare as they are), ordered by code unit as Windows orders
// subkeys.
std::u16string fold_name(std::string_view narrow);

} // namespace qaxreg

#endif // QAXPLATFORM_REGISTRY_TEXT_HPP
