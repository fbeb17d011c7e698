// The registry store of the Linux stand-in, through its Win32 functions:
// handles, access rights, names, order, buffer sizes and threads.
//
// Linux only: these cases forge handles and rely on the stand-in's own
// enumeration order of values (creation order), which not every registry
// keeps.
#ifndef _WIN32
#include "QaxPlatform.h"
#include "support/registry.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using regtest::create_key;
using regtest::set_string;

// Checks registry calls against exact status codes, sizes and name lists, with the tests working
// under the fixture's key_. Tests that need other rights or a second view get another handle
// through open(), then change the key through one handle and look at it through another. subkeys()
// and values() turn an enumeration into a vector, so one comparison covers content, order and
// completeness. Handles from open() and create_key() belong to the test, which closes them itself.
class RegistryStore : public regtest::TempKey {
  protected:
    // The path is relative to key_, and "" gives a second handle to key_ itself with other rights.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value, so
    // the test goes on after a failed open.
    HKEY open(const std::string &path, REGSAM access)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(key_, path.c_str(), 0, access, &key), ERROR_SUCCESS) << path;
        return key;
    }
    // The names that enumerate(index, name, &room) gives, from 0 on.
    template <class Enumerate> static std::vector<std::string> names(Enumerate enumerate)
    {
        std::vector<std::string> names;
        char name[512];
        DWORD room = sizeof name;
        // Each call overwrites room with the length of the name, so it is set back to the full
        // size before the next one. Any status but success ends the walk: a refused handle gives
        // an empty list, and a name too long for the buffer cuts the list short there.
        for (DWORD i = 0; enumerate(i, name, &room) == ERROR_SUCCESS; ++i, room = sizeof name) {
            // After a success room is the length without the ending zero, so "four" gives room 4
            // and a string of four characters.
            names.emplace_back(name, room);
        }
        return names;
    }
    static std::vector<std::string> subkeys(HKEY key)
    {
        return names([key](DWORD i, char *name, DWORD *room) {
            return RegEnumKeyExA(key, i, name, room, nullptr, nullptr, nullptr, nullptr);
        });
    }
    static std::vector<std::string> values(HKEY key)
    {
        return names([key](DWORD i, char *name, DWORD *room) {
            return RegEnumValueA(key, i, name, room, nullptr, nullptr, nullptr, nullptr);
        });
    }
};

// Going through an unsigned integer keeps the upper half of a 64-bit handle zero for a value such
// as 0x80000001u, which the test of the roots depends on.
HKEY handle_of(std::uintptr_t value)
{
    return reinterpret_cast<HKEY>(value); // NOLINT(performance-no-int-to-ptr): forged on purpose
}

// Every function refuses a handle that is not open.
TEST_F(RegistryStore, BadHandlesAreRefused)
{
    HKEY closed = create_key(key_, "closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // The slot of the closed handle in use again: the old handle stays dead.
    HKEY reused = create_key(key_, "reused");
    struct Bad {
        const char *what;
        HKEY handle;
    };
    // Adding 2 << 24 to the closed handle leaves its low 24 bits as they were, so that entry
    // differs from a handle once given out only in the bits above them. The stack address is a
    // valid pointer but was never given out as a handle.
    const Bad bad[] = {
        {"null", nullptr},
        {"closed", closed},
        {"small number", handle_of(0x1234)},
        {"all ones", handle_of(~std::uintptr_t{0})},
        {"stack address", handle_of(reinterpret_cast<std::uintptr_t>(&closed))},
        {"closed, two generations on",
         handle_of(reinterpret_cast<std::uintptr_t>(closed) + (std::uintptr_t{2} << 24))},
        {"HKEY_PERFORMANCE_DATA", handle_of(0x80000004u)},
    };
    // The other arguments are acceptable, so the handle is the one reason to refuse. Neither "x"
    // nor "v" is created here: a call that looked for the name before checking the handle could
    // answer ERROR_FILE_NOT_FOUND instead.
    const std::function<LONG(HKEY)> calls[] = {
        [](HKEY k) {
            HKEY out = nullptr;
            return RegOpenKeyExA(k, "x", 0, KEY_READ, &out);
        },
        [](HKEY k) {
            HKEY out = nullptr;
            return RegCreateKeyExA(k, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr);
        },
        [](HKEY k) {
            char name[16];
            DWORD room = sizeof name;
            return RegEnumKeyExA(k, 0, name, &room, nullptr, nullptr, nullptr, nullptr);
        },
        [](HKEY k) {
            char name[16];
            DWORD room = sizeof name;
            return RegEnumValueA(k, 0, name, &room, nullptr, nullptr, nullptr, nullptr);
        },
        [](HKEY k) { return RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, nullptr); },
        [](HKEY k) { return RegSetValueExA(k, "v", 0, REG_BINARY, nullptr, 0); },
        [](HKEY k) { return RegDeleteValueA(k, "v"); },
        [](HKEY k) { return RegDeleteKeyA(k, "x"); },
        [](HKEY k) { return RegCloseKey(k); },
        [](HKEY k) { return QaxRegExportFile(k, "", "/dev/null"); },
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.what);
        for (std::size_t i = 0; i < std::size(calls); ++i) {
            // Seven handles times ten calls make 70 checks; the trace names the handle and the
            // message gives the call's position in the table.
            EXPECT_EQ(calls[i](b.handle), ERROR_INVALID_HANDLE) << "call " << i;
        }
    }
    // Success here also shows that none of the closes on forged handles above hit the live one.
    EXPECT_EQ(RegCloseKey(reused), ERROR_SUCCESS);
}

TEST_F(RegistryStore, RootsAcceptedZeroAndSignExtended)
{
    HKEY sign_extended = nullptr;
    HKEY zero_extended = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &sign_extended),
              ERROR_SUCCESS);
    // The same root written with a zero upper half, where HKEY_CURRENT_USER has it filled with
    // ones on a 64-bit build. Both forms must lead to the same key.
    ASSERT_EQ(RegOpenKeyExA(handle_of(0x80000001u), path_.c_str(), 0, KEY_READ, &zero_extended),
              ERROR_SUCCESS);
    // Written after both handles were opened, so they have to show the key as it is now and not as
    // it was when they were opened.
    set_string(key_, "v", "x");
    EXPECT_EQ(values(sign_extended), values(zero_extended));
    EXPECT_EQ(RegCloseKey(sign_extended), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(zero_extended), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS); // roots stay open
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &again), ERROR_SUCCESS);
    RegCloseKey(again);
}

TEST_F(RegistryStore, AccessRightsOfTheHandle)
{
    set_string(key_, "v", "x");
    HKEY read = open("", KEY_READ);
    HKEY set_only = open("", KEY_SET_VALUE);
    const BYTE data[] = {1};
    EXPECT_EQ(RegSetValueExA(read, "w", 0, REG_BINARY, data, 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(read, "v"), ERROR_ACCESS_DENIED);
    // With neither a buffer nor a size the query only asks whether the value exists, and that
    // still takes the right to read.
    EXPECT_EQ(RegQueryValueExA(read, "v", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // Also proves that the two refused calls changed nothing: "w" was not added and "v" was not
    // deleted.
    EXPECT_EQ(values(read), std::vector<std::string>{"v"});
    EXPECT_EQ(RegQueryValueExA(set_only, "v", nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    char name[8];
    DWORD room = sizeof name;
    EXPECT_EQ(RegEnumValueA(set_only, 0, name, &room, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyExA(set_only, 0, name, &room, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExA(set_only, "w", 0, REG_BINARY, data, 1), ERROR_SUCCESS);
    // As on Windows, creating and deleting subkeys do not depend on the
    // handle's rights.
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(read, "sub", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(RegDeleteKeyA(read, "sub"), ERROR_SUCCESS);
    RegCloseKey(read);
    RegCloseKey(set_only);
}

TEST_F(RegistryStore, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    // One call creates both levels. The second name starts with a letter outside ASCII, so folding
    // only A to Z would not be enough to find it again below.
    HKEY mixed = create_key(key_, "MixedCase\\Ärger");
    RegCloseKey(mixed);
    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyExA(key_, "mixedCASE\\äRGER", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &again, &disposition),
              ERROR_SUCCESS);
    // Tells an opened key from a new one: had the other spelling counted as a different name, this
    // would report a created key.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    set_string(again, "Value", "1");
    // Replaces the data of "Value" but not its name, so one value remains, with the old spelling
    // and the data "2".
    set_string(again, "VALUE", "2");
    EXPECT_EQ(values(again), std::vector<std::string>{"Value"});
    char data[8] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(
        RegQueryValueExA(again, "vAlUe", nullptr, nullptr, reinterpret_cast<BYTE *>(data), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(std::string(data), "2");
    RegCloseKey(again);
    EXPECT_EQ(subkeys(key_), std::vector<std::string>{"MixedCase"});
    HKEY mixed_key = open("MIXEDCASE", KEY_READ);
    EXPECT_EQ(subkeys(mixed_key), std::vector<std::string>{"Ärger"});
    RegCloseKey(mixed_key);
}

TEST_F(RegistryStore, CaseFoldsToTheEndsOfEachRange)
{
    // The first and last letters of each folded range find each other; the
    // characters just beside a range stay themselves.
    struct Case {
        const char *created;
        const char *opened;
        bool same;
    };
    const Case cases[] = {
        {"a", "A", true},
        {"z", "Z", true},
        {"`", "@", false},           // just before a and A
        {"{", "[", false},           // just after z and Z
        {"\u00E0", "\u00C0", true},  // à À, first of Latin-1
        {"\u00FE", "\u00DE", true},  // þ Þ, last of Latin-1
        {"\u00F7", "\u00D7", false}, // ÷ ×, inside the range but no letters
        {"\u00FF", "\u0178", true},  // ÿ Ÿ
        {"\u03B1", "\u0391", true},  // α Α, first of Greek
        {"\u03CB", "\u03AB", true},  // ϋ Ϋ, last of Greek
        {"\u03C2", "\u03A3", true},  // final sigma ς Σ
        {"\u0430", "\u0410", true},  // а А, first of Cyrillic
        {"\u044F", "\u042F", true},  // я Я, last of Cyrillic
        {"\u0450", "\u0400", true},  // ѐ Ѐ
        {"\u045F", "\u040F", true},  // џ Џ, last of Cyrillic
        {"\u0460", "\u0400", false}, // Ѡ, past the Cyrillic range
        {"\uFF41", "\uFF21", true},  // fullwidth a A
        {"\uFF5A", "\uFF3A", true},  // fullwidth z Z
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.created) + " / " + c.opened);
        // Closing the handle does not remove the key, so the open below can still find it.
        RegCloseKey(create_key(key_, c.created));
        HKEY found = nullptr;
        const LONG status = RegOpenKeyExA(key_, c.opened, 0, KEY_READ, &found);
        EXPECT_EQ(status, c.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        if (status == ERROR_SUCCESS) {
            RegCloseKey(found);
        }
        // The key must be gone before the next pair, as pairs share letters: if U+0450 were left
        // over, the later case that opens U+0400 and expects nothing would find it. Hence ASSERT,
        // which stops the loop.
        ASSERT_EQ(RegDeleteKeyA(key_, c.created), ERROR_SUCCESS);
    }
}

TEST_F(RegistryStore, SubkeysInNameOrderValuesInCreationOrder)
{
    for (const char *name : {"b", "_x", "C", "a", "B2"}) {
        RegCloseKey(create_key(key_, name));
    }
    // Compared in upper case, as Windows sorts: "_" comes after the letters.
    EXPECT_EQ(subkeys(key_), (std::vector<std::string>{"a", "b", "B2", "C", "_x"}));
    for (const char *name : {"z", "a", "m"}) {
        set_string(key_, name, name);
    }
    set_string(key_, "a", "again"); // keeps its place
    EXPECT_EQ(values(key_), (std::vector<std::string>{"z", "a", "m"}));
    // Deleting ignores case too, so "A" removes "a". Setting it again makes a new value, which
    // goes to the end: z, a, m becomes z, m, a.
    ASSERT_EQ(RegDeleteValueA(key_, "A"), ERROR_SUCCESS);
    set_string(key_, "a", "new");
    EXPECT_EQ(values(key_), (std::vector<std::string>{"z", "m", "a"}));
}

TEST_F(RegistryStore, BufferSizesAndTheEnd)
{
    // The sizes in the table follow from these two entries: "four" and "name" take 4 bytes and a
    // fifth for the zero, and "abc" is stored as 4 bytes with its zero.
    RegCloseKey(create_key(key_, "four"));
    set_string(key_, "name", "abc");
    char name[8];
    BYTE data[8];
    struct Case {
        const char *what;
        // Both sizes are passed by reference because the registry calls read them as room and
        // write them back as lengths.
        std::function<LONG(DWORD &name_room, DWORD &data_room)> call;
        DWORD name_room, data_room; // given
        LONG status;
        DWORD name_after, data_after; // found after the call
    };
    // A name that does not fit leaves its size as given, while data that does not fit sets its
    // size to what is needed. Name sizes go in with the zero counted and come back without it: 5
    // in, 4 out.
    const Case cases[] = {
        {"key name without room for its zero",
         [&](DWORD &n, DWORD &) {
             return RegEnumKeyExA(key_, 0, name, &n, nullptr, nullptr, nullptr, nullptr);
         },
         4, 0, ERROR_MORE_DATA, 4, 0},
        {"key name that fits",
         [&](DWORD &n, DWORD &) {
             return RegEnumKeyExA(key_, 0, name, &n, nullptr, nullptr, nullptr, nullptr);
         },
         5, 0, ERROR_SUCCESS, 4, 0},
        {"past the last subkey",
         [&](DWORD &n, DWORD &) {
             return RegEnumKeyExA(key_, 1, name, &n, nullptr, nullptr, nullptr, nullptr);
         },
         8, 0, ERROR_NO_MORE_ITEMS, 8, 0},
        {"value name without room for its zero",
         [&](DWORD &n, DWORD &d) {
             return RegEnumValueA(key_, 0, name, &n, nullptr, nullptr, data, &d);
         },
         4, 8, ERROR_MORE_DATA, 4, 8},
        {"value data too long",
         [&](DWORD &n, DWORD &d) {
             // The name would fit in 8 bytes, but the data needs 4 and has 3. The call fails as a
             // whole: the name size stays 8 and only the data size changes, to 4.
             return RegEnumValueA(key_, 0, name, &n, nullptr, nullptr, data, &d);
         },
         8, 3, ERROR_MORE_DATA, 8, 4},
        {"value that fits",
         [&](DWORD &n, DWORD &d) {
             return RegEnumValueA(key_, 0, name, &n, nullptr, nullptr, data, &d);
         },
         8, 4, ERROR_SUCCESS, 4, 4},
        {"past the last value",
         [&](DWORD &n, DWORD &d) {
             return RegEnumValueA(key_, 1, name, &n, nullptr, nullptr, data, &d);
         },
         8, 8, ERROR_NO_MORE_ITEMS, 8, 8},
        {"query too small",
         [&](DWORD &, DWORD &d) {
             return RegQueryValueExA(key_, "name", nullptr, nullptr, data, &d);
         },
         0, 3, ERROR_MORE_DATA, 0, 4},
        {"query of the size only",
         [&](DWORD &, DWORD &d) {
             // Without a buffer a size of 0 is no error: the call succeeds and reports the 4 bytes
             // needed.
             return RegQueryValueExA(key_, "name", nullptr, nullptr, nullptr, &d);
         },
         0, 0, ERROR_SUCCESS, 0, 4},
        {"query of a missing value",
         [&](DWORD &, DWORD &d) {
             return RegQueryValueExA(key_, "other", nullptr, nullptr, data, &d);
         },
         0, 8, ERROR_FILE_NOT_FOUND, 0, 8},
        {"reserved not null",
         [&](DWORD &n, DWORD &d) {
             // The data size serves only as some non-null pointer for the reserved argument; the
             // call must refuse it and leave both sizes at 8.
             return RegEnumValueA(key_, 0, name, &n, &d, nullptr, nullptr, nullptr);
         },
         8, 8, ERROR_INVALID_PARAMETER, 8, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Copies, since the calls write to them and the table is const.
        DWORD name_room = c.name_room;
        DWORD data_room = c.data_room;
        EXPECT_EQ(c.call(name_room, data_room), c.status);
        EXPECT_EQ(name_room, c.name_after);
        EXPECT_EQ(data_room, c.data_after);
    }
}

TEST_F(RegistryStore, NameLengthLimits)
{
    // Lengths count characters (UTF-16 units), not bytes.
    std::string wide_255;
    // Gives 255 characters in 765 bytes, so a limit counted in bytes would wrongly refuse the
    // name.
    for (int i = 0; i < 255; ++i) {
        wide_255 += "\xE3\x81\x82"; // three bytes each
    }
    struct Case {
        std::string key_name;
        LONG status;
    };
    // The limit holds for each part of a path, not for the whole: in the third case only the
    // middle part is too long.
    const Case cases[] = {
        {std::string(255, 'k'), ERROR_SUCCESS},
        {std::string(256, 'k'), ERROR_INVALID_PARAMETER},
        {"a\\" + std::string(256, 'k') + "\\b", ERROR_INVALID_PARAMETER},
        {wide_255, ERROR_SUCCESS},
    };
    for (const Case &c : cases) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(key_, c.key_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  c.status)
            << c.key_name.size();
        if (c.status == ERROR_SUCCESS) {
            RegCloseKey(key);
        }
    }
    // 765 bytes do not fit a 512-byte name buffer.
    EXPECT_EQ(subkeys(key_), std::vector<std::string>{std::string(255, 'k')});
    const BYTE data[] = {1};
    // Value names have a limit of their own: 16383 characters pass and one more is refused.
    EXPECT_EQ(RegSetValueExA(key_, std::string(16383, 'v').c_str(), 0, REG_BINARY, data, 1),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key_, std::string(16384, 'v').c_str(), 0, REG_BINARY, data, 1),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryStore, MissingDeletedAndMalformed)
{
    // This handle stays open across the deletion of its key further down.
    HKEY doomed = create_key(key_, "doomed");
    RegCloseKey(create_key(key_, "parent\\child"));
    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyExA(key_, "none", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(key_, "\\doomed", 0, KEY_READ, &out), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegDeleteValueA(key_, "none"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(key_, "none"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(key_, "parent"), ERROR_ACCESS_DENIED); // has a subkey
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    // Null data is accepted with size 0, as in the test of bad handles, but not with a size of 4.
    EXPECT_EQ(RegSetValueExA(key_, "v", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    ASSERT_EQ(RegDeleteKeyA(key_, "DOOMED"), ERROR_SUCCESS);
    // The handle of a deleted key is still open, but the key is gone.
    EXPECT_EQ(RegQueryValueExA(doomed, "v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExA(doomed, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(key_, "doomed", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
    // A key deletes itself through its own handle with "".
    HKEY child = open("parent\\child", KEY_READ);
    // KEY_READ is enough, since deleting does not depend on the handle's rights.
    EXPECT_EQ(RegDeleteKeyA(child, ""), ERROR_SUCCESS);
    RegCloseKey(child);
    // The same call was refused above while "child" existed.
    EXPECT_EQ(RegDeleteKeyA(key_, "parent"), ERROR_SUCCESS);
}

// Walks by number while another thread adds and removes subkeys and values
// after the entries that stay (removing one before them would move them
// forward under the walk, as on Windows): those are seen whole and once
// each, in order, by every walk.
TEST_F(RegistryStore, WalksWhileAnotherThreadChangesTheKey)
{
    // These sort before every "z" name and their values are created first, so they hold positions
    // 0 to 3 in both enumerations.
    const std::vector<std::string> stay = {"m1", "m2", "m3", "m4"};
    for (const std::string &name : stay) {
        RegCloseKey(create_key(key_, name));
        set_string(key_, name.c_str(), name);
    }
    const auto changing = [](int n) {
        std::string name = "z";
        name += std::to_string(n);
        return name;
    };
    std::atomic<bool> done{false};
    std::thread writer([&] {
        HKEY key = open("", KEY_ALL_ACCESS);
        for (int n = 0; n < 2000; ++n) {
            const std::string name = changing(n);
            RegCloseKey(create_key(key, name));
            set_string(key, name.c_str(), name);
            // Keeps the newest four: at n = 4, "z0" goes and "z1" to "z4" stay. The key thus
            // remains small while entries come and go throughout the run.
            if (n >= 4) {
                const std::string old = changing(n - 4);
                EXPECT_EQ(RegDeleteKeyA(key, old.c_str()), ERROR_SUCCESS);
                EXPECT_EQ(RegDeleteValueA(key, old.c_str()), ERROR_SUCCESS);
            }
        }
        RegCloseKey(key);
        done = true;
    });
    int walks = 0;
    // At least ten walks, even if the writer finishes before the first.
    while (!done || walks < 10) {
        HKEY key = open("", KEY_READ);
        std::vector<std::string> seen_keys = subkeys(key);
        // Cuts off the changing names behind the four. Taking the smaller size keeps resize from
        // padding a short list with empty names, so a missing entry shows as a shorter list.
        seen_keys.resize(std::min(seen_keys.size(), stay.size()));
        std::vector<std::string> seen_values;
        char name[64];
        char data[64];
        for (DWORD i = 0;; ++i) {
            DWORD room = sizeof name;
            DWORD size = sizeof data;
            if (RegEnumValueA(key, i, name, &room, nullptr, nullptr, reinterpret_cast<BYTE *>(data),
                              &size) != ERROR_SUCCESS) {
                break;
            }
            // Each value holds its own name as data, so a name paired with the data of another
            // value shows at once, among the changing values too.
            ASSERT_EQ(std::string(data), std::string(name)) << "torn value";
            seen_values.emplace_back(name);
        }
        RegCloseKey(key);
        seen_values.resize(std::min(seen_values.size(), stay.size()));
        EXPECT_EQ(seen_keys, stay);
        EXPECT_EQ(seen_values, stay);
        ++walks;
    }
    writer.join();
}

} // namespace
#endif
