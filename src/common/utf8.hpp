// UTF-8 written: the one place that knows how a character becomes one to
// four bytes. Header only, without platform headers.
#ifndef QAXDBG_COMMON_UTF8_HPP
#define QAXDBG_COMMON_UTF8_HPP

#include <cstddef>

namespace qax::utf8 {

// The most bytes one character takes.
inline constexpr std::size_t kMaxBytes = 4;

// Writes character (at most U+10FFFF) into out as UTF-8 and returns the
// number of bytes written. A surrogate is written as its three bytes, as
// every other character below U+10000 (the caller decides whether one may
// stand in its text).
constexpr std::size_t encode(char32_t character, char (&out)[kMaxBytes])
{
    if (character < 0x80) {
        out[0] = static_cast<char>(character);
        return 1;
    }
    if (character < 0x800) {
        out[0] = static_cast<char>(0xC0 | (character >> 6));
        out[1] = static_cast<char>(0x80 | (character & 0x3F));
        return 2;
    }
    if (character < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (character >> 12));
        out[1] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (character & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (character >> 18));
    out[1] = static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (character & 0x3F));
    return 4;
}

static_assert([] {
    char out[kMaxBytes] = {};
    return encode(0x65E5, out) == 3 && out[0] == '\xE6' && out[1] == '\x97' && out[2] == '\xA5';
}());

} // namespace qax::utf8

#endif // QAXDBG_COMMON_UTF8_HPP
