// ForEachKey, ForEachValue, GetValueData and PrintValue against a real
// registry key: HKEY_CURRENT_USER\Software\QaxDbgTest-<pid>, made and
// removed by each test with Win32 calls only, so that the same cases run on
// Windows and on the Linux stand-in.
#include "QaxDbg.h"
#include "support/capture.hpp"
#include "support/registry.hpp"
#include "support/wine.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using regtest::set_bytes;
using regtest::set_string;

// What the callbacks saw, and what they are to do.
struct Walk {
    std::vector<std::string> names;
    // Kept as raw handles for comparison after the walk; the tests do not read through them, as
    // the walk has closed the key by then.
    std::vector<HKEY> keys;
    // The pointers themselves are kept, not copies of the text, so a test can check that the
    // callback got the very pointer the caller passed.
    std::vector<const char *> key_paths;
    std::vector<std::string> data; // the first 4097 bytes of the buffer, each call
    std::vector<int32_t> stores;   // stored into the slot at call i, if any
    int stop_at = -1;              // the call (from 0) that returns zero
};
// The callbacks have no parameter for a caller's context, so they reach the record through this
// pointer. It is set only between SetUp and TearDown of RegistryWalk, and the recording callbacks
// must not run outside that time.
Walk *walk = nullptr;

// Plays the scripted part of a callback. It must run after the entry's name is recorded, since the
// call's index is the number of names less one. With stores {5, 7} and stop_at 1, call 0 stores 5
// and goes on, and call 1 stores 7 and ends the walk.
int32_t next_step(int32_t *result_slot)
{
    const auto call = walk->names.size() - 1;
    // Calls beyond the script leave the slot alone, which shows whether an earlier stored value
    // survives to the end of the walk.
    if (call < walk->stores.size()) {
        *result_slot = walk->stores[call];
    }
    // A stop_at of -1 matches no call, so the walk runs to its end.
    return static_cast<int>(call) == walk->stop_at ? 0 : 1;
}

int32_t QAXDBG_CALL on_key(HKEY walked_key, const char *entry_name, int32_t *result_slot)
{
    walk->names.emplace_back(entry_name);
    walk->keys.push_back(walked_key);
    return next_step(result_slot);
}

int32_t QAXDBG_CALL on_value(HKEY walked_key, const char *key_path, const char *entry_name,
                             BYTE *value_data, int32_t *result_slot)
{
    walk->names.emplace_back(entry_name);
    walk->keys.push_back(walked_key);
    walk->key_paths.push_back(key_path);
    // Copies 4097 bytes whatever the size of the value, so the walk must supply a buffer at least
    // that long. Taking the whole buffer makes the spare last byte and stale bytes from an earlier
    // value visible.
    walk->data.emplace_back(reinterpret_cast<const char *>(value_data), 4097);
    return next_step(result_slot);
}

class RegistryWalk : public regtest::TempKey {
  protected:
    void SetUp() override
    {
        regtest::TempKey::SetUp();
        // Points at the member itself, so a test may assign a new Walk to seen_ between walks and
        // the pointer stays valid.
        walk = &seen_;
    }
    void TearDown() override
    {
        walk = nullptr;
        regtest::TempKey::TearDown();
    }
    void add_subkeys(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            // Only the handle is closed; the key stays in the registry for the walk to find.
            RegCloseKey(regtest::create_key(key_, name));
        }
    }
    int32_t for_each_key()
    {
        return ForEachKey(HKEY_CURRENT_USER, path_.c_str(), on_key);
    }
    int32_t for_each_value()
    {
        return ForEachValue(HKEY_CURRENT_USER, path_.c_str(), on_value);
    }

    Walk seen_;
};

TEST_F(RegistryWalk, VisitsThreeSubkeysInOrderWithTheWalkedKey)
{
    // Created out of order and in mixed case: the names are expected back sorted without regard to
    // case.
    add_subkeys({"Gamma", "alpha", "Beta"});
    EXPECT_EQ(for_each_key(), 0); // no callback stored anything
    EXPECT_EQ(seen_.names, (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    ASSERT_EQ(seen_.keys.size(), 3u);
    // The callback gets the key that the walk opened for the path, not the root it was given, and
    // the same handle on every call.
    EXPECT_NE(seen_.keys[0], HKEY_CURRENT_USER);
    EXPECT_EQ(seen_.keys[1], seen_.keys[0]);
    EXPECT_EQ(seen_.keys[2], seen_.keys[0]);
#ifndef _WIN32
    // Closed when the walk returns (on Windows a closed handle's value may
    // be given out again, so only the stand-in can tell).
    EXPECT_EQ(RegCloseKey(seen_.keys[0]), ERROR_INVALID_HANDLE);
#endif
}

TEST_F(RegistryWalk, CallbackDecidesTheEndAndTheResult)
{
    add_subkeys({"a", "b", "c"});
    struct Case {
        const char *what;
        std::vector<int32_t> stores;
        int stop_at;
        int32_t result;
        std::size_t calls;
    };
    // Each row runs over three subkeys and again over three values with the same expectations. A
    // row's result is the last value stored, or 0 when nothing was stored, whether the walk ended
    // by itself or was stopped.
    const Case cases[] = {
        {"stops at once", {}, 0, 0, 1},
        {"last stored value wins", {5, 7}, -1, 7, 3},
        {"stored, then stops", {5, 7}, 1, 7, 2},
        {"stores only on the first call", {9}, -1, 9, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the recorded names as well as the script; next_step counts calls by the names, so
        // old ones would shift the index.
        seen_ = Walk{};
        seen_.stores = c.stores;
        seen_.stop_at = c.stop_at;
        EXPECT_EQ(for_each_key(), c.result);
        EXPECT_EQ(seen_.names.size(), c.calls);
        seen_ = Walk{};
        seen_.stores = c.stores;
        seen_.stop_at = c.stop_at;
        // Written again for every row, which replaces the same three values and keeps the number
        // of calls at three.
        set_string(key_, "v1", "1");
        set_string(key_, "v2", "2");
        set_string(key_, "v3", "3");
        EXPECT_EQ(for_each_value(), c.result);
        EXPECT_EQ(seen_.names.size(), c.calls);
    }
}

TEST_F(RegistryWalk, NoWalkReturnsZero)
{
    add_subkeys({"a"});
    set_string(key_, "v", "x");
    const std::string missing = path_ + "\\missing";
    EXPECT_EQ(ForEachKey(HKEY_CURRENT_USER, missing.c_str(), on_key), 0);
    EXPECT_EQ(ForEachValue(HKEY_CURRENT_USER, missing.c_str(), on_value), 0);
    EXPECT_EQ(ForEachKey(HKEY_CURRENT_USER, path_.c_str(), nullptr), 0);
    EXPECT_EQ(ForEachValue(HKEY_CURRENT_USER, path_.c_str(), nullptr), 0);
    // The subkey "a" exists but has neither subkeys nor values, so the walk opens it and finds
    // nothing to report.
    const std::string empty = path_ + "\\a";
    EXPECT_EQ(ForEachKey(HKEY_CURRENT_USER, empty.c_str(), on_key), 0);
    EXPECT_EQ(ForEachValue(HKEY_CURRENT_USER, empty.c_str(), on_value), 0);
    // A result of 0 could also come from callbacks that stored nothing; the empty list shows that
    // none was called.
    EXPECT_TRUE(seen_.names.empty());
}

TEST_F(RegistryWalk, WalksBelowAnOpenKeyOfTheCaller)
{
    add_subkeys({"x\\y"});
    EXPECT_EQ(ForEachKey(key_, "x", on_key), 0);
    EXPECT_EQ(seen_.names, std::vector<std::string>{"y"});
    // The caller's key stays open and usable.
    EXPECT_EQ(ForEachKey(key_, "", on_key), 0);
    // The record was not reset, so the second walk's "x" follows the "y" of the first.
    EXPECT_EQ(seen_.names, (std::vector<std::string>{"y", "x"}));
}

TEST_F(RegistryWalk, ValuesWithTheCallersOwnPathAndTheirData)
{
    set_string(key_, "a", "abc");
    set_bytes(key_, "b", REG_BINARY, std::string("\x01\x02\x03", 3));
    // A copy, so that its address differs from that of path_. The vectors of pointers below
    // compare addresses, not text.
    const std::string path = path_;
    const char *key_path = path.c_str();
    EXPECT_EQ(ForEachValue(HKEY_CURRENT_USER, key_path, on_value), 0);
    EXPECT_EQ(seen_.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen_.key_paths, (std::vector<const char *>{key_path, key_path}));
    ASSERT_EQ(seen_.data.size(), 2u);
    EXPECT_EQ(seen_.data[0].substr(0, 4), std::string("abc\0", 4));
    EXPECT_EQ(seen_.data[1].substr(0, 4), std::string("\x01\x02\x03\0", 4));
}

TEST_F(RegistryWalk, AValuePastTheBufferEndsTheWalkQuietly)
{
    // 4097 bytes, one past the data buffer, and 5000: the walk ends at the
    // value, and the callback never gets a 4097-byte buffer without its zero.
    for (const std::size_t size : {std::size_t{4097}, std::size_t{5000}}) {
        SCOPED_TRACE(size);
        seen_ = Walk{};
        set_string(key_, "a", "first");
        set_bytes(key_, "b", REG_BINARY, std::string(size, 'x'));
        set_string(key_, "c", "after");
        // The second number would become the result if the callback were called again, so a result
        // of 3 shows that the oversized value was not delivered.
        seen_.stores = {3, 4};
        EXPECT_EQ(for_each_value(), 3);
        // The absence of "c" shows that the walk ends at the oversized value and does not skip
        // over it.
        EXPECT_EQ(seen_.names, std::vector<std::string>{"a"});
        ASSERT_EQ(seen_.data.size(), 1u);
        // Five letters and 4092 zeros make up the 4097 bytes recorded.
        EXPECT_EQ(seen_.data[0], std::string("first") + std::string(4092, '\0'));
    }
}

TEST_F(RegistryWalk, DataBufferEndsWithTheValue)
{
    // A 4096-byte value without a zero still ends in a zero (the spare
    // byte), and a short value after a long one shows no stale bytes.
    set_bytes(key_, "a", REG_BINARY, std::string(4096, 'x'));
    set_string(key_, "b", "ab");
    // A value without data follows "ab", so anything left of the earlier values would show in its
    // buffer.
    set_bytes(key_, "c", REG_BINARY, "");
    EXPECT_EQ(for_each_value(), 0);
    ASSERT_EQ(seen_.data.size(), 3u);
    EXPECT_EQ(seen_.data[0], std::string(4096, 'x') + '\0');
    // The value itself has no zero, so the length of 4096 comes from the one in the spare byte.
    EXPECT_EQ(std::strlen(seen_.data[0].c_str()), 4096u);
    EXPECT_EQ(seen_.data[1], "ab" + std::string(4095, '\0'));
    EXPECT_EQ(seen_.data[2], std::string(4097, '\0'));
}

TEST_F(RegistryWalk, NameBufferHolds511Characters)
{
    // Names sort in the order of creation, as some registries enumerate
    // values by name.
    set_string(key_, std::string(511, 'a').c_str(), "511");
    // One character more than the name buffer holds beside its zero. The walk ends here without an
    // error, so "c" is not visited either.
    set_string(key_, std::string(512, 'b').c_str(), "512");
    set_string(key_, "c", "after");
    EXPECT_EQ(for_each_value(), 0);
    EXPECT_EQ(seen_.names, std::vector<std::string>{std::string(511, 'a')});
}

TEST_F(RegistryWalk, KeyNamesStopAt255Characters)
{
    if (qaxtest::running_under_wine()) {
        GTEST_SKIP() << "Wine's registry takes key names of 256 characters, which Windows refuses";
    }
    HKEY key = nullptr;
    // Only a failure is required, not a particular code. The next lines show that 255 characters
    // are accepted and come back whole.
    EXPECT_NE(RegCreateKeyExA(key_, std::string(256, 'k').c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    add_subkeys({std::string(255, 'k').c_str()});
    EXPECT_EQ(for_each_key(), 0);
    EXPECT_EQ(seen_.names, std::vector<std::string>{std::string(255, 'k')});
}

// A ForEachKey callback can hand its key and entry name straight on.
int32_t QAXDBG_CALL print_default(HKEY walked_key, const char *entry_name, int32_t *result_slot)
{
    *result_slot += PrintValue(walked_key, entry_name, nullptr);
    // Always goes on, so the slot gathers the sum of the PrintValue results over the subkeys. This
    // needs the slot to start at 0 and keep its content between calls.
    return 1;
}

TEST_F(RegistryWalk, CallbackPassesItsKeyAndNameToPrintValue)
{
    HKEY one = regtest::create_key(key_, "one");
    set_string(one, nullptr, "first");
    RegCloseKey(one);
    // This subkey has no default value: it prints nothing but still adds 1 to the result, which
    // gives 2 with only one line of output.
    add_subkeys({"two"});
    int32_t result = 0;
    const std::string out = qaxtest::capture_stdout(
        [&] { result = ForEachKey(HKEY_CURRENT_USER, path_.c_str(), print_default); });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(out, "\t(null) = \"first\"\n");
}

// ---- GetValueData ----

class RegistryValue : public regtest::TempKey {
  protected:
    void SetUp() override
    {
        regtest::TempKey::SetUp();
        // Ten bytes without a terminating zero, so a reader that added one would be seen in the
        // eleventh byte of the buffer.
        set_bytes(key_, "ten", REG_BINARY, "0123456789");
        set_bytes(key_, "big", REG_BINARY, std::string(5000, 'b'));
        set_string(key_, nullptr, "default");
    }
    int32_t get(const char *name)
    {
        return GetValueData(HKEY_CURRENT_USER, path_.c_str(), name, &type_, data_.data(), &length_);
    }

    // The fill patterns in this and the next two members differ from what the tests expect to be
    // stored, so an untouched slot can be told from a written one. The 16 bytes past 4096 would
    // show a write beyond the largest value.
    DWORD type_ = 0xAAAAAAAAu;
    DWORD length_ = 0xBBBBBBBBu;
    std::vector<BYTE> data_ = std::vector<BYTE>(4096 + 16, 0xEE);
};

TEST_F(RegistryValue, CopiesExactlyTheValuesBytes)
{
    EXPECT_EQ(get("ten"), 1);
    EXPECT_EQ(type_, REG_BINARY);
    EXPECT_EQ(length_, 10u);
    EXPECT_EQ(std::string(data_.begin(), data_.begin() + 10), "0123456789");
    // Everything after the tenth byte still holds the fill pattern: nothing is appended to the
    // data and the rest is not cleared.
    EXPECT_EQ(std::vector<BYTE>(data_.begin() + 10, data_.end()),
              std::vector<BYTE>(data_.size() - 10, 0xEE));
}

TEST_F(RegistryValue, NullNameReadsTheDefaultValue)
{
    EXPECT_EQ(get(nullptr), 1);
    EXPECT_EQ(type_, REG_SZ);
    // Seven letters and the stored zero, which counts as part of the data.
    EXPECT_EQ(length_, 8u);
    EXPECT_EQ(std::string(data_.begin(), data_.begin() + 8), std::string("default\0", 8));
}

// Values that neither function can read, and the result they give.
struct Unreadable {
    const char *what;
    const char *path; // below the temporary key
    const char *name;
    int32_t result;
};
// The result tells whether the key could be opened, not whether the value was read: a missing or
// oversized value still gives 1, and only the missing key gives 0. Callers that need to know about
// the value have to look at the slots.
const Unreadable kUnreadable[] = {
    {"missing value", "", "missing", 1},
    {"value over 4096 bytes", "", "big", 1},
    {"missing key", "\\missing", "ten", 0},
};

TEST_F(RegistryValue, UnreadableValueOrKeyLeavesTheSlotsAlone)
{
    for (const Unreadable &c : kUnreadable) {
        SCOPED_TRACE(c.what);
        const std::string path = path_ + c.path;
        EXPECT_EQ(
            GetValueData(HKEY_CURRENT_USER, path.c_str(), c.name, &type_, data_.data(), &length_),
            c.result);
        EXPECT_EQ(type_, 0xAAAAAAAAu);
        EXPECT_EQ(length_, 0xBBBBBBBBu);
        EXPECT_EQ(data_, std::vector<BYTE>(data_.size(), 0xEE));
    }
}

TEST_F(RegistryValue, AllOutPointersNull)
{
    // A readable, a missing and an oversized value give the same result, so with null pointers the
    // call serves only to test for the key.
    for (const char *name : {"ten", "missing", "big"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetValueData(HKEY_CURRENT_USER, path_.c_str(), name, nullptr, nullptr, nullptr),
                  1);
    }
    const std::string missing = path_ + "\\missing";
    EXPECT_EQ(GetValueData(HKEY_CURRENT_USER, missing.c_str(), "ten", nullptr, nullptr, nullptr),
              0);
}

// ---- PrintValue ----

TEST_F(RegistryValue, PrintsOneLineByType)
{
    struct Case {
        const char *name;
        DWORD type;
        std::string data;
        std::string expected;
    };
    // Binary data is printed as two hexadecimal digits and a blank per byte, the last one
    // included, hence the blank before the line end. Types other than REG_SZ and REG_BINARY print
    // as (unknown), and a string ends at its first zero.
    const Case cases[] = {
        {"str", REG_SZ, std::string("abc\0", 4), "\tstr = \"abc\"\n"},
        {"bin", REG_BINARY, std::string("\x00\x7F\xFF", 3), "\tbin = 00 7F FF \n"},
        {"empty", REG_BINARY, "", "\tempty = \n"},
        {"dword", REG_DWORD, std::string("\x2A\0\0\0", 4), "\tdword = (unknown)\n"},
        {"expand", REG_EXPAND_SZ, std::string("%P%\0", 4), "\texpand = (unknown)\n"},
        {"multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5), "\tmulti = (unknown)\n"},
        {"inner zero", REG_SZ, std::string("ab\0cd\0", 6), "\tinner zero = \"ab\"\n"},
        // Strings stored without their zero end with their data.
        {"unended", REG_SZ, "abc", "\tunended = \"abc\"\n"},
        {"no data", REG_SZ, "", "\tno data = \"\"\n"},
        {"full", REG_SZ, std::string(4096, 's'), "\tfull = \"" + std::string(4096, 's') + "\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Wine's RegQueryValueExA counts a terminating zero that a string
        // stored without one lacks, so 4096 bytes do not fit 4096 there.
        if (c.data.size() == 4096 && qaxtest::running_under_wine()) {
            continue;
        }
        set_bytes(key_, c.name, c.type, c.data);
        int32_t result = 0;
        const std::string out = qaxtest::capture_stdout(
            [&] { result = PrintValue(HKEY_CURRENT_USER, path_.c_str(), c.name); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(RegistryValue, PrintsNothingForWhatCannotBeRead)
{
    for (const Unreadable &c : kUnreadable) {
        SCOPED_TRACE(c.what);
        const std::string path = path_ + c.path;
        // Starts at a value that the function is not expected to return, so both 0 and 1 must come
        // from the call.
        int32_t result = -1;
        EXPECT_EQ(qaxtest::capture_stdout(
                      [&] { result = PrintValue(HKEY_CURRENT_USER, path.c_str(), c.name); }),
                  "");
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(RegistryValue, NullNamePrintsAsNull)
{
    const std::string out =
        qaxtest::capture_stdout([&] { PrintValue(HKEY_CURRENT_USER, path_.c_str(), nullptr); });
    // The name is shown as (null), while the data is that of the key's default value.
    EXPECT_EQ(out, "\t(null) = \"default\"\n");
}

} // namespace
