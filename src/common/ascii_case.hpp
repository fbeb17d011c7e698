// Case in ASCII: the letters A-Z and a-z and nothing else, whatever the C
// locale says, for names that are ASCII by definition (record types, root
// keys, .reg keywords). Header only, without platform headers: the library,
// the tool and the Linux stand-in use it.
#ifndef QAXDBG_COMMON_ASCII_CASE_HPP
#define QAXDBG_COMMON_ASCII_CASE_HPP

#include <concepts>
#include <string_view>

namespace qax::ascii {

template <std::integral Char> constexpr Char to_lower(Char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

template <std::integral Char> constexpr Char to_upper(Char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<Char>(c - ('a' - 'A')) : c;
}

// Whether a and b are the same text when ASCII letters are taken in either
// case.
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (to_lower(a[i]) != to_lower(b[i])) {
            return false;
        }
    }
    return true;
}

static_assert(equal_ignoring_case("HKcu", "hkCU") && !equal_ignoring_case("HKCU", "HKCV"));
static_assert(to_upper(u'z') == u'Z' && to_lower(U'\u00C9') == U'\u00C9');

} // namespace qax::ascii

#endif // QAXDBG_COMMON_ASCII_CASE_HPP
