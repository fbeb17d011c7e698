// The dump's line renderer and line count, the core under fDumpData and the
// qaxdbg tool's streamed dump.
#include "dump/dump.hpp"
#include "support/capture.hpp"
#include "support/records.hpp"

#include <cctype>
#include <cstdint>
#include <cstdio>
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

// ---- Whole lines from registers against the layout, byte by byte ----

// The lines of a dump as the layout describes them, one character at a
// time with snprintf: the reference for every renderer.
std::string layout_lines(const unsigned char *bytes, std::size_t length, std::uint32_t address)
{
    std::string text;
    char digits[16];
    for (std::size_t offset = 0; offset < length; offset += 16) {
        const std::size_t count = length - offset < 16 ? length - offset : 16;
        std::string line;
        std::snprintf(digits, sizeof digits, "%08X",
                      static_cast<unsigned>(address + static_cast<std::uint32_t>(offset)));
        line += digits;
        line += std::string(10, ' ');
        for (std::size_t j = 0; j < count; ++j) {
            line += j == 8 ? "  " : j % 2 == 0 && j != 0 ? " " : "";
            std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(bytes[offset + j]));
            line += digits;
        }
        line.resize(63, ' ');
        for (std::size_t j = 0; j < count; ++j) {
            const unsigned char byte = bytes[offset + j];
            line += byte < 0x80 && std::isprint(byte) != 0 ? static_cast<char>(byte) : '.';
        }
        text += line + "\n";
    }
    return text;
}

// Every byte value in every column: line k holds k, k + 1, ... k + 15.
std::vector<unsigned char> every_value_in_every_column()
{
    std::vector<unsigned char> data(256 * 16 + 16);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i / 16 + i % 16);
    }
    return data;
}

TEST(DumpRenderers, EveryByteEveryLengthEveryAddressAsTheLayoutSays)
{
    const std::vector<unsigned char> data = every_value_in_every_column();
    // Lengths: every short line alone and after full lines, the length from
    // which a call asks for all characters at once (256) and beside it, and
    // every byte value in every column (4096).
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 33; ++n) {
        lengths.push_back(n);
    }
    for (std::size_t n : {255, 256, 257, 271, 272, 4095, 4096, 4096 + 9}) {
        lengths.push_back(n);
    }
    // Addresses: 0, a low byte that is no multiple of 16, the upper digits
    // changing on every line and across 2^32, where the dump goes on at 0.
    const std::uint32_t addresses[] = {0,           0x00401000u, 0x12345678u, 0x7FFFFFF9u,
                                       0xFFFFFF00u, 0xFFFFFFF7u, 0xFFFFFFF0u, 0xFEDCBA9Fu};
    const struct {
        const char *name;
        qax::DumpRenderer renderer;
    } renderers[] = {{"best", qax::DumpRenderer::best}, {"portable", qax::DumpRenderer::portable}};
    for (const auto &renderer : renderers) {
        for (const std::uint32_t address : addresses) {
            for (const std::size_t length : lengths) {
                SCOPED_TRACE(std::string(renderer.name) + " renderer, " + std::to_string(length) +
                             " bytes at " + std::to_string(address));
                const std::string expected = layout_lines(data.data(), length, address);
                std::vector<char> text(qax::dump_text_capacity(length), '#');
                const std::size_t size = qax::render_dump_lines(text.data(), data.data(), length,
                                                                address, renderer.renderer);
                ASSERT_EQ(std::string(text.data(), size), expected);
                ASSERT_EQ(text[size], '\0');
                // The paging loop's lines, written one by one to a real FILE*.
                ASSERT_EQ(qaxtest::capture([&](std::FILE *out) {
                              qax::dump_lines(out, data.data(), length, address, 0, false,
                                              qax::read_console_key, renderer.renderer);
                          }),
                          expected);
            }
        }
    }
    // The one-line renderer, on the first line of each length.
    for (std::size_t n = 1; n <= 16; ++n) {
        for (const std::uint32_t address : addresses) {
            EXPECT_EQ(render(data.data() + 16 * n, n, address),
                      layout_lines(data.data() + 16 * n, n, address));
        }
    }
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
