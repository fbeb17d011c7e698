// ForEachKey and ForEachValue: number the entries of a key from 0 and hand
// each to the caller's callback until the platform reports the end (or any
// failure) or the callback returns zero.
#include "open_key.hpp"
#include "registry.hpp"

#include <cstring>

namespace qax::registry {
namespace {

// Opens the key, calls visit(key, index, result) for index 0, 1, 2 ...
// while it returns true, closes the key and returns the result slot, which
// only the callbacks fill.
template <class Callback, class Visit>
int32_t walk(HKEY base_key, const char *key_path, Callback callback, Visit visit)
{
    int32_t result = 0;
    if (callback == nullptr) {
        return result;
    }
    const OpenKey key(base_key, key_path);
    if (!key.is_open()) {
        return result;
    }
    for (DWORD index = 0; visit(key.get(), index, result); ++index) {
    }
    return result;
}

} // namespace

int32_t for_each_key(HKEY base_key, const char *key_path, QAX_KEY_CALLBACK callback)
{
    char name[name_chars];
    return walk(base_key, key_path, callback, [&](HKEY key, DWORD index, int32_t &result) {
        DWORD name_room = name_chars;
        return platform::RegEnumKeyExA(key, index, name, &name_room, nullptr, nullptr, nullptr,
                                       nullptr) == ERROR_SUCCESS &&
               callback(key, name, &result) != 0;
    });
}

int32_t for_each_value(HKEY base_key, const char *key_path, QAX_VALUE_CALLBACK callback)
{
    char name[name_chars];
    // One byte more than the platform is offered, and everything past the
    // value zeroed after each read: the callback gets no length, so a value
    // read as a C string ends at the value's own bytes, never in the stale
    // bytes of a longer earlier value or past the buffer.
    BYTE data[data_bytes + 1] = {};
    return walk(base_key, key_path, callback, [&](HKEY key, DWORD index, int32_t &result) {
        DWORD name_room = name_chars;
        DWORD data_room = data_bytes;
        if (platform::RegEnumValueA(key, index, name, &name_room, nullptr, nullptr, data,
                                    &data_room) != ERROR_SUCCESS) {
            return false;
        }
        std::memset(data + data_room, 0, sizeof data - data_room);
        return callback(key, key_path, name, data, &result) != 0;
    });
}

} // namespace qax::registry
