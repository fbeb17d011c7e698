// QaxRegImportFile: the .reg reader on good files of each form, on bad ones
// (each error with its line and column, and nothing changed), and on
// hostile ones. Linux only: the import is the stand-in's own function.
#ifndef _WIN32
#include "QaxPlatform.h"
#include "support/capture.hpp"
#include "support/files.hpp"
#include "support/registry.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// UTF-8 text as UTF-16LE bytes after a byte-order mark.
std::string utf16(const std::string &text)
{
    std::string out = "\xFF\xFE";
    // The loop has no step of its own; i advances by the length of the sequence just decoded.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = byte;
        std::size_t length = 1;
        // The lead byte gives the length and the top bits of the code point. E2 82 AC starts with
        // 0x2, and the two following bytes add six bits each: 0x2, 0x82, 0x20AC.
        if (byte >= 0xF0) {
            c = byte & 0x07;
            length = 4;
        } else if (byte >= 0xE0) {
            c = byte & 0x0F;
            length = 3;
        } else if (byte >= 0xC0) {
            c = byte & 0x1F;
            length = 2;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // The text must be whole, valid UTF-8: the following bytes are taken by count, without
            // a check that they exist or are continuation bytes.
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        // Appends one 16-bit unit, low byte first. The argument must be below 0x10000, which the
        // surrogate split below ensures.
        const auto unit = [&out](char32_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        // Characters beyond the BMP take two units. For U+1F600 the remainder is 0xF600: its upper
        // bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// Replaces each placeholder by its text.
std::string replaced(std::string text, const std::string &placeholder, const std::string &by)
{
    // The search goes on after the inserted text, so a replacement that contains the placeholder
    // is not expanded again. The placeholder must not be empty, as an empty one is found at every
    // position and the loop would not end.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + by.size())) {
        text.replace(at, placeholder.size(), by);
    }
    return text;
}

// Fixture for the reader: a test hands import the bytes of a file, then compares the returned
// status, error_ and state(), the dump of the temporary key.
class RegFileImport : public regtest::TempKey {
  protected:
    ~RegFileImport() override
    {
        std::remove(file_.c_str());
    }
    LONG import(const std::string &bytes)
    {
        // Written byte for byte, so the caller chooses the encoding and the byte-order mark.
        qaxtest::write_file(file_, bytes);
        // The marker text lets a test see that a successful import also empties the message:
        // GoodFiles expects "" afterwards, not "unchanged".
        char error[256] = "unchanged";
        const LONG status = QaxRegImportFile(file_.c_str(), error, sizeof error);
        error_ = error;
        return status;
    }
    std::string full_key() const
    {
        return "HKEY_CURRENT_USER\\" + path_;
    }
    // "$K" stands for the temporary key's full path, "$P" for its path
    // below the root.
    std::string text(const std::string &body) const
    {
        // Works on single-byte text only. In UTF-16 the two characters of a placeholder have a
        // zero byte between them and are not found, so text has to run before utf16.
        return replaced(replaced(body, "$K", full_key()), "$P", path_);
    }
    std::string state()
    {
        return regtest::dump(key_);
    }

    std::string file_ = qaxtest::temp_path("import");
    std::string error_;
};

// The state is a bare pointer. For some rows it points into a local string of the test, which must
// outlive the table.
struct Good {
    const char *what;
    std::string file; // "$K" for the temporary key
    const char *state;
};

TEST_F(RegFileImport, GoodFiles)
{
    const std::string v4 = "REGEDIT4\r\n\r\n";
    const std::string v5 = "Windows Registry Editor Version 5.00\r\n\r\n";
    // Shared by the REGEDIT4 and version 5.00 rows, so that the forms are read alike under either
    // header: a comment line, blanks around "=", bytes continued over a line end, a comment after
    // data, empty data and a type number given in hexadecimal.
    const std::string entries = "; a comment\r\n"
                                "[$K\\App]\r\n"
                                "@=\"default\"\r\n"
                                "\"Path\"=\"C:\\\\dir\\\\\\\"q\\\"\"\r\n"
                                "\"Count\"=dword:0000002A\r\n"
                                "  \"Blob\" = hex:00,7f,\\\r\n"
                                "    ff   ; trailing comment\r\n"
                                "\"Empty\"=hex:\r\n"
                                "\"Expand\"=hex(2):25,00,50,00,25,00,00,00\r\n"
                                "\"Odd\"=hex(a0b0c0d0):01\r\n"
                                "\r\n"
                                "[$K\\App\\Sub]\r\n";
    // Apart from strings, values are shown as a decimal type, a colon and the bytes in
    // hexadecimal. So hex(a0b0c0d0) appears as 2695938256, and dword:0000002A as its little-endian
    // bytes 2a000000. The %s marks the one value that depends on the header.
    const char *entries_state = "[]\n"
                                "[App]\n"
                                "@ = sz:\"default\"\n"
                                "Path = sz:\"C:\\dir\\\"q\"\"\n"
                                "Count = 4:2a000000\n"
                                "Blob = 3:007fff\n"
                                "Empty = 3:\n"
                                "Expand = 2:%s\n"
                                "Odd = 2695938256:01\n"
                                "[App\\Sub]\n";
    const auto state_with = [entries_state](const char *expand) {
        return replaced(entries_state, "%s", expand);
    };
    // REGEDIT4 data stays as it is; version 5.00 text types are UTF-16.
    const std::string v4_state = state_with("2500500025000000");
    // The eight bytes 25 00 50 00 25 00 00 00 are "%P%" and its zero in UTF-16. Under the version
    // 5.00 header they are stored as the four bytes 25 50 25 00, while REGEDIT4 keeps the eight.
    const std::string v5_state = state_with("25502500");
    // The UTF-16LE row has its placeholders filled in before it is encoded. The loop passes it
    // through text once more, which finds nothing to replace there.
    const Good cases[] = {
        {"REGEDIT4", v4 + entries, v4_state.c_str()},
        {"version 5.00 in UTF-16LE", utf16(text(v5 + entries)), v5_state.c_str()},
        {"version 5.00 in UTF-8", v5 + entries, v5_state.c_str()},
        {"version 5.00 in UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + v5 + entries,
         v5_state.c_str()},
        {"line ends LF and CR alone", "REGEDIT4\n[$K\\a]\r\"x\"=dword:1\n\"y\"=hex:01,\\\r  02\n",
         "[]\n[a]\nx = 4:01000000\ny = 3:0102\n"},
        {"names ignore case, values keep the file's order",
         "REGEDIT4\n[$K\\Key]\n\"b\"=\"1\"\n\"a\"=\"2\"\n[$K\\KEY]\n\"B\"=\"3\"\n",
         "[]\n[Key]\nb = sz:\"3\"\na = sz:\"2\"\n"},
        {"deleting values and keys",
         "REGEDIT4\n[$K\\gone\\deep]\n\"v\"=\"1\"\n[$K\\stay]\n\"v\"=\"1\"\n\"w\"=\"2\"\n"
         "\"v\"=-\n@=\"d\"\n@=-\n[-$K\\gone]\n[-$K\\never\\there]\n",
         "[]\n[stay]\nw = sz:\"2\"\n"},
        {"a key line holding ] and ;", "REGEDIT4\n[$K\\a]b;c]  \n", "[]\n[a]b;c]\n"},
        {"short root names and blanks", "REGEDIT4\n\t [hkcu\\$P\\x]\t\n \"a\" =\t\"b\"\t\n",
         "[]\n[x]\na = sz:\"b\"\n"},
        {"REGEDIT4 bytes as they are", "REGEDIT4\n[$K\\caf\xE9]\n\"\xE9\"=\"\xFF\"\n",
         "[]\n[caf\xE9]\n\xE9 = sz:\"\xFF\"\n"},
        {"UTF-8 text",
         "Windows Registry Editor Version "
         "5.00\n[$K\\\xC3\xA9]\n\"\xE2\x82\xAC\"=\"\xF0\x9F\x98\x80\"\n",
         "[]\n[\xC3\xA9]\n\xE2\x82\xAC = sz:\"\xF0\x9F\x98\x80\"\n"},
    };
    for (const Good &c : cases) {
        SCOPED_TRACE(c.what);
        // A new key for each row, since a key or value left by the row before would show up in the
        // next dump. The order leaves a live key for the final TearDown.
        TearDown();
        SetUp();
        ASSERT_EQ(import(text(c.file)), ERROR_SUCCESS) << error_;
        EXPECT_EQ(error_, "");
        EXPECT_EQ(state(), c.state);
    }
}

TEST_F(RegFileImport, Utf16TextBecomesUtf8)
{
    // U+00E9 in a name, a character beyond the BMP in a string, and
    // UTF-16 data of hex(7); a lone U+DCE9 stands for the byte 0xE9.
    std::string file = utf16(text("Windows Registry Editor Version 5.00\r\n[$K]\r\n"
                                  "\"caf\xC3\xA9\"=\"\xF0\x9F\x98\x80\"\r\n"
                                  "\"multi\"=hex(7):61,00,00,00,e9,00,00,00,00,00\r\n"
                                  "\"byte\"=\"x"));
    // The lone unit DCE9 is appended as raw bytes, low byte first, because the helper only encodes
    // UTF-8 text. The substr(2) drops the byte-order mark that utf16 puts before every piece.
    file += std::string("\xE9\xDC", 2) + utf16("\"\r\n").substr(2);
    ASSERT_EQ(import(file), ERROR_SUCCESS) << error_;
    // The hex(7) data holds the units 0061, 0000, 00E9, 0000, 0000. As UTF-8 they become 61 00 C3
    // A9 00 00: U+00E9 takes two bytes and the zeros one each.
    EXPECT_EQ(state(), "[]\n"
                       "caf\xC3\xA9 = sz:\"\xF0\x9F\x98\x80\"\n"
                       "multi = 7:6100c3a90000\n"
                       "byte = sz:\"x\xE9\"\n");
}

struct Bad {
    std::string file;  // "$K" for the temporary key
    const char *error; // after "path:"
};

TEST_F(RegFileImport, BadFilesNameLineAndColumnAndChangeNothing)
{
    const std::string head = "REGEDIT4\n[$K\\made]\n\"v\"=\"1\"\n";
    const std::string v5 = "Windows Registry Editor Version 5.00\r\n[$K\\made]\r\n";
    // Columns count from 1 and point at the character where reading stopped. In "a"=hex:012 the
    // data starts at column 9, 01 is a full byte, and the 2 at column 11 stands where a comma or
    // the line's end belongs.
    const Bad cases[] = {
        {"REGEDIT5\n",
         "1:1: expected \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" on the first "
         "line"},
        {"", "1:1: expected \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" on the first "
             "line"},
        {"\xFE\xFF", "1:1: expected UTF-16LE, UTF-8 or single-byte text, not UTF-16BE"},
        {head + "[HKEY_NOWHERE\\x]\n",
         "4:2: expected HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS"},
        {head + "[]\n",
         "4:2: expected HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS"},
        {head + "[HKCU\\a\n", "4:8: expected \"]\" at the end of the key"},
        {head + "[HKCU\\a] x\n", "4:10: expected the end of the line after \"]\""},
        {head + "[HKCU\\a]\\b\n", "4:9: expected the end of the line after \"]\""},
        {head + "[HKCU\\\\a]\n", "4:7: expected a key name between \"\\\"s"},
        {head + "[HKCU\\a\\]\n", "4:9: expected a key name between \"\\\"s"},
        {head + "[HKCU\\" + std::string(256, 'k') + "]\n",
         "4:7: expected a key name of at most 255 characters"},
        {head + "[-HKEY_CURRENT_USER]\n", "4:20: expected a key below the root to delete"},
        {"REGEDIT4\n\n\"v\"=\"1\"\n", "3:1: expected a [key] line before the first value"},
        {head + "[-$K\\made]\n\"w\"=\"1\"\n", "5:1: expected a [key] line before the first value"},
        {head + "\"a\" \"b\"\n", "4:5: expected \"=\" after the value name"},
        {head + "\"a\"=\"b\n", "4:7: expected a closing \" of the string"},
        {head + "\"a\\q\"=\"b\"\n", "4:3: expected \\\\ or \\\" after a backslash"},
        {head + "\"" + std::string(16384, 'n') + "\"=\"b\"\n",
         "4:1: expected a value name of at most 16383 characters"},
        {head + "\"a\"=\"b\" c\n", "4:9: expected the end of the line"},
        {head + "\"a\"=word:1\n", "4:5: expected a string in quotes, dword:, hex:, hex(N): or -"},
        {head + "\"a\"=dwort:1\n", "4:5: expected a string in quotes, dword:, hex:, hex(N): or -"},
        {head + "\"a\"=dword:\n", "4:11: expected 1 to 8 hexadecimal digits after \"dword:\""},
        {head + "\"a\"=dword:123456789\n",
         "4:11: expected 1 to 8 hexadecimal digits after \"dword:\""},
        {head + "\"a\"=hex(:01\n", "4:9: expected the type in 1 to 8 hexadecimal digits"},
        {head + "\"a\"=hex(2:01\n", "4:10: expected \")\" after the type"},
        {head + "\"a\"=hex01\n", "4:8: expected \":\" before the bytes"},
        {head + "\"a\"=hex:0g\n", "4:10: expected \",\" or the end of the line"},
        {head + "\"a\"=hex:012\n", "4:11: expected \",\" or the end of the line"},
        {head + "\"a\"=hex:01,,02\n", "4:12: expected a hexadecimal byte"},
        {head + "\"a\"=hex:01,\\ x\n", "4:14: expected the end of the line after \"\\\""},
        {head + "\"a\"=hex:01,02\\\n  03\n", "4:14: expected \",\" or the end of the line"},
        {head + "\"a\"=hex:01,\\", "4:13: expected a line to go on after \"\\\""},
        {head + "\"a\"=hex:01,\\\n  02,\\\n  zz\n", "6:3: expected a hexadecimal byte"},
        {head + std::string("\"a\"=\"b\0c\"\n", 10), "4:7: expected a character other than NUL"},
        {head + "junk\n", "4:1: expected a [key] line, a value line or a comment"},
        {v5 + "\"a\"=hex(2):41\r\n",
         "3:12: expected UTF-16 text: an even number of bytes, no lone surrogate"},
        {v5 + "\"a\"=hex(1):00,d8,41,00\r\n",
         "3:12: expected UTF-16 text: an even number of bytes, no lone surrogate"},
    };
    for (const Bad &c : cases) {
        // Shortened because one row holds a name of 16384 characters, which would flood the
        // failure output.
        SCOPED_TRACE(c.file.substr(0, 120));
        EXPECT_EQ(import(text(c.file)), ERROR_INVALID_DATA);
        EXPECT_EQ(error_, file_ + ":" + c.error);
        // The dump of an empty key: neither the faulty line nor the good ones before it had an
        // effect.
        EXPECT_EQ(state(), "[]\n");
    }
}

TEST_F(RegFileImport, BrokenUtf16)
{
    const std::string head =
        utf16(text("Windows Registry Editor Version 5.00\r\n[$K]\r\n\"a\"=\"x"));
    struct Case {
        std::string file;
        const char *error;
    };
    const Case cases[] = {
        // A high surrogate with no low one after it.
        {head + std::string("\x00\xD8", 2) + utf16("\"\r\n").substr(2),
         "3:7: expected valid UTF-16 text, not a lone surrogate"},
        // A low surrogate that stands for no byte.
        {head + std::string("\x41\xDC", 2) + utf16("\"\r\n").substr(2),
         "3:7: expected valid UTF-16 text, not a lone surrogate"},
        // An odd byte at the end.
        {head + utf16("\"\r\n").substr(2) + "x",
         "4:1: expected UTF-16 text of an even number of bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        // The placeholders were already replaced while the head was built, so the bytes go to
        // import unchanged.
        EXPECT_EQ(import(c.file), ERROR_INVALID_DATA);
        EXPECT_EQ(error_, file_ + ":" + c.error);
        EXPECT_EQ(state(), "[]\n");
    }
}

TEST_F(RegFileImport, FilesThatCannotBeRead)
{
    // Passed to several calls below; the text is checked after the missing file and again after
    // the endless one.
    char error[256] = "unchanged";
    const std::string missing = file_ + ".missing";
    EXPECT_EQ(QaxRegImportFile(missing.c_str(), error, sizeof error), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(std::string(error), missing + ": No such file or directory");
    EXPECT_EQ(QaxRegImportFile(nullptr, error, sizeof error), ERROR_INVALID_PARAMETER);
    // No room for a message, or none at all: the result alone.
    EXPECT_EQ(QaxRegImportFile(missing.c_str(), nullptr, 0), ERROR_FILE_NOT_FOUND);
    char small[8];
    // Leaves a faulty file at file_, so that the next call can read the same file with a message
    // buffer that is too small.
    ASSERT_EQ(import("REGEDIT4\njunk\n"), ERROR_INVALID_DATA);
    EXPECT_EQ(QaxRegImportFile(file_.c_str(), small, sizeof small), ERROR_INVALID_DATA);
    // The eight-byte buffer receives the first seven characters of the message and a terminating
    // zero. The message begins with the file's path, hence the comparison with file_.
    EXPECT_EQ(std::string(small), file_.substr(0, 7));
    // An endless input ends at the size limit instead of filling memory.
    EXPECT_EQ(QaxRegImportFile("/dev/zero", error, sizeof error), ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(std::string(error), "/dev/zero: the file is larger than 256 MiB");
}

TEST_F(RegFileImport, HundredThousandLevelsOfNesting)
{
    // One path of 100000 levels, 200000 characters long. Code that used a stack frame per level
    // would risk running out of stack here.
    std::string deep;
    for (int i = 0; i < 100000; ++i) {
        deep += "\\k";
    }
    ASSERT_EQ(import(text("REGEDIT4\n[$K") + deep + "]\n\"v\"=\"leaf\"\n"), ERROR_SUCCESS)
        << error_;
    BYTE data[8] = {};
    // Carries the buffer's size into the query, which replaces it with the size of the data.
    DWORD size = sizeof data;
    HKEY leaf = nullptr;
    // The path is built with a backslash before every name; the first one is dropped because the
    // path is relative to key_.
    ASSERT_EQ(RegOpenKeyExA(key_, deep.substr(1).c_str(), 0, KEY_READ, &leaf), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(leaf, "v", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(data)), "leaf");
    RegCloseKey(leaf);
    // The export holds one key line: the keys above the leaf come back
    // with it.
    const std::string out = file_ + ".out";
    ASSERT_EQ(QaxRegExportFile(key_, "", out.c_str()), ERROR_SUCCESS);
    std::FILE *file = std::fopen(out.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    // UTF-16 takes two bytes per character, and 200 characters are allowed for the header, the
    // value and the line ends. A line for every level would repeat the path at growing length,
    // about ten thousand million characters in total.
    EXPECT_LT(std::ftell(file), 2 * static_cast<long>(deep.size() + full_key().size() + 200));
    std::fclose(file);
    std::remove(out.c_str());
    // Deleting the tree takes no recursion either.
    ASSERT_EQ(import(text("REGEDIT4\n[-$K\\k]\n")), ERROR_SUCCESS) << error_;
    // Deleting the top "k" has to take the whole chain with it and leave the temporary key itself
    // in place.
    EXPECT_EQ(state(), "[]\n");
}

TEST_F(RegFileImport, FiftyMegabyteValueLine)
{
    std::string file = text("REGEDIT4\n[$K]\n\"big\"=hex:");
    // A byte is written as three characters, two digits and a comma or line end, so 50 MiB of text
    // holds 17476266 bytes of data.
    constexpr std::size_t bytes = 50u * 1024 * 1024 / 3;
    // Reserves the final size at once, so that the appends below do not copy the growing text
    // again and again.
    file.reserve(file.size() + bytes * 3 + 1);
    for (std::size_t i = 0; i < bytes; ++i) {
        // The last byte is followed by the line end, because a comma would call for another byte.
        file += i + 1 < bytes ? "a5," : "a5\n";
    }
    ASSERT_EQ(import(file), ERROR_SUCCESS) << error_;
    // With a null data pointer the query reports only the size, so the large value is not copied.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key_, "big", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, bytes);
    // The same line with a fault at its very end changes nothing.
    file.back() = 'x';
    EXPECT_EQ(import(file), ERROR_INVALID_DATA);
    // The prefix "big"=hex: takes 10 columns, so the data starts at column 11. The bytes with the
    // commas between them fill bytes * 3 - 1 columns, and the x that replaced the line end comes
    // directly after them.
    EXPECT_EQ(error_, file_ + ":3:" + std::to_string(11 + bytes * 3 - 1) +
                          ": expected \",\" or the end of the line");
}

} // namespace
#endif
