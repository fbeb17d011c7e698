// Registry test helpers written with Win32 calls only, so that they serve
// on Windows against the real registry as on Linux against the stand-in.
//
// TempKey is HKEY_CURRENT_USER\Software\QaxDbgTest-<pid>, made afresh for
// each test and deleted with all below it afterwards.
#ifndef QAXDBG_TEST_REGISTRY_HPP
#define QAXDBG_TEST_REGISTRY_HPP

#include "QaxDbg.h"
#ifndef _WIN32
#include "QaxPlatform.h" // the Win32 registry functions on Linux
#endif

#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace regtest {

inline std::string temp_key_path()
{
#ifdef _WIN32
    const int pid = _getpid();
#else
    const int pid = static_cast<int>(getpid());
#endif
    return "Software\\QaxDbgTest-" + std::to_string(pid);
}

// Deletes parent\name and everything below it.
inline void delete_tree(HKEY parent, const std::string &name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return;
    }
    char child[1024]; // 255 characters of up to 4 bytes each
    for (;;) {
        DWORD room = sizeof child;
        if (RegEnumKeyExA(key, 0, child, &room, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        delete_tree(key, child);
    }
    RegCloseKey(key);
    RegDeleteKeyA(parent, name.c_str());
}

inline void set_value(HKEY key, const char *name, DWORD type, const void *data, std::size_t size)
{
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data),
                             static_cast<DWORD>(size)),
              ERROR_SUCCESS)
        << (name != nullptr ? name : "(default)");
}

inline void set_bytes(HKEY key, const char *name, DWORD type, const std::string &bytes)
{
    set_value(key, name, type, bytes.data(), bytes.size());
}

// A REG_SZ with its terminating zero.
inline void set_string(HKEY key, const char *name, const std::string &text)
{
    set_value(key, name, REG_SZ, text.c_str(), text.size() + 1);
}

inline HKEY create_key(HKEY parent, const std::string &path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
}

// Every key and value below key, depth first in enumeration order:
// "[relative\path]" lines, then "name = TYPE:hex bytes" lines ("@" for the
// default value; a REG_SZ of one string and its zero as sz:"text").
inline std::string dump(HKEY key, const std::string &relative = "")
{
    std::string out = "[" + relative + "]\n";
    std::vector<char> name(65536);
    for (DWORD index = 0;; ++index) {
        DWORD room = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueA(key, index, name.data(), &room, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            break;
        }
        std::string data(size, '\0');
        DWORD got = size;
        EXPECT_EQ(RegQueryValueExA(key, name.data(), nullptr, nullptr,
                                   reinterpret_cast<BYTE *>(data.data()), &got),
                  ERROR_SUCCESS);
        out += room == 0 ? std::string("@") : std::string(name.data(), room);
        if (type == REG_SZ && !data.empty() && data.find('\0') == data.size() - 1) {
            out += " = sz:\"" + data.substr(0, data.size() - 1) + "\"\n";
            continue;
        }
        out += " = " + std::to_string(type) + ":";
        static const char digits[] = "0123456789abcdef";
        for (const char c : data) {
            const auto byte = static_cast<unsigned char>(c);
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
        out += "\n";
    }
    for (DWORD index = 0;; ++index) {
        DWORD room = static_cast<DWORD>(name.size());
        if (RegEnumKeyExA(key, index, name.data(), &room, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        const std::string child(name.data(), room);
        HKEY sub = nullptr;
        if (RegOpenKeyExA(key, child.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) {
            ADD_FAILURE() << "cannot open " << child;
            continue;
        }
        out += dump(sub, relative.empty() ? child : relative + "\\" + child);
        RegCloseKey(sub);
    }
    return out;
}

// A fresh HKEY_CURRENT_USER\Software\QaxDbgTest-<pid> for each test.
class TempKey : public ::testing::Test {
  protected:
    void SetUp() override
    {
        delete_tree(HKEY_CURRENT_USER, path_);
        key_ = create_key(HKEY_CURRENT_USER, path_);
        ASSERT_NE(key_, nullptr);
    }
    void TearDown() override
    {
        RegCloseKey(key_);
        delete_tree(HKEY_CURRENT_USER, path_);
    }

    HKEY key_ = nullptr;
    const std::string path_ = temp_key_path();
};

} // namespace regtest

#endif // QAXDBG_TEST_REGISTRY_HPP
