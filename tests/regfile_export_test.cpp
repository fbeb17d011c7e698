// QaxRegExportFile: the exact version 5.00 text of a small tree, and
// export then import giving back the same keys and values whatever they
// hold. Linux only: the export is the stand-in's own function.
#ifndef _WIN32
#include "QaxPlatform.h"
#include "support/capture.hpp"
#include "support/files.hpp"
#include "support/registry.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

using regtest::set_bytes;
using regtest::set_string;

// Adds an output file to the temporary key. The base class supplies key_ and path_, which the
// tests use as the open key and as its path below HKEY_CURRENT_USER.
class RegFileExport : public regtest::TempKey {
  protected:
    // The file is removed here and not in TearDown, because the round-trip test calls TearDown in
    // its middle and still needs the file afterwards. Where an export was refused there is no
    // file, and the result of remove is ignored.
    ~RegFileExport() override
    {
        std::remove(file_.c_str());
    }
    std::string read_file()
    {
        // The qualification is needed: an unqualified read_file would find this member and call it
        // again.
        return qaxtest::read_file(file_);
    }
    // The file's UTF-16LE text as single bytes, when it is all ASCII.
    std::string ascii_text()
    {
        const std::string bytes = read_file();
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        std::string text;
        // Starts after the two bytes of the byte-order mark. The bound i + 1 keeps the high-byte
        // access inside the string even when the length is odd.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            EXPECT_EQ(bytes[i + 1], '\0') << "at " << i;
            text += bytes[i];
        }
        return text;
    }

    std::string file_ = qaxtest::temp_path("export");
};

TEST_F(RegFileExport, WritesVersion5TextInUtf16)
{
    // A null name addresses the key's default value, which the file writes as "@".
    set_string(key_, nullptr, "top");
    HKEY app = regtest::create_key(key_, "App");
    set_string(app, "Path", "C:\\dir\\\"q\"");
    // Little-endian bytes 2A 00 00 00 are the number 0x2A, written as dword:0000002a. The explicit
    // length is needed because the literal holds zero bytes.
    set_bytes(app, "Count", REG_DWORD, std::string("\x2A\0\0\0", 4));
    set_bytes(app, "Blob", REG_BINARY, std::string("\x00\x7F\xFF", 3));
    // Four stored bytes come out as eight: version 5.00 files hold text types as UTF-16, so "%P%"
    // and its zero take two bytes per character.
    set_bytes(app, "Expand", REG_EXPAND_SZ, std::string("%P%\0", 4));
    // Two bytes are too few for the dword: form, so the value falls back to hex with its type
    // number, hex(4).
    set_bytes(app, "Short", REG_DWORD, std::string("\x01\x02", 2));
    // Long enough to wrap: 22 bytes fit on the first line, which ends in a comma and a backslash,
    // and the other 8 follow on a line indented by two blanks.
    set_bytes(app, "Long", REG_BINARY, std::string(30, '\x11'));
    RegCloseKey(app);
    // This key has neither values nor subkeys, so only a line of its own can preserve it.
    RegCloseKey(regtest::create_key(key_, "App\\Empty"));
    // Keys with subkeys and no values need no line of their own.
    RegCloseKey(regtest::create_key(key_, "Inner\\Deep\\Leaf"));
    ASSERT_EQ(QaxRegExportFile(HKEY_CURRENT_USER, path_.c_str(), file_.c_str()), ERROR_SUCCESS);
    const std::string top = "HKEY_CURRENT_USER\\" + path_;
    EXPECT_EQ(ascii_text(),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "[" +
                  top +
                  "]\r\n"
                  "@=\"top\"\r\n"
                  "\r\n"
                  "[" +
                  top +
                  "\\App]\r\n"
                  "\"Path\"=\"C:\\\\dir\\\\\\\"q\\\"\"\r\n"
                  "\"Count\"=dword:0000002a\r\n"
                  "\"Blob\"=hex:00,7f,ff\r\n"
                  "\"Expand\"=hex(2):25,00,50,00,25,00,00,00\r\n"
                  "\"Short\"=hex(4):01,02\r\n"
                  "\"Long\"=hex:11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,"
                  "11,11,11,\\\r\n"
                  "  11,11,11,11,11,11,11,11\r\n"
                  "\r\n"
                  "[" +
                  top +
                  "\\App\\Empty]\r\n"
                  "\r\n"
                  "[" +
                  top +
                  "\\Inner\\Deep\\Leaf]\r\n"
                  "\r\n");
}

TEST_F(RegFileExport, ImportGivesBackTheSameKeysAndValues)
{
    set_string(key_, nullptr, "default");
    // The "]" and ";" are part of the first key's name, although they also end a key line and
    // start a comment in this format. The backslash separates two levels.
    HKEY odd = regtest::create_key(key_, "Odd]Name;\xC3\xA9\\Sub");
    set_string(odd, "quote\"back\\slash", "=\"\\");
    // U+20AC as the name and U+1F600 as the data; the second needs a surrogate pair in UTF-16.
    set_string(odd, "\xE2\x82\xAC", "\xF0\x9F\x98\x80");
    set_bytes(odd, "latin1 \xE9", REG_SZ, "caf\xE9"); // not UTF-8, no zero
    set_bytes(odd, "inner zero", REG_SZ, std::string("a\0b\0", 4));
    set_bytes(odd, "line break", REG_SZ, std::string("a\r\nb\0", 5));
    // Zero bytes of data, which is not the same as an empty string stored with its terminating
    // zero. The dump comparison needs the round trip to keep that difference.
    set_bytes(odd, "empty sz", REG_SZ, "");
    set_bytes(odd, "multi", REG_MULTI_SZ, std::string("a\0\xC3\xA9\0\0", 6));
    set_bytes(odd, "empty binary", REG_BINARY, "");
    set_bytes(odd, "qword", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    set_bytes(odd, "none", REG_NONE, std::string("\xFF", 1));
    set_bytes(odd, "big type", 0xDEADBEEFu, "x");
    set_bytes(odd, "long", REG_BINARY, std::string(5000, '\x5A'));
    RegCloseKey(odd);
    RegCloseKey(regtest::create_key(key_, "Empty"));
    const std::string before = regtest::dump(key_);
    ASSERT_EQ(QaxRegExportFile(key_, "", file_.c_str()), ERROR_SUCCESS);
    TearDown(); // the key goes, the file stays
    // Must follow the manual TearDown, since GoogleTest calls TearDown once more at the end. The
    // file names keys by full path, so the comparison also needs the new key to be at the old
    // path.
    SetUp();
    // Shows that the key starts out empty, so a match with the earlier dump can only come from the
    // import.
    ASSERT_EQ(regtest::dump(key_), "[]\n");
    char error[256] = "";
    ASSERT_EQ(QaxRegImportFile(file_.c_str(), error, sizeof error), ERROR_SUCCESS) << error;
    EXPECT_EQ(regtest::dump(key_), before);
}

TEST_F(RegFileExport, Refusals)
{
    HKEY bad = regtest::create_key(key_, "bad");
    // The format is made of lines, so a name holding a line break is refused with
    // ERROR_INVALID_DATA.
    set_string(bad, "line\nbreak", "x");
    RegCloseKey(bad);
    RegCloseKey(regtest::create_key(key_, "key\rbreak"));
    RegCloseKey(regtest::create_key(key_, "fine"));
    struct Case {
        const char *what;
        HKEY key;
        const char *path;
        const char *file;
        LONG status;
    };
    const Case cases[] = {
        {"value name with a line break", key_, "bad", file_.c_str(), ERROR_INVALID_DATA},
        {"key name with a line break", key_, "", file_.c_str(), ERROR_INVALID_DATA},
        {"missing key", key_, "missing", file_.c_str(), ERROR_FILE_NOT_FOUND},
        {"path beginning with \\", key_, "\\fine", file_.c_str(), ERROR_BAD_PATHNAME},
        {"no file name", key_, "fine", nullptr, ERROR_INVALID_PARAMETER},
        {"file in a missing directory", key_, "fine", "/nonexistent-dir/x.reg",
         ERROR_FILE_NOT_FOUND},
        {"a directory for a file", key_, "fine", "/", ERROR_ACCESS_DENIED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QaxRegExportFile(c.key, c.path, c.file), c.status);
        // The null name cannot be opened, and "/" exists anyway and can be opened for reading on
        // Linux, so neither can show whether a file was written.
        if (c.file != nullptr && c.status != ERROR_ACCESS_DENIED) {
            std::FILE *written = std::fopen(c.file, "rb");
            EXPECT_EQ(written, nullptr) << "no file is written";
            if (written != nullptr) {
                std::fclose(written);
            }
        }
    }
}

TEST_F(RegFileExport, AFailedWriteLeavesWhatWasAtThePath)
{
    // The export fails on a full device, which must still be there after it.
    RegCloseKey(regtest::create_key(key_, "fine"));
    struct stat before {};
    ASSERT_EQ(::stat("/dev/full", &before), 0);
    // Must hold before the export runs: the expected write error comes from the device, and an
    // ordinary file at this path would accept the data.
    ASSERT_TRUE(S_ISCHR(before.st_mode)) << "/dev/full is not the device";
    EXPECT_EQ(QaxRegExportFile(key_, "fine", "/dev/full"), ERROR_WRITE_FAULT);
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // The same device number shows that the node is still the same device and was not replaced by
    // another one.
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

} // namespace
#endif
