// The predefined root keys of the registry: their names, as .reg files and
// key paths on a command line write them, and their handle values. Shared by
// the Linux store and the qaxdbg tool (which runs on Windows too), so it needs
// no platform header.
#ifndef QAXDBG_COMMON_ROOT_KEYS_HPP
#define QAXDBG_COMMON_ROOT_KEYS_HPP

#include <array>
#include <cstdint>

namespace qax::registry {

struct RootKey {
    const char *name;       // "HKEY_CURRENT_USER"
    const char *short_name; // "HKCU"
    std::uint32_t value;    // the handle's value, zero- or sign-extended to a pointer
};

// In the order of their handle values, 0x80000000 up.
inline constexpr std::array<RootKey, 4> kRootKeys = {{
    {"HKEY_CLASSES_ROOT", "HKCR", 0x80000000u},
    {"HKEY_CURRENT_USER", "HKCU", 0x80000001u},
    {"HKEY_LOCAL_MACHINE", "HKLM", 0x80000002u},
    {"HKEY_USERS", "HKU", 0x80000003u},
}};

} // namespace qax::registry

#endif // QAXDBG_COMMON_ROOT_KEYS_HPP
