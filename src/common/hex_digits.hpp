// Hexadecimal digits, written and read: the one table of each case and the
// one reader of a digit. Header only, without platform headers: the dump,
// the tool's readers and writers and the Linux stand-in's .reg files use it.
#ifndef QAXDBG_COMMON_HEX_DIGITS_HPP
#define QAXDBG_COMMON_HEX_DIGITS_HPP

#include <concepts>

namespace qax::hex {

// Digits by value, as printf's %X writes them.
inline constexpr char kUpperDigits[] = "0123456789ABCDEF";
// Digits by value, as printf's %x and xxd -p write them.
inline constexpr char kLowerDigits[] = "0123456789abcdef";

// The value of a digit in upper case, as %X writes it; -1 for any other
// character, lower-case letters included.
template <std::integral Char> constexpr int upper_digit_value(Char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

// The value of a digit in either case; -1 for any other character.
template <std::integral Char> constexpr int digit_value(Char c)
{
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a' + 10);
    }
    return upper_digit_value(c);
}

static_assert(digit_value('f') == 15 && digit_value(U'B') == 11 && digit_value(-1) == -1);
static_assert(upper_digit_value('F') == 15 && upper_digit_value('f') == -1);
static_assert(kUpperDigits[digit_value('c')] == 'C' && kLowerDigits[digit_value('C')] == 'c');

} // namespace qax::hex

#endif // QAXDBG_COMMON_HEX_DIGITS_HPP
