// UTF-8 read and written: the one place that knows how a character becomes
// one to four bytes, and which bytes make a character. Header only, without
// platform headers: the JSON writer, the Windows host's conversions, the
// text source and the Linux stand-in's registry text use it, each with its
// own answer to bytes that make no character.
#ifndef QAXDBG_COMMON_UTF8_HPP
#define QAXDBG_COMMON_UTF8_HPP

#include <cstddef>

namespace qax::utf8 {

// The most bytes one character takes.
inline constexpr std::size_t kMaxBytes = 4;

// The character that stands for what could not be read.
inline constexpr char32_t kReplacement = 0xFFFD;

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

// Whether the three bytes of a surrogate (ED A0..BF 80..BF) make a
// character: never in UTF-8; a Windows name may hold a lone surrogate, and
// the host's conversions carry one through as its three bytes.
enum class Surrogates : bool { ill_formed, taken };

// What stands at the start of a text.
struct Decoded {
    char32_t character; // the character; kReplacement where ill-formed
    // Well-formed: the character's bytes (1 to 4). Ill-formed: the bytes of
    // its maximal subpart (1 to 3), the longest start of a well-formed
    // sequence there, or its first byte alone; the next sequence begins
    // after it.
    std::size_t size;
    bool well_formed;
};

// The character at the start of text (size > 0), in its shortest form and
// at most U+10FFFF, or the ill-formed part there. A reader that replaces
// ill-formed UTF-8 puts one U+FFFD for each such part and reads on after it,
// as Unicode recommends; one that keeps every byte takes the first alone.
constexpr Decoded decode(const unsigned char *text, std::size_t size,
                         Surrogates surrogates = Surrogates::ill_formed)
{
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // The bytes that follow the lead; the first of them within [low, high],
    // which excludes the overlong forms, the surrogates and what lies past
    // U+10FFFF.
    std::size_t follow = 0;
    char32_t character = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        character = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED && surrogates == Surrogates::ill_formed ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        character = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return {kReplacement, 1, false};
    }
    for (std::size_t k = 1; k <= follow; ++k) {
        if (k == size || text[k] < low || text[k] > high) {
            return {kReplacement, k, false};
        }
        character = (character << 6) | (text[k] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {character, follow + 1, true};
}

// Whether all of text is well-formed UTF-8.
constexpr bool is_well_formed(const unsigned char *text, std::size_t size)
{
    std::size_t at = 0;
    while (at < size) {
        const Decoded decoded = decode(text + at, size - at);
        if (!decoded.well_formed) {
            return false;
        }
        at += decoded.size;
    }
    return true;
}

static_assert([] {
    char out[kMaxBytes] = {};
    return encode(0x65E5, out) == 3 && out[0] == '\xE6' && out[1] == '\x97' && out[2] == '\xA5';
}());
static_assert([] {
    constexpr unsigned char kSun[] = {0xE6, 0x97, 0xA5};
    constexpr unsigned char kSurrogate[] = {0xED, 0xA0, 0x80};
    const Decoded sun = decode(kSun, 3);
    const Decoded refused = decode(kSurrogate, 3);
    const Decoded taken = decode(kSurrogate, 3, Surrogates::taken);
    return sun.character == 0x65E5 && sun.size == 3 && !refused.well_formed && refused.size == 1 &&
           taken.well_formed && taken.character == 0xD800;
}());

} // namespace qax::utf8

#endif // QAXDBG_COMMON_UTF8_HPP
