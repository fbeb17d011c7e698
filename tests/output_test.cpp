// The output primitives and the field-row machinery.
#include "output/fields.hpp"
#include "output/lines.hpp"
#include "output/output.h"
#include "output/walk.hpp"
#include "support/capture.hpp"
#include "support/records.hpp"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks the bounded and stream print calls first, then the rows that describe a struct's members
// to the printer. Each record type gets a constexpr row table wrapped in a descriptor, and the
// tests hand that descriptor and a filled record to print_record or walk_fields. Printed text is
// captured as one string and compared whole, while the walk is recorded through a visitor. The
// tables are shared between printing and reading single members, so both are held to the same
// rows.
TEST(BufferPrimitive, NeverWritesPastItsSize)
{
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    // Fits: seven characters and the zero.
    EXPECT_EQ(qax_snprintf(buffer, sizeof buffer, "%s", "1234567"), 7);
    EXPECT_STREQ(buffer, "1234567");

    // Does not fit: -1, the start of the text, terminated, nothing beyond.
    char guarded[12];
    // The fill of X shows where writing stopped: with size 4 the text "(?1" and its zero take
    // bytes 0 to 3, so bytes 4 to 11 must still be X.
    std::memset(guarded, 'X', sizeof guarded);
    EXPECT_EQ(qax_snprintf(guarded, 4, "(?%d)", 12345), -1);
    EXPECT_STREQ(guarded, "(?1");
    EXPECT_EQ(std::string(guarded + 4, 8), std::string(8, 'X'));

    // Size zero leaves no room even for the terminating zero, so it counts as text that does not
    // fit.
    EXPECT_EQ(qax_snprintf(buffer, 0, "%d", 1), -1);
}

TEST(StreamPrimitive, ReturnsTheCharactersWritten)
{
    int written = 0;
    // The count is taken inside the lambda because the stream exists only there; "a=-1" and the
    // newline make 5.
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
    // Fills bytes 6 and 7 so that s32 starts at offset 8 without hidden padding. It has no row, so
    // it is never printed.
    std::uint16_t pad;
    std::int32_t s32;
    std::uint32_t u32;
    std::int16_t list[2];
};

// Some conversions are crossed on purpose: the signed s32 prints with %u and the unsigned u32 with
// %d, so the member's type and the format's sign can be told apart. The test below picks rows by
// position, so a new row belongs at the end.
constexpr qax::FieldRow kProbeRows[] = {
    QAX_ROW(Probe, s8, "s8              :       0x%02X(%d)\n"),
    QAX_ROW(Probe, u8, "u8              :       0x%02X(%d)\n"),
    QAX_ROW(Probe, s16, "s16             :     0x%04X(%d)\n"),
    QAX_ROW(Probe, u16, "u16             :     0x%04X(%u)\n"),
    QAX_ROW(Probe, s32, "s32             : 0x%08X(%u)\n"),
    QAX_ROW(Probe, u32, "u32             : 0x%08X(%d)\n"),
    QAX_ARRAY_ROW(Probe, list, "list[%d]         :     0x%04X(%d)\n"),
};
constexpr qax::RecordDescriptor kProbe = QAX_RECORD(Probe, kProbeRows);

// A signed member is sign-extended to 32 bits before printing, an unsigned one zero-extended. Byte
// 0xFF as s8 becomes -1 and prints as 0xFFFFFFFF, since %02X sets only a minimum width, while the
// same byte as u8 stays 0xFF.
TEST(FieldRows, WideningFollowsTheDeclaredType)
{
    Probe probe = qaxtest::filled<Probe>(0xFF);
    // A positive signed element keeps its four digits, beside list[1], which stays negative and
    // grows to eight.
    probe.list[0] = 0x7FFF;
    const std::string out =
        qaxtest::capture([&](FILE *f) { qax::print_record(f, &probe, kProbe); });
    EXPECT_EQ(out, "s8              :       0xFFFFFFFF(-1)\n"
                   "u8              :       0xFF(255)\n"
                   "s16             :     0xFFFFFFFF(-1)\n"
                   "u16             :     0xFFFF(65535)\n"
                   "s32             : 0xFFFFFFFF(4294967295)\n"
                   "u32             : 0xFFFFFFFF(-1)\n"
                   "list[0]         :     0x7FFF(32767)\n"
                   "list[1]         :     0xFFFFFFFF(-1)\n");
    // member_value gives the number itself, whatever the row's format says: s32 and u32 hold the
    // same 32 bits, yet read as -1 and 4294967295. That needs a result wider than 32 bits.
    EXPECT_EQ(qax::member_value(kProbeRows[2], &probe), -1);
    EXPECT_EQ(qax::member_value(kProbeRows[3], &probe), 65535);
    EXPECT_EQ(qax::member_value(kProbeRows[4], &probe), -1);
    EXPECT_EQ(qax::member_value(kProbeRows[5], &probe), 4294967295);
    // The last argument selects the array element, here list[1], which still has all bits set.
    EXPECT_EQ(qax::member_value(kProbeRows[6], &probe, 1), -1);
}

// A station word, an array and embedded records, to see the walk's order.
struct Pair {
    std::int16_t a;
    std::uint8_t b;
    std::uint8_t pad;
};
struct Nest {
    std::uint16_t stn;
    std::int8_t list[2];
    Pair pairs[2];
};

constexpr qax::FieldRow kPairRows[] = {
    QAX_ROW(Pair, a, "a               :     0x%04X(%d)\n"),
    QAX_ROW(Pair, b, "b               :       0x%02X(%u)\n"),
};
constexpr qax::RecordDescriptor kPair = QAX_RECORD(Pair, kPairRows);
// Three kinds of row in one table: a station word, whose D and S are its high and low byte, an
// array, and embedded records. The last carries only a heading format and points to kPair for the
// members, so kPair has to be defined before this table.
constexpr qax::FieldRow kNestRows[] = {
    QAX_STATION_ROW(Nest, stn, "stn             :     0x%04X(%d)(D:%d S:%d)\n"),
    QAX_ARRAY_ROW(Nest, list, "list[%d]         :       0x%02X(%d)\n"),
    QAX_RECORDS_ROW(Nest, pairs, "pairs[%d]\n", kPair),
};
constexpr qax::RecordDescriptor kNest = QAX_RECORD(Nest, kNestRows);

// Every visit as a line: what, the member, the index, the value, the widened value.
struct Log : qax::FieldVisitor {
    // Kept in call order and compared as a whole, so a missing, extra or misplaced visit fails the
    // test.
    std::vector<std::string> visits;
    // Both forms are logged because they differ for negative members: -2 arrives as value -2 and
    // as widened 4294967294, its 32-bit two's complement pattern.
    void value(const qax::FieldRow &row, std::int64_t value, std::uint32_t widened)
    {
        visits.push_back(std::string("value ") + row.name + " " + std::to_string(value) + " " +
                         std::to_string(widened));
    }
    void array_begin(const qax::FieldRow &row)
    {
        visits.push_back(std::string("array_begin ") + row.name);
    }
    void element(const qax::FieldRow &row, std::uint32_t index, std::int64_t value,
                 std::uint32_t widened)
    {
        visits.push_back(std::string("element ") + row.name + " " + std::to_string(index) + " " +
                         std::to_string(value) + " " + std::to_string(widened));
    }
    void array_end(const qax::FieldRow &row)
    {
        visits.push_back(std::string("array_end ") + row.name);
    }
    void records_begin(const qax::FieldRow &row)
    {
        visits.push_back(std::string("records_begin ") + row.name);
    }
    // The row is that of the enclosing array, so the name logged is "pairs" and only the index
    // tells the records apart.
    void record_begin(const qax::FieldRow &row, std::uint32_t index)
    {
        visits.push_back(std::string("record_begin ") + row.name + " " + std::to_string(index));
    }
    void record_end(const qax::FieldRow &row, std::uint32_t index)
    {
        visits.push_back(std::string("record_end ") + row.name + " " + std::to_string(index));
    }
    void records_end(const qax::FieldRow &row)
    {
        visits.push_back(std::string("records_end ") + row.name);
    }
};

// Walks one record and then prints it, to tie the two orders together. Rows come in table order,
// and an embedded record's members are visited between its record_begin and record_end, before the
// next record starts.
TEST(FieldWalk, VisitsInTheOrderOfThePrintedLines)
{
    Nest nest{};
    nest.stn = 0x0102;
    nest.list[0] = -1;
    nest.list[1] = 5;
    // The values expose a wrong sign: -2 must stay negative in the 16-bit member, and 200 would
    // turn into -56 if the unsigned byte were read as signed.
    nest.pairs[0] = {-2, 200, 0};
    nest.pairs[1] = {7, 1, 0};
    Log log;
    qax::walk_fields(kNest, &nest, log);
    EXPECT_EQ(log.visits, (std::vector<std::string>{
                              "value stn 258 258",
                              "array_begin list",
                              "element list 0 -1 4294967295",
                              "element list 1 5 5",
                              "array_end list",
                              "records_begin pairs",
                              "record_begin pairs 0",
                              "value a -2 4294967294",
                              "value b 200 200",
                              "record_end pairs 0",
                              "record_begin pairs 1",
                              "value a 7 7",
                              "value b 1 1",
                              "record_end pairs 1",
                              "records_end pairs",
                          }));
    // Begin and end visits of arrays leave no line of their own; only record_begin matches one,
    // the "pairs[0]" heading. The station word 0x0102 splits into D:1 and S:2.
    EXPECT_EQ(qaxtest::capture([&](FILE *f) { qax::print_record(f, &nest, kNest); }),
              "stn             :     0x0102(258)(D:1 S:2)\n"
              "list[0]         :       0xFFFFFFFF(-1)\n"
              "list[1]         :       0x05(5)\n"
              "pairs[0]\n"
              "a               :     0xFFFFFFFE(-2)\n"
              "b               :       0xC8(200)\n"
              "pairs[1]\n"
              "a               :     0x0007(7)\n"
              "b               :       0x01(1)\n");
}

} // namespace
