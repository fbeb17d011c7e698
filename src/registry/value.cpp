// GetValueData and PrintValue: one value read into a 4096-byte buffer of
// the call's own, then copied out or printed by its type.
#include "open_key.hpp"
#include "output/output.h"
#include "registry.hpp"
#include "value_line.hpp"

#include <cstring>
#include <string_view>

namespace qax::registry {
namespace {

struct Value {
    DWORD type = 0;
    DWORD length = 0;
    BYTE data[data_bytes + 1]; // one spare byte: a string always ends in a zero
};

static_assert(kStringType == REG_SZ && kBinaryType == REG_BINARY);

enum class Read { key_not_opened, value_not_read, value_read };

// Opens key_path under base_key, reads entry_name (null: the default
// value) and closes the key again.
Read read_value(HKEY base_key, const char *key_path, const char *entry_name, Value &value)
{
    const OpenKey key(base_key, key_path);
    if (!key.is_open()) {
        return Read::key_not_opened;
    }
    value.length = data_bytes;
    if (platform::RegQueryValueExA(key.get(), entry_name, nullptr, &value.type, value.data,
                                   &value.length) != ERROR_SUCCESS) {
        return Read::value_not_read;
    }
    value.data[value.length < data_bytes ? value.length : data_bytes] = 0;
    return Read::value_read;
}

} // namespace

int32_t get_value_data(HKEY base_key, const char *key_path, const char *entry_name, DWORD *type_out,
                       BYTE *data_out, DWORD *length_out)
{
    Value value;
    const Read read = read_value(base_key, key_path, entry_name, value);
    if (read == Read::key_not_opened) {
        return 0;
    }
    if (read == Read::value_read) {
        if (type_out != nullptr) {
            *type_out = value.type;
        }
        if (data_out != nullptr) {
            std::memcpy(data_out, value.data, value.length);
        }
        if (length_out != nullptr) {
            *length_out = value.length;
        }
    }
    return 1;
}

int32_t print_value(HKEY base_key, const char *key_path, const char *entry_name)
{
    Value value;
    const Read read = read_value(base_key, key_path, entry_name, value);
    if (read == Read::key_not_opened) {
        return 0;
    }
    if (read == Read::value_read) {
        // A null name reads the default value; it prints as the C runtime
        // prints a null string, spelled out here so that every runtime
        // writes the same bytes.
        FILE *const out = qax_stdout();
        render_value_line(
            [out](std::string_view piece) { qax_write_text(out, piece.data(), piece.size()); },
            entry_name != nullptr ? entry_name : "(null)", value.type, value.data, value.length);
    }
    return 1;
}

} // namespace qax::registry
