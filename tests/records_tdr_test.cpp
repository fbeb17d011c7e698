// fPrint_QAX_V_TDR: the grid on standard output, exact bytes; the stream it
// is given receives nothing.
#include "QaxDbg.h"
#include "support/capture.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// One row of the parameterised test. The name becomes part of the test's own name through the
// generator at the end, so it must be unique and hold only letters, digits and underscores.
struct GridCase {
    const char *name;
    QAX_V_TDR record;
    const char *expected;
};

// Entry k (from 0) holds k * 1031: the values tell where each entry lands.
QAX_V_TDR distinct()
{
    QAX_V_TDR record{};
    for (unsigned k = 0; k < 64; ++k) {
        // The largest value is 63 * 1031 = 64953, which still fits 16 bits, so no entry wraps and
        // no two are equal.
        record.entry[k] = static_cast<std::uint16_t>(k * 1031u);
    }
    return record;
}

QAX_V_TDR boundaries()
{
    // The braces zero the whole record. Only two entries are set below, and the expected grid
    // relies on the other 62 being 0.
    QAX_V_TDR record{};
    // The top bit is set here and in the last entry. Widened as a signed number, 0x8000 would
    // print as -32768 or 0xFFFF8000 instead of 32768.
    record.entry[0] = 0x8000;
    record.entry[63] = 0xFFFF;
    return record;
}

// Labels count from 1 and run down columns of 16, so entry k stands in row k % 16 and column k /
// 16, both from 0. Entry 17 holds 17 * 1031 = 17527 = 0x4477 and appears as label 18, second row,
// second column.
const GridCase kCases[] = {
    {"distinct_entries_run_down_the_columns", distinct(),
     " 1:0x0000(    0)  17:0x4070(16496)  33:0x80E0(32992)  49:0xC150(49488)\n"
     " 2:0x0407( 1031)  18:0x4477(17527)  34:0x84E7(34023)  50:0xC557(50519)\n"
     " 3:0x080E( 2062)  19:0x487E(18558)  35:0x88EE(35054)  51:0xC95E(51550)\n"
     " 4:0x0C15( 3093)  20:0x4C85(19589)  36:0x8CF5(36085)  52:0xCD65(52581)\n"
     " 5:0x101C( 4124)  21:0x508C(20620)  37:0x90FC(37116)  53:0xD16C(53612)\n"
     " 6:0x1423( 5155)  22:0x5493(21651)  38:0x9503(38147)  54:0xD573(54643)\n"
     " 7:0x182A( 6186)  23:0x589A(22682)  39:0x990A(39178)  55:0xD97A(55674)\n"
     " 8:0x1C31( 7217)  24:0x5CA1(23713)  40:0x9D11(40209)  56:0xDD81(56705)\n"
     " 9:0x2038( 8248)  25:0x60A8(24744)  41:0xA118(41240)  57:0xE188(57736)\n"
     "10:0x243F( 9279)  26:0x64AF(25775)  42:0xA51F(42271)  58:0xE58F(58767)\n"
     "11:0x2846(10310)  27:0x68B6(26806)  43:0xA926(43302)  59:0xE996(59798)\n"
     "12:0x2C4D(11341)  28:0x6CBD(27837)  44:0xAD2D(44333)  60:0xED9D(60829)\n"
     "13:0x3054(12372)  29:0x70C4(28868)  45:0xB134(45364)  61:0xF1A4(61860)\n"
     "14:0x345B(13403)  30:0x74CB(29899)  46:0xB53B(46395)  62:0xF5AB(62891)\n"
     "15:0x3862(14434)  31:0x78D2(30930)  47:0xB942(47426)  63:0xF9B2(63922)\n"
     "16:0x3C69(15465)  32:0x7CD9(31961)  48:0xBD49(48457)  64:0xFDB9(64953)\n"},
    {"first_0x8000_last_0xFFFF_never_sign_extended", boundaries(),
     " 1:0x8000(32768)  17:0x0000(    0)  33:0x0000(    0)  49:0x0000(    0)\n"
     " 2:0x0000(    0)  18:0x0000(    0)  34:0x0000(    0)  50:0x0000(    0)\n"
     " 3:0x0000(    0)  19:0x0000(    0)  35:0x0000(    0)  51:0x0000(    0)\n"
     " 4:0x0000(    0)  20:0x0000(    0)  36:0x0000(    0)  52:0x0000(    0)\n"
     " 5:0x0000(    0)  21:0x0000(    0)  37:0x0000(    0)  53:0x0000(    0)\n"
     " 6:0x0000(    0)  22:0x0000(    0)  38:0x0000(    0)  54:0x0000(    0)\n"
     " 7:0x0000(    0)  23:0x0000(    0)  39:0x0000(    0)  55:0x0000(    0)\n"
     " 8:0x0000(    0)  24:0x0000(    0)  40:0x0000(    0)  56:0x0000(    0)\n"
     " 9:0x0000(    0)  25:0x0000(    0)  41:0x0000(    0)  57:0x0000(    0)\n"
     "10:0x0000(    0)  26:0x0000(    0)  42:0x0000(    0)  58:0x0000(    0)\n"
     "11:0x0000(    0)  27:0x0000(    0)  43:0x0000(    0)  59:0x0000(    0)\n"
     "12:0x0000(    0)  28:0x0000(    0)  44:0x0000(    0)  60:0x0000(    0)\n"
     "13:0x0000(    0)  29:0x0000(    0)  45:0x0000(    0)  61:0x0000(    0)\n"
     "14:0x0000(    0)  30:0x0000(    0)  46:0x0000(    0)  62:0x0000(    0)\n"
     "15:0x0000(    0)  31:0x0000(    0)  47:0x0000(    0)  63:0x0000(    0)\n"
     "16:0x0000(    0)  32:0x0000(    0)  48:0x0000(    0)  64:0xFFFF(65535)\n"},
};

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, GoesToStandardOutputOnly)
{
    // Filled by the inner capture while the outer one is active, so a single call to the function
    // shows both what reached standard output and what reached the stream.
    std::string file;
    const std::string out = qaxtest::capture_stdout([&] {
        file =
            qaxtest::capture([&](FILE *stream) { fPrint_QAX_V_TDR(stream, &GetParam().record); });
    });
    EXPECT_EQ(out, GetParam().expected);
    // The stream passed as the argument must stay empty; text appearing here would mean that the
    // output had followed the argument.
    EXPECT_EQ(file, "");
}

INSTANTIATE_TEST_SUITE_P(Tdr, Grid, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
