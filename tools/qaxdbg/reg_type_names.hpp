// The registry's value type names, by type number: what `reg` writes for a
// value's type, and what the schema of its JSON lists.
#ifndef QAXDBG_TOOL_REG_TYPE_NAMES_HPP
#define QAXDBG_TOOL_REG_TYPE_NAMES_HPP

#include <array>

namespace qaxdbg {

inline constexpr std::array<const char *, 12> kRegTypeNames = {
    "REG_NONE",
    "REG_SZ",
    "REG_EXPAND_SZ",
    "REG_BINARY",
    "REG_DWORD",
    "REG_DWORD_BIG_ENDIAN",
    "REG_LINK",
    "REG_MULTI_SZ",
    "REG_RESOURCE_LIST",
    "REG_FULL_RESOURCE_DESCRIPTOR",
    "REG_RESOURCE_REQUIREMENTS_LIST",
    "REG_QWORD",
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_REG_TYPE_NAMES_HPP
