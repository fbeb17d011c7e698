// The dump-line reader shared by the readers of dump text: a line reads back
// only when it is exactly the line the dump renders, and a wrong one is
// wrong at the first column where it differs; the page prompt at a line's
// start, with or without the key's "\r".
#include "dump/dump.hpp"
#include "input/dump_line.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

// Gives the reader's input form: one line without its line end, which the reader would otherwise
// report as extra text.
std::string render(const unsigned char *bytes, std::size_t count, std::uint32_t address)
{
    char line[qax::kDumpLineBufferSize];
    const std::size_t length = qax::render_dump_line(line, bytes, count, address);
    return std::string(line, length - 1); // without "\n"
}

TEST(DumpLineReader, ReadsBackEveryLineTheDumpWrites)
{
    // Every count, bytes that show as themselves and as ".", digits that
    // the character column repeats, and addresses with every digit.
    unsigned char bytes[qax::kDumpBytesPerLine];
    for (std::size_t seed = 0; seed < 64; ++seed) {
        for (std::size_t i = 0; i < sizeof bytes; ++i) {
            // The sum wraps to a byte. With the 0x30 added for every third seed, seed 0 gives
            // 0x30, 0x3B, 0x46: the characters "0", ";" and "F", two of which also occur as hex
            // digits.
            bytes[i] = static_cast<unsigned char>(seed * 37 + i * 11 + (seed % 3 == 0 ? 0x30 : 0));
        }
        // The product is cut to 32 bits, so seed 2 gives 0x3C6EF372 and high and low digits both
        // vary between seeds.
        const auto address = static_cast<std::uint32_t>(seed * 0x9E3779B9u);
        // Starts at 1, as a line without bytes is not a dump line; counts below sixteen exercise
        // the padding before the character column.
        for (std::size_t count = 1; count <= qax::kDumpBytesPerLine; ++count) {
            const std::string text = render(bytes, count, address);
            const qax::DumpLineRead read = qax::read_dump_line(text);
            ASSERT_TRUE(read.ok) << text;
            EXPECT_EQ(read.line.address, address);
            // Must hold before the bytes are compared, since the views below both take count
            // bytes.
            ASSERT_EQ(read.line.count, count);
            EXPECT_EQ(std::string_view(reinterpret_cast<const char *>(read.line.bytes), count),
                      std::string_view(reinterpret_cast<const char *>(bytes), count));
            EXPECT_TRUE(qax::starts_as_dump_line(text));
        }
    }
}

struct WrongCase {
    const char *name;
    std::string text;
    // Counts from 0, unlike the columns in the hex decoder's messages: the "a" in "0040a000" is at
    // 4. When the text is too short, this is its length.
    std::size_t column;
    const char *expected;
};

const std::string kLine =
    "00401000          4D5A 9000 0300 0000  0400 0000 FFFF 0000     MZ..............";

// The cuts rely on kLine's layout: spaces at 8 to 17, hex from 18, characters from 63, end at 79.
// Dropping one space moves the "4" to 17, where a space is still due.
const WrongCase kWrong[] = {
    {"empty", "", 0, "a hex digit of the address"},
    {"a lower-case address digit", "0040a000" + kLine.substr(8), 4,
     "an upper-case hex digit of the address"},
    {"a lower-case digit in the hex area", kLine.substr(0, 21) + "a" + kLine.substr(22), 21,
     "an upper-case hex digit"},
    {"the character column in lower case", kLine.substr(0, 63) + "mZ" + kLine.substr(65), 63,
     "the character of the byte"},
    {"a character that is not the byte's", kLine.substr(0, 65) + "A" + kLine.substr(66), 65,
     "the character of the byte"},
    {"a space short before the hex area", kLine.substr(0, 17) + kLine.substr(18), 17, "a space"},
    {"a second digit missing", "00000000          4", 19, "a second hex digit"},
    {"no character column", kLine.substr(0, 63), 63, "the character of the byte"},
    {"a space after the line", kLine + " ", 79, "the end of the line"},
    {"a line end left in it", kLine + "\r", 79, "the end of the line"},
};

TEST(DumpLineReader, WrongWhereTheTextFirstDiffers)
{
    for (const WrongCase &c : kWrong) {
        SCOPED_TRACE(c.name);
        const qax::DumpLineRead read = qax::read_dump_line(c.text);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.column, c.column);
        EXPECT_STREQ(read.expected, c.expected);
    }
}

TEST(DumpLineReader, PromptAtTheStartOfALine)
{
    const std::string prompt = qax::kDumpPrompt;
    struct Case {
        std::string text;
        qax::DumpPrompt kind;
        // How much to skip to reach the dump line: the prompt, plus one when "\r" follows it
        // directly, and 0 when there is no prompt.
        std::size_t length;
    };
    // The "\r" alone separates key from quit, so a prompt with nothing after it counts as quit. A
    // prompt lacking its last character, or standing after a space, is none.
    const Case cases[] = {
        {prompt + "\r" + kLine, qax::DumpPrompt::key, prompt.size() + 1},
        {prompt + kLine, qax::DumpPrompt::quit, prompt.size()},
        {prompt, qax::DumpPrompt::quit, prompt.size()},
        {prompt.substr(0, prompt.size() - 1), qax::DumpPrompt::none, 0},
        {" " + prompt, qax::DumpPrompt::none, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const qax::DumpPromptRead read = qax::read_dump_prompt(c.text);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.length, c.length);
    }
}

} // namespace
