// A pointer's bits as the tool's JSON and CSV give them: its hexadecimal
// digits as the text shows them, in lower case, at least eight. A string,
// not a number: a number past 2^53 does not come back whole from readers
// whose numbers are doubles.
#ifndef QAXDBG_TOOL_POINTER_HEX_HPP
#define QAXDBG_TOOL_POINTER_HEX_HPP

#include <cstdint>
#include <cstdio>
#include <string>

namespace qaxdbg {

inline std::string pointer_hex(std::uint64_t bits)
{
    char digits[17];
    const int size =
        std::snprintf(digits, sizeof digits, "%08llx", static_cast<unsigned long long>(bits));
    return {digits, static_cast<std::size_t>(size)};
}

} // namespace qaxdbg

#endif // QAXDBG_TOOL_POINTER_HEX_HPP
