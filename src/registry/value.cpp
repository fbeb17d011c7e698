// GetValueData and PrintValue: one value read into a 4096-byte buffer of
// the call's own, then copied out or printed by its type.
#include "open_key.hpp"
#include "output/output.h"
#include "registry.hpp"

#include <cstring>

namespace qax::registry {
namespace {

struct Value {
    DWORD type = 0;
    DWORD length = 0;
    BYTE data[data_bytes + 1]; // one spare byte: a string always ends in a zero
};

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

void print_data(const Value &value)
{
    switch (value.type) {
    case REG_SZ:
        // Up to the first zero, and never past the bytes received: a value
        // stored without its terminating zero ends at the spare zero byte.
        qax_printf("\"%s\"\n", reinterpret_cast<const char *>(value.data));
        break;
    case REG_BINARY:
        for (DWORD i = 0; i < value.length; ++i) {
            qax_printf("%02X ", static_cast<unsigned>(value.data[i]));
        }
        qax_printf("\n");
        break;
    default:
        qax_printf("(unknown)\n");
        break;
    }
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
        qax_printf("\t%s = ", entry_name != nullptr ? entry_name : "(null)");
        print_data(value);
    }
    return 1;
}

} // namespace qax::registry
