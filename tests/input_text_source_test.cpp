// The text decoder in front of the readers of dump text and logs: UTF-16
// with its byte-order mark, in either byte order, becomes UTF-8; a UTF-8
// byte-order mark at the start goes; other text comes through as it is; a
// bad UTF-16 text stops at its first bad place, reported by line and column,
// or (a log) reads on with each bad place marked.
#include "input/reader.hpp"
#include "input/text_source.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// What one run of the decoder in its default mode gave; decode fills it, and the tests compare it
// field by field with what a case expects.
struct Decoded {
    std::string text;
    std::string error; // the message, empty when the text was good
    qax::TextSource::Encoding encoding{};
};

// Reads until a read comes back shorter than piece, which must be at least 1 or the loop would not
// end. Text read before an error is kept, so a case can check both.
Decoded decode(const std::string &bytes, std::size_t piece)
{
    qax::MemorySource memory({reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()});
    qax::TextSource source(memory);
    Decoded out;
    std::vector<unsigned char> buffer(piece);
    for (;;) {
        const std::size_t got = source.read(buffer.data(), buffer.size());
        out.text.append(reinterpret_cast<const char *>(buffer.data()), got);
        if (got < buffer.size()) {
            break;
        }
    }
    EXPECT_EQ(source.failed(), source.error() != nullptr);
    if (source.error() != nullptr) {
        char message[160];
        qax::format_text_error(message, sizeof message, *source.error());
        out.error = message;
    }
    out.encoding = source.encoding();
    return out;
}

// text (ASCII and \u escapes of the BMP) in UTF-16 of either byte order.
std::string utf16(const std::u16string &text, bool big_endian)
{
    std::string out;
    // Goes by code units, so a character outside the BMP, two units in the literal, comes out as
    // its two surrogates, each in the wanted byte order.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // Braces make a string of these two characters; U+65E5 becomes 65 E5 in big-endian and E5
        // 65 in little-endian order.
        out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

using Encoding = qax::TextSource::Encoding;

struct Case {
    const char *name;
    std::string bytes;
    std::string text;
    const char *error;
    Encoding encoding;
};

// U+1F600 is the surrogate pair D83D DE00 in UTF-16 and the four bytes F0 9F 98 80 in UTF-8, so
// the log has characters of one, three and four bytes.
const std::u16string kLog = u"# V_ERR 0\r\nerror stn : 0x0005(5)\r\n\u65E5\u672C \U0001F600\r\n";
const std::string kLogUtf8 =
    "# V_ERR 0\r\nerror stn : 0x0005(5)\r\n\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\r\n";

// Columns count bytes of the UTF-8 that comes out: U+65E5 takes three, so a bad unit after it is
// at 1:4, and the byte-order mark counts for nothing. Literals with a zero byte carry the s
// suffix, without which they would end there.
const Case kCases[] = {
    {"UTF-16LE", utf16(u"\uFEFF" + kLog, false), kLogUtf8, "", Encoding::utf16le},
    {"UTF-16BE", utf16(u"\uFEFF" + kLog, true), kLogUtf8, "", Encoding::utf16be},
    {"a UTF-8 byte-order mark goes", "\xEF\xBB\xBF" + kLogUtf8, kLogUtf8, "", Encoding::bytes},
    {"bytes as they are", "00 ff\n\xFF\xFF\x00\xFE"s, "00 ff\n\xFF\xFF\x00\xFE"s, "",
     Encoding::bytes},
    {"one byte", "\xFF", "\xFF", "", Encoding::bytes},
    {"nothing", "", "", "", Encoding::bytes},
    {"the byte-order mark alone", "\xFF\xFE", "", "", Encoding::utf16le},
    {"UTF-16 with a NUL", utf16(u"\uFEFFa\0b"s, false), "a\0b"s, "", Encoding::utf16le},
    {"an odd byte at the end", utf16(u"\uFEFFab\ncd", false) + "x", "ab\ncd",
     "2:3: expected UTF-16 text of an even number of bytes, found one byte more at its end",
     Encoding::utf16le},
    {"a high surrogate at the end", utf16(u"\uFEFFab\nc", false) + "\x3D\xD8", "ab\nc",
     "2:2: expected a low surrogate after 0xD83D, found the end of the input", Encoding::utf16le},
    {"a high surrogate before a character",
     utf16(u"\uFEFFab\n", true) + "\xD8\x3D" + utf16(u"x", true), "ab\n",
     "2:1: expected a low surrogate after 0xD83D, found 0x0078", Encoding::utf16be},
    {"a low surrogate alone", utf16(u"\uFEFF\u65E5", false) + "\x00\xDE"s, "\xE6\x97\xA5",
     "1:4: expected a character, found the low surrogate 0xDE00 alone", Encoding::utf16le},
};

TEST(TextSource, DecodesByItsByteOrderMark)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // With reads of 1 and 3 bytes a character's UTF-8 can be split between reads; 65536 takes
        // each case's text in one.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
            const Decoded decoded = decode(c.bytes, piece);
            EXPECT_EQ(decoded.text, c.text);
            EXPECT_EQ(decoded.error, c.error);
            EXPECT_EQ(decoded.encoding, c.encoding);
        }
    }
}

TEST(TextSource, MarksEachBadPlaceAndReadsOn)
{
    // A log reads on past a bad unit: U+FFFD stands in its place, and each
    // bad place is kept.
    const std::string kMark = "\xEF\xBF\xBD";
    // Each row lists its damage in the order of the text. A mark is three bytes itself, so after
    // U+65E5 at column 1 and a first bad unit at 4 the second is at 7.
    const struct {
        const char *name;
        std::string bytes;
        std::string text;
        std::vector<std::string> damage;
    } cases[] = {
        {"a low surrogate alone, then more lines",
         utf16(u"\uFEFFab\nc", false) + "\x00\xDC"s + utf16(u"d\ne\n", false),
         "ab\nc" + kMark + "d\ne\n",
         {"2:2: expected a character, found the low surrogate 0xDC00 alone"}},
        {"a high surrogate before a character: the character stays",
         utf16(u"\uFEFFa", true) + "\xD8\x3D" + utf16(u"x\n", true),
         "a" + kMark + "x\n",
         {"1:2: expected a low surrogate after 0xD83D, found 0x0078"}},
        {"two on a line, columns of the text as it comes out",
         utf16(u"\uFEFF\u65E5", false) + "\x00\xDE"s + "\x00\xDE"s + utf16(u"z", false),
         "\xE6\x97\xA5" + kMark + kMark + "z",
         {"1:4: expected a character, found the low surrogate 0xDE00 alone",
          "1:7: expected a character, found the low surrogate 0xDE00 alone"}},
        {"an odd byte at the end",
         utf16(u"\uFEFFab\n", false) + "x",
         "ab\n" + kMark,
         {"2:1: expected UTF-16 text of an even number of bytes, found one byte more at its "
          "end"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
            qax::MemorySource memory(
                {reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size()});
            qax::TextSource source(memory, qax::TextSource::OnBad::mark);
            std::string text;
            std::vector<unsigned char> buffer(piece);
            for (std::size_t got = piece; got == piece;) {
                got = source.read(buffer.data(), buffer.size());
                text.append(reinterpret_cast<const char *>(buffer.data()), got);
            }
            EXPECT_EQ(text, c.text);
            // In this mode a bad place is no failure: it shows in the marked text and in damage().
            EXPECT_FALSE(source.failed());
            std::vector<std::string> damage;
            for (const qax::TextError &error : source.damage()) {
                char message[160];
                qax::format_text_error(message, sizeof message, error);
                damage.emplace_back(message);
            }
            // Compares number, order and wording, so a bad place reported twice or left out is
            // seen.
            EXPECT_EQ(damage, c.damage);
        }
    }
}

TEST(TextSource, CharactersAcrossItsBuffer)
{
    // Pairs of surrogates and three-byte characters at every place of the
    // decoder's buffer, a byte order mark's length off.
    std::u16string text = u"\uFEFF";
    std::string utf8;
    // Each turn adds 4 bytes on both sides, two units in UTF-16 and 4 bytes in UTF-8, so with the
    // byte-order mark 12002 bytes go in and 12000 must come out.
    for (int i = 0; i < 3000; ++i) {
        text += i % 2 == 0 ? u"\U0001F600" : u"\u65E5a";
        // The second literal is split before its a, which would otherwise be read as one more
        // digit of the escape \xA5.
        utf8 += i % 2 == 0 ? "\xF0\x9F\x98\x80"
                           : "\xE6\x97\xA5"
                             "a";
    }
    for (const bool big_endian : {false, true}) {
        // 7 has no common factor with 4, so reads end at each place within the four bytes a turn
        // adds.
        const Decoded decoded = decode(utf16(text, big_endian), 7);
        EXPECT_EQ(decoded.text, utf8);
        EXPECT_EQ(decoded.error, "");
    }
}

} // namespace
