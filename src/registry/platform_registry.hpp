// The registry functions the helpers call: Windows's own; on Linux the
// stand-in's under its own names (QaxRegOpenKeyExA, ...), which no program
// defines, so that a program's own RegOpenKeyExA (as porting shims define
// one) cannot take their place under the library.
#ifndef QAXDBG_REGISTRY_PLATFORM_REGISTRY_HPP
#define QAXDBG_REGISTRY_PLATFORM_REGISTRY_HPP

#include "QaxDbg.h"
#ifndef _WIN32
#include "QaxPlatform.h"
#endif

namespace qax::registry::platform {

#ifdef _WIN32
using ::RegCloseKey;
using ::RegEnumKeyExA;
using ::RegEnumValueA;
using ::RegOpenKeyExA;
using ::RegQueryValueExA;
#else
inline constexpr auto &RegCloseKey = ::QaxRegCloseKey;
inline constexpr auto &RegEnumKeyExA = ::QaxRegEnumKeyExA;
inline constexpr auto &RegEnumValueA = ::QaxRegEnumValueA;
inline constexpr auto &RegOpenKeyExA = ::QaxRegOpenKeyExA;
inline constexpr auto &RegQueryValueExA = ::QaxRegQueryValueExA;
#endif

} // namespace qax::registry::platform

#endif // QAXDBG_REGISTRY_PLATFORM_REGISTRY_HPP
