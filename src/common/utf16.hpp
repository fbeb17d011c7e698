// UTF-16 surrogates: the one place that knows how a pair of code units
// makes a character beyond U+FFFF, and back. Header only, without platform
// headers: the library's principal-name printer and the Linux stand-in's
// .reg text both use it.
#ifndef QAXDBG_COMMON_UTF16_HPP
#define QAXDBG_COMMON_UTF16_HPP

namespace qax::utf16 {

constexpr bool is_high_surrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool is_low_surrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

constexpr bool is_surrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The character that a high and a low surrogate stand for.
constexpr char32_t join_surrogates(char32_t high, char32_t low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The two surrogates of a character from U+10000 to U+10FFFF.
constexpr char16_t high_surrogate(char32_t character)
{
    return static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
}
constexpr char16_t low_surrogate(char32_t character)
{
    return static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
}

static_assert(join_surrogates(high_surrogate(0x1F600), low_surrogate(0x1F600)) == 0x1F600);

} // namespace qax::utf16

#endif // QAXDBG_COMMON_UTF16_HPP
