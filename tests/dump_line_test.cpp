// The dump's line renderer and line count, the core under fDumpData and the
// qaxdbg tool's streamed dump.
#include "dump/dump.hpp"
#include "support/records.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using qaxtest::counting;

// Renders one line and checks that the returned length matches the terminated text. The buffer
// starts uninitialised, so the renderer has to write a terminator even when it renders nothing.
std::string render(const unsigned char *bytes, std::size_t count, std::uint32_t address)
{
    char line[qax::kDumpLineBufferSize];
    const std::size_t length = qax::render_dump_line(line, bytes, count, address);
    EXPECT_EQ(length, std::char_traits<char>::length(line));
    return line;
}

TEST(DumpLine, SampleLines)
{
    const unsigned char header[16] = {0x4D, 0x5A, 0x90, 0x00, 0x03, 0x00, 0x00, 0x00,
                                      0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(render(header, 16, 0x00401000u),
              "00401000          4D5A 9000 0300 0000  0400 0000 FFFF 0000     MZ..............\n");
    const unsigned char hello[5] = {'H', 'e', 'l', 'l', 'o'};
    // Five bytes take 10 digits and 2 gaps, ending at column 30, so 33 spaces lead to column 63.
    EXPECT_EQ(render(hello, 5, 0x00401010u),
              "00401010          4865 6C6C 6F" + std::string(33, ' ') + "Hello\n");
}

TEST(DumpLine, EveryShortLineKeepsTheCharacterColumnAt63)
{
    const std::vector<unsigned char> data = counting(16);
    for (std::size_t n = 1; n <= 16; ++n) {
        const std::string line = render(data.data(), n, 0);
        // 63 columns, n characters and the newline. An ASSERT, since the checks below index into
        // the line.
        ASSERT_EQ(line.size(), 64 + n) << n << " bytes";
        // Hex area 2n + (n - 1) / 2 + (n - 1) / 8, then spaces up to column 63.
        const std::size_t hex_end = 18 + 2 * n + (n - 1) / 2 + (n - 1) / 8;
        // A gap belongs to the byte after it, so the hex never ends in one: 8 bytes end at column
        // 37, and the ninth adds two spaces and two digits to reach 41.
        EXPECT_NE(line[hex_end - 1], ' ') << n << " bytes";
        EXPECT_EQ(line.substr(hex_end, 63 - hex_end), std::string(63 - hex_end, ' '))
            << n << " bytes";
        // The bytes 0 to 15 are all unprintable, so each one shows as a dot.
        EXPECT_EQ(line.substr(63, n), std::string(n, '.')) << n << " bytes";
        EXPECT_EQ(line.back(), '\n');
    }
}

TEST(DumpLine, NineBytesShowTheWideGap)
{
    const std::vector<unsigned char> data = counting(9);
    EXPECT_EQ(render(data.data(), 9, 0x12345678u),
              "12345678          0001 0203 0405 0607  08" + std::string(22, ' ') + ".........\n");
}

TEST(DumpLine, NothingOrTooMuch)
{
    // 32 real bytes, so the oversized count below stays within the buffer whatever the renderer
    // reads.
    const std::vector<unsigned char> data = counting(32);
    EXPECT_EQ(render(data.data(), 0, 0), "");
    EXPECT_EQ(render(nullptr, 16, 0), "");
    EXPECT_EQ(render(data.data(), 32, 0), render(data.data(), 16, 0)) << "one line at most";
}

// ---- The line count ----

TEST(DumpLineCount, RoundsUpWithoutOverflow)
{
    EXPECT_EQ(qax::dump_line_count(0), 0u);
    EXPECT_EQ(qax::dump_line_count(1), 1u);
    EXPECT_EQ(qax::dump_line_count(16), 1u);
    EXPECT_EQ(qax::dump_line_count(17), 2u);
    // (length + 15) / 16 in 32-bit signed arithmetic would be negative here
    // and dump nothing of a valid 2 GiB range.
    EXPECT_EQ(qax::dump_line_count(0x7FFFFFF0u), 0x07FFFFFFu);
    // 0x07FFFFFF full lines leave 15 bytes over, which take one more line.
    EXPECT_EQ(qax::dump_line_count(0x7FFFFFFFu), 0x08000000u);
    EXPECT_EQ(qax::dump_line_count(0xFFFFFFFFu), 0x10000000u);
    // Adding 15 first would wrap to 14 even in 64 bits and give 0 lines; the right count is 2^64 /
    // 16 = 2^60.
    EXPECT_EQ(qax::dump_line_count(UINT64_MAX), 0x1000000000000000u);
}

} // namespace
