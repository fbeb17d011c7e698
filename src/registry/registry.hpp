// Registry helpers: walking the subkeys or values of a key with a caller's
// callback, reading one value, printing one value on standard output.
//
// Each call opens its key for reading, works through fixed buffers on the
// stack and closes the key on every path. Only the Win32 narrow registry
// calls are used, so the same code runs against advapi32 on Windows and
// against libQaxPlatform on Linux.
#ifndef QAXDBG_REGISTRY_HPP
#define QAXDBG_REGISTRY_HPP

#include "QaxDbg.h"

#include <cstdint>

namespace qax::registry {

// Room of the entry name buffer, in characters with the terminating zero.
inline constexpr DWORD name_chars = 512;
// Room of the value data buffer, in bytes.
inline constexpr DWORD data_bytes = 4096;

int32_t for_each_key(HKEY base_key, const char *key_path, QAX_KEY_CALLBACK callback);
int32_t for_each_value(HKEY base_key, const char *key_path, QAX_VALUE_CALLBACK callback);
int32_t get_value_data(HKEY base_key, const char *key_path, const char *entry_name, DWORD *type_out,
                       BYTE *data_out, DWORD *length_out);
int32_t print_value(HKEY base_key, const char *key_path, const char *entry_name);

} // namespace qax::registry

#endif // QAXDBG_REGISTRY_HPP
