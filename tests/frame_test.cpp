// fPrint_V_FRAME: the fifteen field lines, exact bytes.
#include "QaxDbg.h"
#include "support/capture.hpp"
#include "support/records.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Gathers everything fPrint_V_FRAME writes for one frame into a single string, so a comparison
// covers line order, padding and line ends at once.
std::string print(const V_FRAME &frame)
{
    return qaxtest::capture([&](FILE *out) { fPrint_V_FRAME(out, &frame); });
}

struct FrameCase {
    // Also becomes the test's name suffix, so two names must still differ once their spaces and
    // punctuation are turned into underscores.
    const char *name;
    V_FRAME frame;
    const char *expected;
};

// The hex and decimal halves of a line treat the sign differently, which the 0xFF record shows:
// the two 32-bit fields print -1 in decimal, while the 16-bit fields print 65535 and the 8-bit
// ones 255. A change of a field's signedness or width therefore changes its text.
const FrameCase kCases[] = {
    {"zero record", V_FRAME{},
     "Request ID      : 0x00000000(0)\n"
     "HOC/HEC         :     0x0000(0)\n"
     "A-Timer         :     0x0000(0)\n"
     "dummy           : 0x00000000(0)\n"
     "dest STN        :     0x0000(0)(D:0 S:0)\n"
     "src STN         :     0x0000(0)(D:0 S:0)\n"
     "length          :     0x0000(0)\n"
     "control flag    :     0x0000(0)\n"
     "header check sum:     0x0000(0)\n"
     "data check sum  :     0x0000(0)\n"
     "frame type      :       0x00(0)\n"
     "status          :       0x00(0)\n"
     "echo            :     0x0000(0)\n"
     "AP command      :     0x0000(0)\n"
     "data word length:     0x0000(0)\n"},
    {"all bytes 0xFF", qaxtest::filled<V_FRAME>(0xFF),
     "Request ID      : 0xFFFFFFFF(-1)\n"
     "HOC/HEC         :     0xFFFF(65535)\n"
     "A-Timer         :     0xFFFF(65535)\n"
     "dummy           : 0xFFFFFFFF(-1)\n"
     "dest STN        :     0xFFFF(65535)(D:255 S:255)\n"
     "src STN         :     0xFFFF(65535)(D:255 S:255)\n"
     "length          :     0xFFFF(65535)\n"
     "control flag    :     0xFFFF(65535)\n"
     "header check sum:     0xFFFF(65535)\n"
     "data check sum  :     0xFFFF(65535)\n"
     "frame type      :       0xFF(255)\n"
     "status          :       0xFF(255)\n"
     "echo            :     0xFFFF(65535)\n"
     "AP command      :     0xFFFF(65535)\n"
     "data word length:     0xFFFF(65535)\n"},
    // Bytes 0x01, 0x02, ... 0x20: every field holds different bytes, so a field
    // read from its neighbour's offset, or two fields printed in each other's
    // place, changes the text.
    {"byte ramp", qaxtest::ramp<V_FRAME>(1),
     "Request ID      : 0x04030201(67305985)\n"
     "HOC/HEC         :     0x0605(1541)\n"
     "A-Timer         :     0x0807(2055)\n"
     "dummy           : 0x0C0B0A09(202050057)\n"
     "dest STN        :     0x0E0D(3597)(D:14 S:13)\n"
     "src STN         :     0x100F(4111)(D:16 S:15)\n"
     "length          :     0x1211(4625)\n"
     "control flag    :     0x1413(5139)\n"
     "header check sum:     0x1615(5653)\n"
     "data check sum  :     0x1817(6167)\n"
     "frame type      :       0x19(25)\n"
     "status          :       0x1A(26)\n"
     "echo            :     0x1C1B(7195)\n"
     "AP command      :     0x1E1D(7709)\n"
     "data word length:     0x201F(8223)\n"},
    {"sign boundaries and station bytes", qaxtest::with<V_FRAME>([](V_FRAME &f) {
         f.request_id = 0x7FFFFFFF;
         // One above request_id's 0x7FFFFFFF as a bit pattern, but the lowest int32_t: the decimal
         // turns to -2147483648 while the hex stays unsigned.
         f.dummy = static_cast<int32_t>(0x80000000u);
         // D is the high byte and S the low one, so 0x0102 gives D:1 S:2; equal bytes would hide a
         // swap.
         f.dest_stn = 0x0102;
         // A high byte of 255 must print as 255, not as -1, and must not spill into S, which is 0.
         f.src_stn = 0xFF00;
         // The top bit of a 16-bit field is no sign: 32768 is expected, with 0x7FFF in
         // header_check_sum as the value just below it.
         f.control_flag = 0x8000;
         f.header_check_sum = 0x7FFF;
         f.frame_type = 0x7F;
         // The same boundary for a single byte: 0x80 prints as 128, next to frame_type's 127.
         f.status = 0x80;
         f.data_word_length = 0x002A;
     }),
     "Request ID      : 0x7FFFFFFF(2147483647)\n"
     "HOC/HEC         :     0x0000(0)\n"
     "A-Timer         :     0x0000(0)\n"
     "dummy           : 0x80000000(-2147483648)\n"
     "dest STN        :     0x0102(258)(D:1 S:2)\n"
     "src STN         :     0xFF00(65280)(D:255 S:0)\n"
     "length          :     0x0000(0)\n"
     "control flag    :     0x8000(32768)\n"
     "header check sum:     0x7FFF(32767)\n"
     "data check sum  :     0x0000(0)\n"
     "frame type      :       0x7F(127)\n"
     "status          :       0x80(128)\n"
     "echo            :     0x0000(0)\n"
     "AP command      :     0x0000(0)\n"
     "data word length:     0x002A(42)\n"},
};

class FrameLines : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameLines, PrintsExactBytes)
{
    EXPECT_EQ(print(GetParam().frame), GetParam().expected);
}

// GoogleTest accepts letters, digits and underscores in these suffixes and needs each to be
// unique; "byte ramp" becomes "byte_ramp".
INSTANTIATE_TEST_SUITE_P(Frame, FrameLines, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name) {
        // The cast matters because isalnum is undefined for a negative char other than EOF.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
});

TEST(Frame, StationBytesComeFromTheRecordInLittleEndianOrder)
{
    // Bytes 12 and 13 are 0x02 and 0x01: the word is 0x0102, S is the byte
    // at the field's own offset.
    unsigned char raw[sizeof(V_FRAME)] = {};
    // Offset 12 is where dest_stn starts, after fields of 4, 2, 2 and 4 bytes.
    raw[12] = 0x02;
    raw[13] = 0x01;
    V_FRAME frame;
    // Copying avoids reading the byte array through a V_FRAME pointer, which could break alignment
    // and aliasing rules. It fills the whole frame, so no initializer is needed.
    std::memcpy(&frame, raw, sizeof frame);
    const std::string out = print(frame);
    EXPECT_NE(out.find("dest STN        :     0x0102(258)(D:1 S:2)\n"), std::string::npos);
}

TEST(Frame, ColumnsOfTheFieldLine)
{
    V_FRAME frame{};
    frame.request_id = 42;
    const std::string out = print(frame);
    const std::string first = out.substr(0, out.find('\n'));
    // Columns from 1: colon in 17, hex from 19, "(" in 29.
    EXPECT_EQ(first.find(':'), 16u);
    // find counts from 0, hence 18 for column 19; the ten characters of 0x0000002A then put the
    // parenthesis at 28.
    EXPECT_EQ(first.find("0x"), 18u);
    EXPECT_EQ(first.find('('), 28u);
    // A 16-character label is followed directly by its colon.
    EXPECT_NE(out.find("\nheader check sum:"), std::string::npos);
    EXPECT_NE(out.find("\ndata word length:"), std::string::npos);
    EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST(Frame, NullStreamOrRecordWritesNothing)
{
    V_FRAME frame{};
    // The stream that capture offers is left unused, since null goes in its place.
    EXPECT_EQ(qaxtest::capture([&](FILE *) { fPrint_V_FRAME(nullptr, &frame); }), "");
    EXPECT_EQ(qaxtest::capture([](FILE *out) { fPrint_V_FRAME(out, nullptr); }), "");
}

} // namespace
