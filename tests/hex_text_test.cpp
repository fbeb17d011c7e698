// The hex text decoder: the first data line fixes the layout (the library's
// dump, checked whole with its addresses, or plain pairs and runs); the first
// bad character is reported by line and column, and no byte of its line
// comes out.
#include "dump/dump.hpp"
#include "input/hex_text.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// What one decoding of a text gave. The bytes and the error are copied out here, because the
// decoder itself ends with the call to decode.
struct Decoded {
    std::string bytes;
    bool failed = false;
    qax::HexTextError error{};
};

// Decodes text, reading piece bytes at a time.
Decoded decode(const std::string &text, std::size_t piece = 4096)
{
    qax::MemorySource memory({reinterpret_cast<const unsigned char *>(text.data()), text.size()});
    qax::HexTextSource hex(memory);
    Decoded out;
    // piece must be at least 1: with an empty buffer a read of 0 bytes is never shorter than the
    // buffer, so the loop would not end.
    std::vector<unsigned char> buffer(piece);
    for (;;) {
        const std::size_t got = hex.read(buffer.data(), buffer.size());
        // Appended before the test for the end, because the last, short read can carry bytes too:
        // the 5 bytes of Hello come as reads of 3 and 2 when piece is 3.
        out.bytes.append(reinterpret_cast<const char *>(buffer.data()), got);
        if (got < buffer.size()) {
            break;
        }
    }
    // Asked only after the last read, since the decoder comes upon a bad character while it is
    // reading.
    out.failed = hex.failed();
    if (hex.error() != nullptr) {
        out.error = *hex.error();
    }
    EXPECT_EQ(out.failed, hex.error() != nullptr);
    return out;
}

struct GoodCase {
    const char *name;
    std::string text;
    // A std::string rather than a C string, as expected bytes may be zero: the row with \x00 in
    // its bytes uses the s suffix, without which the literal would be cut at the first zero.
    std::string bytes;
};

// The layout the cases cut up by position: the address takes offsets 0 to 7, the hex area begins
// at 18 and its last digit stands at 57, and the characters begin at 63. A full line is 79
// characters long, which is why text after it is reported at column 80.
const std::string kFullLine = "00000010          3031 3233 3435 3637  3839 4142 4344 4546     "
                              "0123456789ABCDEF";
// Its address is that of kFullLine plus 16, so the two can follow each other as one dump. Padding
// keeps the characters at offset 63, and the five of them end the line at column 68.
const std::string kShortLine =
    "00000020          4865 6C6C 6F                                 Hello";

// The dump line of bytes at address, without its line end.
std::string line(std::uint32_t address, const std::string &bytes)
{
    char text[qax::kDumpLineBufferSize];
    const std::size_t length = qax::render_dump_line(
        text, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), address);
    // The length counts the line end, which is left off so that each case can put LF, CRLF or
    // nothing after the line.
    return std::string(text, length - 1);
}

// Sixteen bytes fill a dump line, so a line of k16 can be followed by one whose address is 16
// higher. This string and the next must stay above kGood and kBad, whose rows are built from them
// at start-up in the order of definition.
const std::string k16 = "0123456789ABCDEF";
const std::string kPrompt = qax::kDumpPrompt;

// The rows with tabs rest on column sums. After the 8 address digits a tab goes to offset 16 and
// two spaces to 18, where the hex area begins. After the prompt and its CR, 31 characters, the
// address ends at 39; two tabs reach 48 and a space 49, which is 31 + 18. Where a short line, a
// blank line, a comment or a prompt without CR stands before it, a dump line may have a new
// address.
const GoodCase kGood[] = {
    {"pairs with 0x, commas and white space", "0x2A, 0x00 ff\tFF,0X7f\n", "\x2A\x00\xFF\xFF\x7F"s},
    {"runs of pairs, one a line, as xxd -p writes them", "3412f401\n0xBE\nef\n",
     "\x34\x12\xF4\x01\xBE\xEF"},
    {"separators in a row and blank lines", ",, 12 ,\n\n   \n34", "\x12\x34"},
    {"comments and blank lines before and between lines",
     "# bytes\n\n" + kFullLine + "\n# more\n  \n" + kShortLine + "\n", "0123456789ABCDEFHello"},
    {"a full dump line", kFullLine + "\n", "0123456789ABCDEF"},
    {"a short dump line", kShortLine + "\n", "Hello"},
    {"dump lines without a last line end", kFullLine + "\n" + kShortLine, "0123456789ABCDEFHello"},
    {"CRLF line ends", kFullLine + "\r\n" + kShortLine + "\r\n", "0123456789ABCDEFHello"},
    {"a paged dump in a log: prompt, then \\r",
     kFullLine + "\n" + qax::kDumpPrompt + "\r" + kShortLine + "\n", "0123456789ABCDEFHello"},
    {"a prompt left standing at the end", kFullLine + "\n" + qax::kDumpPrompt, "0123456789ABCDEF"},
    {"a prompt among plain lines", "12\n" + std::string(qax::kDumpPrompt) + "\r34\n", "\x12\x34"},
    {"an address alone is a run", "00000000\n", std::string(4, '\0')},
    {"address and spaces but no hex area are a run", "00000000          \n", std::string(4, '\0')},
    {"lower-case plain hex", "abcdef\n", "\xAB\xCD\xEF"},
    {"addresses wrap at 2^32", line(0xFFFFFFF0, k16) + "\n" + line(0, "xy") + "\n", k16 + "xy"},
    {"a new dump after a short line, at any address",
     line(0x10, "ab") + "\n" + line(0x4000, "cd") + "\n", "abcd"},
    {"a new dump after an empty line", line(0, k16) + "\n\n" + line(0x700, k16) + "\n", k16 + k16},
    {"a new dump after a line of white space", line(0, k16) + "\n \t\n" + line(0x700, k16) + "\n",
     k16 + k16},
    {"a new dump after a comment", line(0, k16) + "\n# next\n" + line(0x700, k16) + "\n",
     k16 + k16},
    {"a new dump at the address the first one began at (two files from 0)",
     line(0, k16) + "\n" + line(0x10, k16) + "\n" + line(0, "xy") + "\n", k16 + k16 + "xy"},
    {"a prompt and \\r go on with the dump",
     line(0x100, k16) + "\n" + kPrompt + "\r" + line(0x110, "z") + "\n", k16 + "z"},
    {"quit at the prompt, the next dump's first line on the same line",
     line(0x100, k16) + "\n" + kPrompt + line(0x900, "z") + "\n", k16 + "z"},
    {"quit at the prompt, then a line end",
     line(0x100, k16) + "\n" + kPrompt + "\n" + line(0x900, "z") + "\n", k16 + "z"},
    {"quit at the prompt, then CRLF",
     line(0x100, k16) + "\r\n" + kPrompt + "\r\n" + line(0x900, "z") + "\r\n", k16 + "z"},
    {"a prompt before the first line, quit", kPrompt + line(0x30, "z") + "\n", "z"},
    // What editors leave: tabs to 8-column stops in place of spaces
    // (unexpand -a), counted from the start of the line as written, and
    // trailing spaces stripped.
    {"a tab for spaces after the address", "00000000\t  " + kFullLine.substr(18) + "\n",
     "0123456789ABCDEF"},
    {"a tab after the prompt and its \\r",
     line(0x100, k16) + "\n" + kPrompt + "\r00000110\t\t 7A\t\t\t\t\t      z\n", k16 + "z"},
    {"the spaces a line ended in stripped", line(0, "ab  ").substr(0, 65) + "\n", "ab  "},
    {"a line of spaces stripped to its hex digits",
     line(0, std::string(16, ' ')).substr(0, 58) + "\n" + line(0x10, "z") + "\n",
     std::string(16, ' ') + "z"},
    {"a CR last ends the last line", kShortLine + "\r", "Hello"},
};

// Each text is decoded three times, with reads of 4096, 1 and 3 bytes; small reads make the
// decoder keep its place in a line from one read to the next.
TEST(HexText, DecodesBothKindsOfLine)
{
    for (const GoodCase &c : kGood) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decode(c.text);
        EXPECT_EQ(decoded.bytes, c.bytes);
        EXPECT_FALSE(decoded.failed);
        // The same bytes whatever the size of the reads.
        EXPECT_EQ(decode(c.text, 1).bytes, c.bytes);
        // 3 does not divide 16, so reads end in the middle of a dump line's bytes.
        EXPECT_EQ(decode(c.text, 3).bytes, c.bytes);
    }
}

struct BadCase {
    const char *name;
    std::string text;
    // Holds the bytes of the lines before the bad one and none of its own: for 12 3g it is empty,
    // although 12 is a good pair.
    std::string bytes_before; // delivered before the error
    const char *message;
};

// An address is compared digit by digit, and the column is that of the first digit that differs:
// 00000020 in place of 00000010 gives column 7, and after the 30 characters of the prompt and its
// CR column 38. The overlong row has 2097154 digits, one pair more than the 2097152 that make
// 1048576 bytes, and the error stands at the second digit of that pair.
const BadCase kBad[] = {
    {"a letter that is no hex digit", "12 3g\n", "", "1:5: expected a second hex digit, found 'g'"},
    {"a word after a good line", "12\nzz 34\n", "\x12",
     "2:1: expected a hex digit pair, found 'z'"},
    {"an odd digit at the end of a line", "12 3\n45\n", "",
     "1:5: expected a second hex digit, found the end of the line"},
    {"an odd digit at the end of the input", "12\n345", "\x12",
     "2:4: expected a second hex digit, found the end of the input"},
    // A lone 0 may begin 0x: it is an odd digit all the same.
    {"a lone 0 at the end of a line", "12\n0\n", "\x12",
     "2:2: expected a second hex digit, found the end of the line"},
    {"a lone 0 at the end of the input", "12\n0", "\x12",
     "2:2: expected a second hex digit, found the end of the input"},
    {"0x and nothing", "12 0x\n", "",
     "1:6: expected a hex digit after 0x, found the end of the line"},
    {"0x twice", "0x0x12", "", "1:4: expected a second hex digit, found 'x'"},
    {"0x before more than one pair", "0xBEEF\n", "",
     "1:5: expected white space or a comma after 0x and one pair, found 'E'"},
    {"a run and then pairs (od -A x -t x1)", "000000 41 42 43\n", "",
     "1:8: expected the end of the line after a run of hex digits, found '4'"},
    {"pairs and then a run", "41 4243\n", "",
     "1:6: expected white space or a comma: this line holds single pairs, found '4'"},
    {"hexdump -C",
     "00000000  41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |ABCDEFGHIJKLMNOP|\n", "",
     "1:11: expected the end of the line after a run of hex digits, found '4'"},
    {"xxd's default layout", "00000000: 4142 4344  ABCD\n", "",
     "1:9: expected a hex digit pair, found ':'"},
    {"a byte that is not ASCII", "12 \xE3\x81\x82\n", "",
     "1:4: expected a hex digit pair, found byte 0xE3"},
    {"a bad character in a dump line's hex area", "00000000          01G2\n", "",
     "1:21: expected a hex digit pair, found 'G'"},
    {"an odd digit in a dump line's hex area", "00000000          012 0304\n", "",
     "1:22: expected a second hex digit, found a space"},
    {"a dump line's character column is read",
     kFullLine.substr(0, 70) + "x" + kFullLine.substr(71) + "\n", "",
     "1:71: expected the character of the byte, found 'x'"},
    {"a dump line without its character column",
     "00000000          0102 0304                                    \n", "",
     "1:64: expected the character of the byte, found the end of the line"},
    {"a dump line with more after its characters", kShortLine + " \n", "",
     "1:69: expected the end of the line, found a space"},
    {"a dump whose line ends were removed", kFullLine + kShortLine + "\n", "",
     "1:80: expected the end of the line, found '0'"},
    {"plain pairs after dump lines", kFullLine + "\n12 34\n", "0123456789ABCDEF",
     "2:3: expected a hex digit of the address, found a space"},
    {"a bad line after good ones, columns after a CR",
     kFullLine + "\r\n" + kShortLine + "\r\nAB C\r\n", "0123456789ABCDEFHello",
     "3:3: expected a hex digit of the address, found a space"},
    {"a line that only begins like the prompt", "<[enter]\n", "",
     "1:1: expected a hex digit pair, found '<'"},
    {"the prompt with more after it", kPrompt + "x\n", "",
     "1:31: expected a hex digit pair, found 'x'"},
    {"a line that only begins like the prompt, in a dump", kFullLine + "\n<[enter]\n",
     "0123456789ABCDEF", "2:1: expected a hex digit of the address, found '<'"},
    // A dump line is exactly what the dump writes: digits in upper case, the
    // character column as it shows each byte.
    {"a lower-case address", "0000abcd          ABCD" + std::string(41, ' ') + "..\n", "",
     "1:5: expected an upper-case hex digit of the address, found 'a'"},
    {"a lower-case digit in the hex area",
     line(0, "J") + "\n" + "00000010          4a" + std::string(43, ' ') + "J\n", "J",
     "2:20: expected an upper-case hex digit, found 'a'"},
    {"the character column in another case",
     line(0, k16) + "\n" + line(0x10, k16).substr(0, 73) + "abcdef\n", k16,
     "2:74: expected the character of the byte, found 'a'"},
    // Addresses: each line's is the previous line's plus 16 inside a dump.
    {"a line missing", line(0, k16) + "\n" + line(0x20, k16) + "\n", k16,
     "2:7: expected address 00000010, the previous line's plus 16, found '2'"},
    {"a line missing, CRLF line ends", line(0, k16) + "\r\n" + line(0x20, k16) + "\r\n", k16,
     "2:7: expected address 00000010, the previous line's plus 16, found '2'"},
    {"a line doubled", line(0, k16) + "\n" + line(0x10, k16) + "\n" + line(0x10, k16) + "\n",
     k16 + k16, "3:7: expected address 00000020, the previous line's plus 16, found '1'"},
    {"a line moved", line(0x1000, k16) + "\n" + line(0x1020, k16) + "\n" + line(0x1010, k16), k16,
     "2:7: expected address 00001010, the previous line's plus 16, found '2'"},
    {"a line missing after a prompt and \\r",
     line(0x100, k16) + "\n" + kPrompt + "\r" + line(0x120, k16) + "\n", k16,
     "2:38: expected address 00000110, the previous line's plus 16, found '2'"},
    {"a line missing at the wrap", line(0xFFFFFFF0, k16) + "\n" + line(0x10, k16) + "\n", k16,
     "2:7: expected address 00000000, the previous line's plus 16, found '1'"},
    {"an address that differs in its first digit",
     line(0x10000000, k16) + "\n" + line(0x20000010, k16) + "\n", k16,
     "2:1: expected address 10000010, the previous line's plus 16, found '2'"},
    {"a tab in a token", "1\t2", "", "1:2: expected a second hex digit, found a tab"},
    {"a character column cut short of a character that is no space",
     line(0, "abc").substr(0, 65) + "\n", "",
     "1:66: expected the character of the byte, found the end of the line"},
    // A lone CR ends no line (but the one after the prompt), as in a log.
    {"a lone \\r between dump lines", kFullLine + "\r" + kShortLine + "\n", "",
     "1:80: expected the end of the line, found byte 0x0D"},
    {"a lone \\r between plain lines", "12\r34\n", "",
     "1:3: expected a hex digit pair, found byte 0x0D"},
    {"a line of more bytes than a line may give", "00\n" + std::string(2 * (1 << 20) + 2, 'a'),
     std::string(1, '\0'),
     "2:2097154: expected the end of the line: a line gives at most 1048576 bytes, found 'a'"},
};

TEST(HexText, ReportsTheFirstBadCharacter)
{
    for (const BadCase &c : kBad) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decode(c.text);
        EXPECT_EQ(decoded.bytes, c.bytes_before);
        // An ASSERT, because without a failure there is no error to format; it ends the whole
        // test, and the rows after it are not run.
        ASSERT_TRUE(decoded.failed);
        // Must hold the longest message whole, as the comparison is exact; the longest in kBad has
        // fewer than 100 characters.
        char text[160];
        qax::format_hex_error(text, sizeof text, decoded.error);
        EXPECT_STREQ(text, c.message);
    }
}

// Builds one dump of 600 lines and 9600 bytes with 37 prompts in it, and expects the bytes back
// without a trace of the prompts. Addresses grow by 16 a line, as the decoder demands inside a
// dump.
TEST(HexText, LinesAcrossTheInputBuffer)
{
    // Many dump lines, so lines and a prompt straddle the decoder's buffer.
    std::string text;
    std::string bytes;
    for (unsigned line = 0; line < 600; ++line) {
        unsigned char row[16];
        for (unsigned i = 0; i < 16; ++i) {
            row[i] = static_cast<unsigned char>(line * 7 + i);
        }
        char rendered[qax::kDumpLineBufferSize];
        qax::render_dump_line(rendered, row, 16, line * 16);
        text += rendered;
        if (line % 16 == 0 && line != 0) {
            text += std::string(qax::kDumpPrompt) + "\r";
        }
        bytes.append(reinterpret_cast<const char *>(row), 16);
    }
    const Decoded decoded = decode(text, 7);
    EXPECT_EQ(decoded.bytes, bytes);
    EXPECT_FALSE(decoded.failed);
}

} // namespace
