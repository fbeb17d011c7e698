// ForEachKey and ForEachValue: number the entries of a key from 0 and hand
// each to the caller's callback until the platform reports the end (or any
// failure) or the callback returns zero.
#include "open_key.hpp"
#include "registry.hpp"

#include <cstring>

namespace qax::registry {

int32_t for_each_key(HKEY base_key, const char *key_path, QAX_KEY_CALLBACK callback)
{
    // The slot the callbacks fill; what they store last is the result.
    int32_t result = 0;
    if (callback == nullptr) {
        return result;
    }
    const OpenKey key(base_key, key_path);
    if (!key.is_open()) {
        return result;
    }
    char name[name_chars];
    for (DWORD index = 0;; ++index) {
        DWORD name_room = name_chars;
        if (RegEnumKeyExA(key.get(), index, name, &name_room, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        if (callback(key.get(), name, &result) == 0) {
            break;
        }
    }
    return result;
}

int32_t for_each_value(HKEY base_key, const char *key_path, QAX_VALUE_CALLBACK callback)
{
    int32_t result = 0;
    if (callback == nullptr) {
        return result;
    }
    const OpenKey key(base_key, key_path);
    if (!key.is_open()) {
        return result;
    }
    char name[name_chars];
    // One byte more than the platform is offered, and everything past the
    // value zeroed after each read: the callback gets no length, so a value
    // read as a C string ends at the value's own bytes, never in the stale
    // bytes of a longer earlier value or past the buffer.
    BYTE data[data_bytes + 1] = {};
    for (DWORD index = 0;; ++index) {
        DWORD name_room = name_chars;
        DWORD data_room = data_bytes;
        if (RegEnumValueA(key.get(), index, name, &name_room, nullptr, nullptr, data, &data_room) !=
            ERROR_SUCCESS) {
            break;
        }
        std::memset(data + data_room, 0, sizeof data - data_room);
        if (callback(key.get(), key_path, name, data, &result) == 0) {
            break;
        }
    }
    return result;
}

} // namespace qax::registry
