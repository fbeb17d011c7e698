// fPrint_V_READ: the head lines, the caption bytes of every data type, and
// the record carried from offset 8, exact bytes.
#include "QaxDbg.h"
#include "records/catalog.hpp"
#include "support/capture.hpp"
#include "support/records.hpp"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

#ifndef _WIN32
// text converted from code page 932 to UTF-8 by the C library's iconv
// ("CP932", not "SHIFT_JIS", which reads 0x5C as the yen sign).
std::string cp932_to_utf8(std::string_view text)
{
    // The target encoding comes first and the source second; exchanging them would convert in the
    // wrong direction.
    const iconv_t convert = iconv_open("UTF-8", "CP932");
    // iconv_open fails with (iconv_t)-1.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        // ADD_FAILURE records the failure and lets the function go on to return a value. The
        // ASSERT macros contain a bare return and do not compile in a function that returns a
        // string.
        ADD_FAILURE() << "no CP932 converter";
        return {};
    }
    // iconv takes a pointer to non-const characters, so it works on a private copy of the view.
    std::string in(text);
    // Four output bytes for each input byte is more than CP932 text needs in UTF-8: a one-byte
    // katakana becomes three bytes. The extra 4 keeps the buffer from being empty when text is.
    std::string out(4 * text.size() + 4, '\0');
    // iconv moves both pointers forward and counts both sizes down as it converts, so neither
    // string may be resized until the call is over.
    char *from = in.data();
    char *to = out.data();
    std::size_t from_left = in.size();
    std::size_t to_left = out.size();
    // iconv returns (size_t)-1 on an error. EXPECT, unlike ASSERT, carries on, so the converter is
    // still closed.
    EXPECT_NE(iconv(convert, &from, &from_left, &to, &to_left), static_cast<std::size_t>(-1));
    iconv_close(convert);
    // to_left now holds the unused part of the buffer. Cutting it off removes the trailing zero
    // bytes, which would otherwise make the comparison with the caption fail.
    out.resize(out.size() - to_left);
    return out;
}
#endif

// An envelope whose bytes are a ramp (byte k holds k), its first words
// replaced by head_words: the carried record's fields all differ.
V_READ envelope(std::initializer_list<std::uint32_t> head_words)
{
    // Bytes not covered by head_words keep their ramp values. With one word given, bytes 4 to 7
    // remain and reserved prints 0x07060504.
    V_READ record = qaxtest::ramp<V_READ>();
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    // Runs on across the words, so word n lands at offset 4 * n. The list must not be longer than
    // V_READ.
    std::size_t at = 0;
    for (const std::uint32_t word : head_words) {
        for (int shift = 0; shift < 32; shift += 8) {
            // Stores the low byte first: 0x80000000 becomes the bytes 00 00 00 80, which matches
            // the order the expected texts assume.
            bytes[at++] = static_cast<unsigned char>(word >> shift);
        }
    }
    return record;
}

// One envelope with everything the three Envelope tests expect of it: the print, the caption in
// both encodings and the type of the carried record.
struct EnvelopeCase {
    const char *name;
    V_READ record;
    const char *carried;      // the carried record's type, or null
    const char *utf8;         // the caption's text
    // For type_1 this is 18 blanks, two parentheses, six characters of two bytes each and the line
    // end: 18 + 2 + 12 + 1 = 33.
    std::size_t caption_size; // the caption line's bytes, line end included
    const char *expected;
};

// Types 1 to 4 and 7 carry a record, with 1 and 2 sharing V_FRAME under different captions; the
// other values get the unknown caption and end after reserved. Some literals are split after \x83
// because a hex escape takes in every hex digit that follows, so a next character of b, f or C
// would be read as part of the escape.
const EnvelopeCase kCases[] = {
    {"type_1", envelope({0x1u}), "V_FRAME", "応答フレーム", 33,
     "Data Type      : 0x00000001(1)\n"
     "                  (\x89\x9E\x93\x9A\x83t\x83\x8C\x81[\x83\x80)\n"
     "reserved       : 0x07060504(117835012)\n"
     "Request ID      : 0x0B0A0908(185207048)\n"
     "HOC/HEC         :     0x0D0C(3340)\n"
     "A-Timer         :     0x0F0E(3854)\n"
     "dummy           : 0x13121110(319951120)\n"
     "dest STN        :     0x1514(5396)(D:21 S:20)\n"
     "src STN         :     0x1716(5910)(D:23 S:22)\n"
     "length          :     0x1918(6424)\n"
     "control flag    :     0x1B1A(6938)\n"
     "header check sum:     0x1D1C(7452)\n"
     "data check sum  :     0x1F1E(7966)\n"
     "frame type      :       0x20(32)\n"
     "status          :       0x21(33)\n"
     "echo            :     0x2322(8994)\n"
     "AP command      :     0x2524(9508)\n"
     "data word length:     0x2726(10022)\n"},
    {"type_2", envelope({0x2u}), "V_FRAME", "受信フレーム", 33,
     "Data Type      : 0x00000002(2)\n"
     "                  (\x8E\xF3\x90M\x83t\x83\x8C\x81[\x83\x80)\n"
     "reserved       : 0x07060504(117835012)\n"
     "Request ID      : 0x0B0A0908(185207048)\n"
     "HOC/HEC         :     0x0D0C(3340)\n"
     "A-Timer         :     0x0F0E(3854)\n"
     "dummy           : 0x13121110(319951120)\n"
     "dest STN        :     0x1514(5396)(D:21 S:20)\n"
     "src STN         :     0x1716(5910)(D:23 S:22)\n"
     "length          :     0x1918(6424)\n"
     "control flag    :     0x1B1A(6938)\n"
     "header check sum:     0x1D1C(7452)\n"
     "data check sum  :     0x1F1E(7966)\n"
     "frame type      :       0x20(32)\n"
     "status          :       0x21(33)\n"
     "echo            :     0x2322(8994)\n"
     "AP command      :     0x2524(9508)\n"
     "data word length:     0x2726(10022)\n"},
    {"type_3", envelope({0x3u}), "V_ERR", "通信エラー情報", 35,
     "Data Type      : 0x00000003(3)\n"
     "                  (\x92\xCA\x90M\x83G\x83\x89\x81[\x8F\xEE\x95\xF1)\n"
     "reserved       : 0x07060504(117835012)\n"
     "error stn       :     0x0908(2312)\n"
     "error code      :     0x0B0A(2826)\n"
     "fatal(reserved) : 0x0F0E0D0C(252579084)\n"
     "flag(reserved)  :     0x1110(4368)\n"
     "dummy1(reserved):     0x1312(4882)\n"
     "rqid(reserved)  : 0x17161514(387323156)\n"},
    {"type_4", envelope({0x4u}), "V_STATUS", "バス,STN状態変化情報", 41,
     "Data Type      : 0x00000004(4)\n"
     "                  (\x83o\x83X,STN\x8F\xF3\x91\xD4\x95\xCF\x89\xBB\x8F\xEE\x95\xF1)\n"
     "reserved       : 0x07060504(117835012)\n"
     "src_stn         :     0x0908(2312)\n"
     "b_sts           :       0x0A(10)\n"
     "v_sts           :       0x0B(11)\n"
     "t_sts           :       0x0C(12)\n"
     "dummy           :       0x0D(13)\n"
     "master          :     0x0F0E(3854)\n"
     "cpu_sts1        : 0x13121110(319951120)\n"
     "cpu_sts2        : 0x17161514(387323156)\n"
     "vhf_sts1        : 0x1B1A1918(454695192)\n"
     "vhf_sts2        : 0x1F1E1D1C(522067228)\n"
     "rsv_sts1        : 0x23222120(589439264)\n"
     "rsv_sts2        : 0x27262524(656811300)\n"
     "brc_sts1        : 0x2B2A2928(724183336)\n"
     "brc_sts2        : 0x2F2E2D2C(791555372)\n"},
    {"type_7", envelope({0x7u}), "V_VTC", "ネットワーク時刻変化情報", 45,
     "Data Type      : 0x00000007(7)\n"
     "                  (\x83l\x83"
     "b\x83g\x83\x8F\x81[\x83N\x8E\x9E\x8D\x8F\x95\xCF\x89\xBB\x8F\xEE\x95\xF1)\n"
     "reserved       : 0x07060504(117835012)\n"
     "flag            : 0x0B0A0908(185207048)\n"
     "dummy           : 0x0F0E0D0C(252579084)\n"},
    {"type_0", envelope({0x0u}), nullptr, "リードデータタイプ不明", 43,
     "Data Type      : 0x00000000(0)\n"
     "                  (\x83\x8A\x81[\x83h\x83"
     "f\x81[\x83^\x83^\x83"
     "C\x83v\x95s\x96\xBE)\n"
     "reserved       : 0x07060504(117835012)\n"},
    {"type_5", envelope({0x5u}), nullptr, "リードデータタイプ不明", 43,
     "Data Type      : 0x00000005(5)\n"
     "                  (\x83\x8A\x81[\x83h\x83"
     "f\x81[\x83^\x83^\x83"
     "C\x83v\x95s\x96\xBE)\n"
     "reserved       : 0x07060504(117835012)\n"},
    {"type_6", envelope({0x6u}), nullptr, "リードデータタイプ不明", 43,
     "Data Type      : 0x00000006(6)\n"
     "                  (\x83\x8A\x81[\x83h\x83"
     "f\x81[\x83^\x83^\x83"
     "C\x83v\x95s\x96\xBE)\n"
     "reserved       : 0x07060504(117835012)\n"},
    {"type_8", envelope({0x8u}), nullptr, "リードデータタイプ不明", 43,
     "Data Type      : 0x00000008(8)\n"
     "                  (\x83\x8A\x81[\x83h\x83"
     "f\x81[\x83^\x83^\x83"
     "C\x83v\x95s\x96\xBE)\n"
     "reserved       : 0x07060504(117835012)\n"},
    {"type_FFFFFFFF", envelope({0xFFFFFFFFu}), nullptr, "リードデータタイプ不明", 43,
     "Data Type      : 0xFFFFFFFF(-1)\n"
     "                  (\x83\x8A\x81[\x83h\x83"
     "f\x81[\x83^\x83^\x83"
     "C\x83v\x95s\x96\xBE)\n"
     "reserved       : 0x07060504(117835012)\n"},
    {"type_80000000", envelope({0x80000000u}), nullptr, "リードデータタイプ不明", 43,
     "Data Type      : 0x80000000(-2147483648)\n"
     "                  (\x83\x8A\x81[\x83h\x83"
     "f\x81[\x83^\x83^\x83"
     "C\x83v\x95s\x96\xBE)\n"
     "reserved       : 0x07060504(117835012)\n"},
    {"type_7_top_bit_words", envelope({7u, 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFFu}), "V_VTC",
     "ネットワーク時刻変化情報", 45,
     "Data Type      : 0x00000007(7)\n"
     "                  (\x83l\x83"
     "b\x83g\x83\x8F\x81[\x83N\x8E\x9E\x8D\x8F\x95\xCF\x89\xBB\x8F\xEE\x95\xF1)\n"
     "reserved       : 0xFFFFFFFF(-1)\n"
     "flag            : 0x80000000(-2147483648)\n"
     "dummy           : 0xFFFFFFFF(-1)\n"},
};

class Envelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(Envelope, PrintsHeadCaptionAndCarriedRecord)
{
    const EnvelopeCase &c = GetParam();
    // The expected texts hold no zero byte, so comparing against the plain C string covers the
    // complete output.
    EXPECT_EQ(qaxtest::capture([&](FILE *out) { fPrint_V_READ(out, &c.record); }), c.expected);
}

// What the JSON and a reader see: the caption as written (the second line,
// a text line) and in UTF-8, and the carried record in place at offset 8.
TEST_P(Envelope, DescribesCaptionAndCarriedRecord)
{
    const EnvelopeCase &c = GetParam();
    const qax::RecordDescriptor &read = *qax::find_record_type("V_READ");
    const std::string expected = c.expected;
    // The first line's length varies with its decimal value, so the caption's start is searched
    // for: index 31 for type_1, 32 for type_FFFFFFFF with its (-1).
    const std::size_t start = expected.find('\n') + 1;
    qax::LineCursor lines(read, &c.record);
    qax::Line caption{};
    // Two calls step over the data type line and leave the caption line in caption. The && keeps
    // them in order and stops if the first one fails.
    ASSERT_TRUE(lines.next(caption) && lines.next(caption));
    // The caption line takes no arguments, so its format text can be compared directly with the
    // printed bytes.
    const std::string_view line = caption.format;
    EXPECT_EQ(line, expected.substr(start, c.caption_size));
    EXPECT_EQ(caption.utf8, c.utf8);
#ifndef _WIN32
    // The two spellings of the caption say the same.
    const std::size_t open = line.find('(') + 1;
    // Searching bytewise for the parentheses works because the second byte of a CP932 character is
    // 0x40 or higher, while ( and ) are 0x28 and 0x29.
    EXPECT_EQ(cp932_to_utf8(line.substr(open, line.rfind(')') - open)), caption.utf8);
#endif
    qax::Carried carried{};
    // Expected to succeed for unknown types as well; those are told apart by a null type, with the
    // caption still set.
    ASSERT_TRUE(qax::carried_by(read, &c.record, carried));
    EXPECT_EQ(carried.caption, c.utf8);
    if (c.carried == nullptr) {
        EXPECT_EQ(carried.type, nullptr);
    } else {
        // Must be an ASSERT, since the next line dereferences the pointer.
        ASSERT_NE(carried.type, nullptr);
        EXPECT_STREQ(carried.type->name, c.carried);
        EXPECT_EQ(carried.offset, offsetof(V_READ, read_data));
    }
}

// The line model of the envelope, as a reader sees it: the lines render the
// printed bytes; the caption line is text that also says itself in UTF-8;
// every member argument's slot holds its value, the carried record's slots
// from offset 8 on.
TEST_P(Envelope, LinesRenderThePrintAndNameTheirSlots)
{
    const EnvelopeCase &c = GetParam();
    const auto *bytes = reinterpret_cast<const unsigned char *>(&c.record);
    qax::LineCursor lines(*qax::find_record_type("V_READ"), &c.record);
    qax::Line line;
    std::string rendered;
    // Line index: 0 is the data type, 1 the caption, 2 reserved, and from 3 on the carried record.
    std::size_t k = 0;
    for (; lines.next(line); ++k) {
        char text[256];
        const int n = qax::format_line(text, sizeof text, line);
        // Stops before a zero or negative length is cast to size_t and used for append.
        ASSERT_GT(n, 0);
        rendered.append(text, static_cast<std::size_t>(n));
        EXPECT_EQ(line.utf8.empty(), k != 1) << "line " << k;
        EXPECT_EQ(line.row == nullptr, k == 1) << "line " << k;
        if (k == 1) {
            EXPECT_EQ(line.utf8, c.utf8);
            EXPECT_EQ(line.count, 0u);
        }
        for (std::uint32_t a = 0; a < line.count; ++a) {
            const qax::LineArg &arg = line.args[a];
            // Only member arguments name a slot in the record, so the others have nothing to
            // compare with.
            if (arg.kind != qax::ArgKind::member) {
                continue;
            }
            EXPECT_TRUE(k < 3 ? arg.offset < 8 : arg.offset >= 8) << "line " << k;
            // Starts at zero so that a field of one or two bytes leaves the upper bytes clear
            // after the copy. memcpy also avoids reading a wider type through the byte pointer.
            std::uint32_t stored = 0;
            std::memcpy(&stored, bytes + arg.offset, arg.width);
            // A narrow signed value may arrive widened, so it is cut to its width first: for width
            // 2 the mask is 0xFFFF and 0xFFFF8000 becomes 0x8000. Width 4 is handled separately
            // because shifting a 32-bit 1u by 32 is undefined.
            EXPECT_EQ(stored, arg.width == 4 ? arg.value : arg.value & ((1u << 8 * arg.width) - 1))
                << "line " << k;
        }
    }
    EXPECT_EQ(rendered, c.expected);
}

// Each row yields three tests, such as Read/Envelope.PrintsHeadCaptionAndCarriedRecord/type_1.
INSTANTIATE_TEST_SUITE_P(Read, Envelope, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Read, UnknownTypeReadsOnlyTheHead)
{
    // A caller may pass just the eight head bytes of an unknown envelope; a
    // sanitizer build reports any read past them.
    const auto head = std::make_unique<unsigned char[]>(8);
    // make_unique zeroes the array, so this one byte makes the type word 5 and leaves reserved at
    // 0.
    head[0] = 5;
    const std::string out = qaxtest::capture(
        [&](FILE *stream) { fPrint_V_READ(stream, reinterpret_cast<const V_READ *>(head.get())); });
    // The same caption as type_5 in the table, with nothing after reserved.
    EXPECT_EQ(out, "Data Type      : 0x00000005(5)\n"
                   "                  (\x83\x8A\x81[\x83h\x83"
                   "f\x81[\x83^\x83^\x83"
                   "C\x83v\x95s\x96\xBE)\n"
                   "reserved       : 0x00000000(0)\n");
}

} // namespace
