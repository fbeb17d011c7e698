// The output primitives and the field-row machinery.
#include "output/fields.hpp"
#include "output/output.h"
#include "support/capture.hpp"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(BufferPrimitive, NeverWritesPastItsSize)
{
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    // Fits: seven characters and the zero.
    EXPECT_EQ(qax_snprintf(buffer, sizeof buffer, "%s", "1234567"), 7);
    EXPECT_STREQ(buffer, "1234567");

    // Does not fit: -1, the start of the text, terminated, nothing beyond.
    char guarded[12];
    std::memset(guarded, 'X', sizeof guarded);
    EXPECT_EQ(qax_snprintf(guarded, 4, "(?%d)", 12345), -1);
    EXPECT_STREQ(guarded, "(?1");
    EXPECT_EQ(std::string(guarded + 4, 8), std::string(8, 'X'));

    EXPECT_EQ(qax_snprintf(buffer, 0, "%d", 1), -1);
}

TEST(StreamPrimitive, ReturnsTheCharactersWritten)
{
    int written = 0;
    const std::string out =
        qaxtest::capture([&](FILE *f) { written = qax_fprintf(f, "%s=%d\n", "a", -1); });
    EXPECT_EQ(out, "a=-1\n");
    EXPECT_EQ(written, 5);
}

// A record with one member of each width and signedness.
struct Probe {
    std::int8_t s8;
    std::uint8_t u8;
    std::int16_t s16;
    std::uint16_t u16;
    std::uint16_t pad;
    std::int32_t s32;
    std::uint32_t u32;
    std::int16_t list[2];
};

constexpr qax::FieldRow kProbeRows[] = {
    QAX_ROW(Probe, s8, "s8  : 0x%02X(%d)\n"),
    QAX_ROW(Probe, u8, "u8  : 0x%02X(%d)\n"),
    QAX_ROW(Probe, s16, "s16 : 0x%04X(%d)\n"),
    QAX_ROW(Probe, u16, "u16 : 0x%04X(%u)\n"),
    QAX_ROW(Probe, s32, "s32 : 0x%08X(%u)\n"),
    QAX_ROW(Probe, u32, "u32 : 0x%08X(%d)\n"),
    QAX_ARRAY_ROW(Probe, list, "list[%d] : 0x%04X(%d)\n"),
};
constexpr qax::RecordLayout kProbe{"Probe", sizeof(Probe), kProbeRows};

TEST(FieldRows, WideningFollowsTheDeclaredType)
{
    Probe probe;
    std::memset(&probe, 0xFF, sizeof probe);
    probe.list[0] = 0x7FFF;
    const std::string out =
        qaxtest::capture([&](FILE *f) { qax::print_record(f, &probe, kProbe); });
    EXPECT_EQ(out, "s8  : 0xFFFFFFFF(-1)\n"
                   "u8  : 0xFF(255)\n"
                   "s16 : 0xFFFFFFFF(-1)\n"
                   "u16 : 0xFFFF(65535)\n"
                   "s32 : 0xFFFFFFFF(4294967295)\n"
                   "u32 : 0xFFFFFFFF(-1)\n"
                   "list[0] : 0x7FFF(32767)\n"
                   "list[1] : 0xFFFFFFFF(-1)\n");
    EXPECT_EQ(qax::line_count(kProbe), 8u);
    EXPECT_EQ(qax::member_value(kProbeRows[2], &probe), -1);
    EXPECT_EQ(qax::member_value(kProbeRows[3], &probe), 65535);
    EXPECT_EQ(qax::member_value(kProbeRows[4], &probe), -1);
    EXPECT_EQ(qax::member_value(kProbeRows[5], &probe), 4294967295);
    EXPECT_EQ(qax::member_value(kProbeRows[6], &probe, 1), -1);
}

} // namespace
