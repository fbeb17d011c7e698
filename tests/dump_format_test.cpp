// fDumpData: exact bytes of every line shape, as the exported function
// writes them (its line renderer alone: dump_line_test.cpp).
#include "QaxDbg.h"
#include "support/capture.hpp"
#include "support/records.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Pads a short line's hex area up to column 63, where the characters start. One byte ends at
// column 20 (8 address digits, 10 spaces, 2 hex digits), so it takes 43 spaces.
std::string spaces(std::size_t count)
{
    return std::string(count, ' ');
}

// Bytes 0x00, 0x01, 0x02, ...: hex and characters are easy to read back.
using qaxtest::counting;

// Returns what fDumpData writes to a capture stream. The length is passed on unchecked, so a
// positive one must not exceed data.size().
std::string dump(const std::vector<unsigned char> &data, std::uint32_t address, std::int32_t length,
                 std::int32_t paging = 0)
{
    return qaxtest::capture(
        [&](FILE *out) { fDumpData(out, data.data(), address, length, paging); });
}

// Full lines are 80 characters, newline included. kCases joins these strings during dynamic
// initialisation, which follows the order of definition within a file, so they must stay above it.
const std::string kLine0 =
    "00000000          0001 0203 0405 0607  0809 0A0B 0C0D 0E0F     ................\n";
const std::string kLine1 =
    "00000010          1011 1213 1415 1617  1819 1A1B 1C1D 1E1F     ................\n";

// Here length comes before address, while dump() takes them the other way round. Both are 32-bit
// integers, so a swapped pair of small constants would still compile.
struct DumpCase {
    const char *name;
    std::int32_t length;
    std::uint32_t address;
    std::string expected;
};

// In the wrapping case the second line's address is 0xFFFFFFF8 + 0x10 = 0x100000008, whose low 32
// bits print as 00000008.
const DumpCase kCases[] = {
    {"one byte", 1, 0, "00000000          00" + spaces(43) + ".\n"},
    {"fifteen bytes", 15, 0,
     "00000000          0001 0203 0405 0607  0809 0A0B 0C0D 0E" + spaces(7) + "...............\n"},
    {"one full line", 16, 0, kLine0},
    {"second line of one byte", 17, 0, kLine0 + "00000010          10" + spaces(43) + ".\n"},
    {"second line of fifteen", 31, 0,
     kLine0 + "00000010          1011 1213 1415 1617  1819 1A1B 1C1D 1E" + spaces(7) +
         "...............\n"},
    {"two full lines", 32, 0, kLine0 + kLine1},
    {"third line of a space", 33, 0, kLine0 + kLine1 + "00000020          20" + spaces(43) + " \n"},
    {"seven lines", 100, 0,
     kLine0 + kLine1 +
         "00000020          2021 2223 2425 2627  2829 2A2B 2C2D 2E2F      !\"#$%&'()*+,-./\n"
         "00000030          3031 3233 3435 3637  3839 3A3B 3C3D 3E3F     0123456789:;<=>?\n"
         "00000040          4041 4243 4445 4647  4849 4A4B 4C4D 4E4F     @ABCDEFGHIJKLMNO\n"
         "00000050          5051 5253 5455 5657  5859 5A5B 5C5D 5E5F     PQRSTUVWXYZ[\\]^_\n"
         "00000060          6061 6263" +
         spaces(36) + "`abc\n"},
    {"display address wraps at 2^32", 32, 0xFFFFFFF8u,
     "FFFFFFF8          0001 0203 0405 0607  0809 0A0B 0C0D 0E0F     ................\n"
     "00000008          1011 1213 1415 1617  1819 1A1B 1C1D 1E1F     ................\n"},
    {"display address is not the buffer's", 16, 0x00ABCDEFu,
     "00ABCDEF          0001 0203 0405 0607  0809 0A0B 0C0D 0E0F     ................\n"},
    {"zero length", 0, 0, ""},
    {"length -1", -1, 0, ""},
    {"length -100", -100, 0, ""},
    {"most negative length", INT32_MIN, 0, ""},
};

class DumpLayout : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpLayout, WritesExactBytes)
{
    const DumpCase &c = GetParam();
    // The buffer holds 100 bytes, the greatest length in kCases; a longer case needs a larger
    // buffer.
    EXPECT_EQ(dump(counting(100), c.address, c.length), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Dump, DumpLayout, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name = info.param.name;
    // GoogleTest accepts only letters, digits and underscores here and needs unique names, so two
    // cases must not differ in punctuation alone: "length -1" becomes length__1.
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
});

TEST(Dump, CharacterColumnShowsOnlyPrintableAsciiAsItself)
{
    // Takes both edges of the printable range: 0x20 and 0x7E show as themselves, 0x7F as a dot.
    // Seven bytes end the hex at column 35, hence the 28 spaces.
    const std::vector<unsigned char> data{0x00, 0x09, 0x20, 0x7E, 0x7F, 0x80, 0xFF};
    EXPECT_EQ(dump(data, 0, 7), "00000000          0009 207E 7F80 FF" + spaces(28) + ".. ~...\n");
}

TEST(Dump, EveryByteValueInTheCharacterColumn)
{
    // 0x20 to 0x7E show as themselves; all others, 0x80 up included, as ".".
    const std::vector<unsigned char> data = counting(256);
    const std::string out = dump(data, 0, 256);
    // An ASSERT, because the loop below indexes out by position, up to 15 * 80 + 63 + 15 = 1278.
    ASSERT_EQ(out.size(), 16u * 80u);
    for (std::size_t i = 0; i < 256; ++i) {
        const char shown = out[(i / 16) * 80 + 63 + i % 16];
        const char expected = (i >= 0x20 && i <= 0x7E) ? static_cast<char>(i) : '.';
        EXPECT_EQ(shown, expected) << "byte " << i;
    }
}

TEST(Dump, NullStreamOrBytesWriteNothing)
{
    const std::vector<unsigned char> data = counting(100);
    EXPECT_EQ(qaxtest::capture([](FILE *out) { fDumpData(out, nullptr, 0, 100, 0); }), "");
    EXPECT_EQ(qaxtest::capture([](FILE *out) { fDumpData(out, nullptr, 0, 100, 1); }), "");
    // The capture's own stream goes unused; the null one is passed, so this shows that the call
    // returns.
    EXPECT_EQ(qaxtest::capture([&](FILE *) { fDumpData(nullptr, data.data(), 0, 100, 0); }), "");
}

TEST(Dump, PagingOnAFileStreamNeverPrompts)
{
    // 40 lines: a dump to standard output would prompt twice.
    const std::vector<unsigned char> data = counting(640);
    const std::string paged = dump(data, 0, 640, 1);
    EXPECT_EQ(paged, dump(data, 0, 640, 0));
    // The comparison above would also hold for two equally shortened dumps; the size pins all 40
    // lines.
    EXPECT_EQ(paged.size(), 40u * 80u);
}

// The standard output capture points descriptor 1 at a file, and with
// paging 0 no key is read, so no console is needed.
TEST(Dump, StandardOutputWithoutPagingNeverPrompts)
{
    const std::vector<unsigned char> data = counting(640);
    const std::string out =
        qaxtest::capture_stdout([&] { fDumpData(stdout, data.data(), 0, 640, 0); });
    EXPECT_EQ(out, dump(data, 0, 640, 0));
}

} // namespace
