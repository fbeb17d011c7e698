// The Win32 narrow registry functions over the in-memory store, with the
// results Windows gives: ERROR_INVALID_HANDLE for a handle that is not
// open, ERROR_ACCESS_DENIED for a change through a handle without the right
// to it, ERROR_KEY_DELETED once the key of a handle has been deleted,
// ERROR_MORE_DATA for a buffer too small, ERROR_NO_MORE_ITEMS past the last
// entry.
#include "QaxPlatform.h"
#include "registry_store.hpp"
#include "registry_text.hpp"

#include <cstring>
#include <new>
#include <shared_mutex>
#include <string_view>

namespace {

using qaxreg::Key;
using qaxreg::Ref;
using qaxreg::Store;

// No exception leaves the library; the store throws only when it cannot
// get memory or a lock.
template <class Call> LONG guarded(Call call) noexcept
{
    try {
        return call();
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

std::string_view text_or_empty(const char *text)
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// A path below a key must not begin with "\".
bool bad_path(const char *path)
{
    return path != nullptr && path[0] == '\\';
}

// Stores name and its terminating zero in a buffer of *room characters.
LONG copy_name(const std::string &name, char *buffer, DWORD *room)
{
    if (name.size() + 1 > *room) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *room = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The value's type and data for the query and enumeration calls: with no
// buffer only the size; with a buffer too small ERROR_MORE_DATA and the
// size needed.
LONG copy_data(const qaxreg::Value &value, DWORD *type, BYTE *data, DWORD *data_bytes)
{
    if (type != nullptr) {
        *type = value.type;
    }
    const auto size = static_cast<DWORD>(value.data.size());
    if (data != nullptr && size > *data_bytes) {
        *data_bytes = size;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && size > 0) {
        std::memcpy(data, value.data.data(), size);
    }
    if (data_bytes != nullptr) {
        *data_bytes = size;
    }
    return ERROR_SUCCESS;
}

enum class Locking { shared, exclusive };

// The frame of every call on a key: resolves the handle, checks that it
// has the rights needed, takes the store's lock and refuses a deleted key;
// body(ref, store) then gives the result.
template <Locking locking, class Body> LONG on_key(HKEY key, REGSAM needed, Body body) noexcept
{
    return guarded([&]() -> LONG {
        Store &store = Store::instance();
        Ref ref;
        if (const LONG status = store.resolve(key, ref); status != ERROR_SUCCESS) {
            return status;
        }
        if ((ref.access & needed) != needed) {
            return ERROR_ACCESS_DENIED;
        }
        if constexpr (locking == Locking::shared) {
            const std::shared_lock lock(store.tree_mutex());
            return ref.key->deleted ? ERROR_KEY_DELETED : body(ref, store);
        } else {
            const std::unique_lock lock(store.tree_mutex());
            return ref.key->deleted ? ERROR_KEY_DELETED : body(ref, store);
        }
    });
}

} // namespace

extern "C" {

QAXPLATFORM_API LONG QaxRegOpenKeyExA(HKEY key, const char *sub_key, DWORD options, REGSAM desired,
                                      HKEY *result)
{
    (void)options;
    return on_key<Locking::shared>(key, 0, [&](const Ref &base, Store &store) -> LONG {
        if (result == nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
        if (bad_path(sub_key)) {
            return ERROR_BAD_PATHNAME;
        }
        Key *found = qaxreg::find_path(*base.key, text_or_empty(sub_key));
        return found == nullptr ? ERROR_FILE_NOT_FOUND : store.open_handle(*found, desired, result);
    });
}

QAXPLATFORM_API LONG RegCreateKeyExA(HKEY key, const char *sub_key, DWORD reserved,
                                     char *class_name, DWORD options, REGSAM desired,
                                     const LPSECURITY_ATTRIBUTES security, HKEY *result,
                                     DWORD *disposition)
{
    // Classes, options (every key is kept in memory) and security do not
    // apply to the store. Access to create is not checked against the
    // parent's handle, as on Windows.
    (void)reserved;
    (void)class_name;
    (void)options;
    (void)security;
    return on_key<Locking::exclusive>(key, 0, [&](const Ref &base, Store &store) -> LONG {
        if (sub_key == nullptr || result == nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
        if (bad_path(sub_key)) {
            return ERROR_BAD_PATHNAME;
        }
        Key *opened = nullptr;
        bool created = false;
        if (const LONG status = qaxreg::create_path(*base.key, sub_key, opened, created);
            status != ERROR_SUCCESS) {
            return status;
        }
        const LONG status = store.open_handle(*opened, desired, result);
        if (status == ERROR_SUCCESS && disposition != nullptr) {
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        }
        return status;
    });
}

QAXPLATFORM_API LONG QaxRegEnumKeyExA(HKEY key, DWORD index, char *name, DWORD *name_chars,
                                      DWORD *reserved, char *class_name, DWORD *class_chars,
                                      FILETIME *last_write_time)
{
    return on_key<Locking::shared>(
        key, KEY_ENUMERATE_SUB_KEYS, [&](const Ref &ref, Store &store) -> LONG {
            if (name == nullptr || name_chars == nullptr || reserved != nullptr ||
                (class_name != nullptr && class_chars == nullptr)) {
                return ERROR_INVALID_PARAMETER;
            }
            if (index >= ref.key->children.size()) {
                return ERROR_NO_MORE_ITEMS;
            }
            const Key &child = *store.nth_child(ref, index)->second;
            if (class_name != nullptr && *class_chars < 1) {
                return ERROR_MORE_DATA;
            }
            if (const LONG status = copy_name(child.name, name, name_chars);
                status != ERROR_SUCCESS) {
                return status;
            }
            if (class_name != nullptr) { // keys have no class here
                class_name[0] = '\0';
                *class_chars = 0;
            }
            if (last_write_time != nullptr) {
                *last_write_time = child.last_write;
            }
            return ERROR_SUCCESS;
        });
}

QAXPLATFORM_API LONG QaxRegEnumValueA(HKEY key, DWORD index, char *value_name,
                                      DWORD *value_name_chars, DWORD *reserved, DWORD *type,
                                      BYTE *data, DWORD *data_bytes)
{
    return on_key<Locking::shared>(key, KEY_QUERY_VALUE, [&](const Ref &ref, Store &store) -> LONG {
        if (value_name == nullptr || value_name_chars == nullptr || reserved != nullptr ||
            (data != nullptr && data_bytes == nullptr)) {
            return ERROR_INVALID_PARAMETER;
        }
        if (index >= ref.key->values.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        const qaxreg::Value &value = *store.nth_value(ref, index);
        if (value.name.size() + 1 > *value_name_chars) {
            return ERROR_MORE_DATA;
        }
        if (const LONG status = copy_data(value, type, data, data_bytes); status != ERROR_SUCCESS) {
            return status;
        }
        return copy_name(value.name, value_name, value_name_chars);
    });
}

QAXPLATFORM_API LONG QaxRegQueryValueExA(HKEY key, const char *value_name, DWORD *reserved,
                                         DWORD *type, BYTE *data, DWORD *data_bytes)
{
    return on_key<Locking::shared>(key, KEY_QUERY_VALUE, [&](const Ref &ref, Store &) -> LONG {
        if (reserved != nullptr || (data != nullptr && data_bytes == nullptr)) {
            return ERROR_INVALID_PARAMETER;
        }
        const qaxreg::Value *value = qaxreg::find_value(*ref.key, text_or_empty(value_name));
        return value == nullptr ? ERROR_FILE_NOT_FOUND : copy_data(*value, type, data, data_bytes);
    });
}

QAXPLATFORM_API LONG RegSetValueExA(HKEY key, const char *value_name, DWORD reserved, DWORD type,
                                    const BYTE *data, DWORD data_bytes)
{
    (void)reserved;
    return on_key<Locking::exclusive>(key, KEY_SET_VALUE, [&](const Ref &ref, Store &) -> LONG {
        if (data == nullptr && data_bytes > 0) {
            return ERROR_NOACCESS;
        }
        const std::string_view name = text_or_empty(value_name);
        if (qaxreg::name_length(name) > qaxreg::max_value_name) {
            return ERROR_INVALID_PARAMETER;
        }
        qaxreg::set_value(*ref.key, name, type, data, data_bytes);
        return ERROR_SUCCESS;
    });
}

QAXPLATFORM_API LONG RegDeleteValueA(HKEY key, const char *value_name)
{
    return on_key<Locking::exclusive>(key, KEY_SET_VALUE, [&](const Ref &ref, Store &) -> LONG {
        return qaxreg::delete_value(*ref.key, text_or_empty(value_name)) ? ERROR_SUCCESS
                                                                         : ERROR_FILE_NOT_FOUND;
    });
}

QAXPLATFORM_API LONG RegDeleteKeyA(HKEY key, const char *sub_key)
{
    // As on Windows, the rights of the handle do not matter here: the key
    // deleted is sub_key (or, for "", the key of the handle itself).
    return on_key<Locking::exclusive>(key, 0, [&](const Ref &base, Store &) -> LONG {
        if (sub_key == nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
        if (bad_path(sub_key)) {
            return ERROR_BAD_PATHNAME;
        }
        Key *target = qaxreg::find_path(*base.key, sub_key);
        if (target == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (target->parent == nullptr || !target->children.empty()) {
            return ERROR_ACCESS_DENIED; // a root, or a key with subkeys
        }
        qaxreg::delete_subkey(*target->parent, *target);
        return ERROR_SUCCESS;
    });
}

QAXPLATFORM_API LONG QaxRegCloseKey(HKEY key)
{
    return guarded([&] { return Store::instance().close_handle(key); });
}

// The Win32 names, for the callers that use them: the same functions. QaxDbg
// calls the Qax names, which no program defines, so that a program's own
// RegOpenKeyExA (as porting shims define one) replaces it for that program's
// calls only.
QAXPLATFORM_API LONG RegOpenKeyExA(HKEY key, const char *sub_key, DWORD options, REGSAM desired,
                                   HKEY *result) __attribute__((alias("QaxRegOpenKeyExA")));
QAXPLATFORM_API LONG RegEnumKeyExA(HKEY key, DWORD index, char *name, DWORD *name_chars,
                                   DWORD *reserved, char *class_name, DWORD *class_chars,
                                   FILETIME *last_write_time)
    __attribute__((alias("QaxRegEnumKeyExA")));
QAXPLATFORM_API LONG RegEnumValueA(HKEY key, DWORD index, char *value_name, DWORD *value_name_chars,
                                   DWORD *reserved, DWORD *type, BYTE *data, DWORD *data_bytes)
    __attribute__((alias("QaxRegEnumValueA")));
QAXPLATFORM_API LONG RegQueryValueExA(HKEY key, const char *value_name, DWORD *reserved,
                                      DWORD *type, BYTE *data, DWORD *data_bytes)
    __attribute__((alias("QaxRegQueryValueExA")));
QAXPLATFORM_API LONG RegCloseKey(HKEY key) __attribute__((alias("QaxRegCloseKey")));

} // extern "C"
