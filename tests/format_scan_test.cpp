// The format scanner's test that a line is printed again, made without
// printing, against printing it: for every line format of the catalog and
// formats with the other conversions the scanner knows, printed lines of
// random values and near misses of them (a digit changed, added or
// dropped, a leading zero, lower-case hex, a sign, a space) are scanned
// along the format by scan_format and by the format's plan, and the two
// must read the same numbers and accept exactly the lines that printing
// those numbers gives again.
#include "output/lines.hpp"
#include "records/catalog.hpp"
#include "scan/format_scan.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Format {
    const char *format;
    std::uint32_t count; // conversions
};

// Every line format the catalog's records write (random records of every
// type, so that envelopes carry each kind of record), and formats with the
// conversions the catalog has not (yet): zero-padded and space-padded
// decimals, hex without a width, and conversions one right after another.
std::vector<Format> formats()
{
    std::vector<Format> all = {
        {"n %03d|%X|%2d|%u\n", 4},
        {"t %02d:%02d:%05u %5d\n", 4},
        {"%d%d\n", 2},       // no text between: not told apart
        {"a %XB %d\n", 2},   // hex followed by a hex letter
        {"b %d7\n", 1},      // a decimal followed by a digit
        {"c 0x%08X(%d)", 2}, // no line end
        {"(%u)(%d)\n", 2},
    };
    std::set<const char *> seen;
    std::mt19937 random(7);
    for (const qax::RecordDescriptor *type : qax::record_types()) {
        std::vector<unsigned char> record(type->size);
        for (int r = 0; r < 40; ++r) {
            for (unsigned char &byte : record) {
                byte = static_cast<unsigned char>(random());
            }
            qax::LineCursor lines(*type, record.data());
            qax::Line line{};
            while (lines.next(line)) {
                if (line.count > 0 && seen.insert(line.format).second) {
                    all.push_back({line.format, line.count});
                }
            }
        }
    }
    return all;
}

// A value of the kinds that print differently: zero, small, negative and
// at the 32-bit limits, or any.
std::uint32_t random_value(std::mt19937 &random)
{
    const std::uint32_t any = random();
    switch (random() % 6) {
    case 0:
        return any % 3;
    case 1:
        return any % 200;
    case 2:
        return static_cast<std::uint32_t>(-static_cast<std::int32_t>(any % 200));
    case 3:
        return any % 2 == 0 ? UINT32_MAX - any % 3 : 0x80000000u + any % 3 - 1;
    case 4:
        return any & 0xFFFFu;
    default:
        return any;
    }
}

// format printed with values (as a line's count arguments: no slots).
std::string printed(const Format &f, const std::uint32_t *values)
{
    qax::Line line{};
    line.format = f.format;
    line.count = f.count;
    for (std::uint32_t i = 0; i < f.count; ++i) {
        line.args[i] = qax::count_arg(values[i]);
    }
    char text[256];
    const int n = qax::format_line(text, sizeof text, line);
    return n < 0 ? std::string() : std::string(text, static_cast<std::size_t>(n));
}

// text changed in one of the ways a damaged or edited log differs.
std::string near_miss(std::string text, std::mt19937 &random)
{
    static constexpr char kChars[] = "0123456789ABCDEFabcdef- x()";
    if (text.empty()) {
        return text;
    }
    // Mostly among the numbers, which stand after a line's label.
    const std::size_t from = random() % 4 == 0 ? 0 : text.size() / 2;
    const std::size_t at = from + random() % (text.size() - from);
    const char c = kChars[random() % (sizeof kChars - 1)];
    switch (random() % 5) {
    case 0:
        text[at] = c;
        break;
    case 1:
        text.insert(at, 1, c);
        break;
    case 2:
        text.erase(at, 1);
        break;
    case 3:
        text.insert(at, 1, '0');
        break;
    default:
        text.insert(at, 1, text[at]);
        break;
    }
    return text;
}

TEST(FormatScan, TellsAPrintedLineWithoutPrintingIt)
{
    std::mt19937 random(2026);
    std::size_t accepted = 0;
    std::size_t rejected = 0; // lines the numbers were read from, not printed so
    for (const Format &f : formats()) {
        const qax::FormatPlan plan(f.format);
        for (int round = 0; round < 1000; ++round) {
            std::uint32_t values[qax::kMaxLineArgs] = {};
            for (std::uint32_t i = 0; i < f.count; ++i) {
                values[i] = random_value(random);
            }
            std::string line = printed(f, values);
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            if (round % 4 != 0) {
                line = near_miss(line, random);
            }
            SCOPED_TRACE(std::string(f.format) + " on \"" + line + "\"");

            std::int64_t read[qax::kMaxLineArgs] = {};
            const qax::Scanned scanned = qax::scan_format(f.format, line, read, qax::kMaxLineArgs);
            std::int64_t checked[qax::kMaxLineArgs] = {};
            qax::Reprint reprint;
            const qax::Scanned again =
                qax::scan_format(f.format, line, checked, qax::kMaxLineArgs, reprint);
            ASSERT_EQ(again.fit, scanned.fit);
            ASSERT_EQ(again.count, scanned.count);
            ASSERT_EQ(std::vector<std::int64_t>(checked, checked + again.count),
                      std::vector<std::int64_t>(read, read + scanned.count));

            // What the scanner did before it could tell: print the numbers
            // read again and compare.
            bool fits = scanned.fit == qax::Fit::good && scanned.count == f.count;
            std::uint32_t args[qax::kMaxLineArgs] = {};
            for (std::uint32_t i = 0; i < scanned.count && fits; ++i) {
                fits = read[i] >= INT32_MIN && read[i] <= UINT32_MAX;
                args[i] = static_cast<std::uint32_t>(read[i]);
            }
            const bool same = fits && printed(f, args) == line + "\n";
            accepted += same ? 1 : 0;

            std::int64_t planned[qax::kMaxLineArgs] = {};
            qax::Reprint by_plan;
            if (scanned.fit == qax::Fit::none) {
                ASSERT_TRUE(!plan.usable() ||
                            plan.scan(line, planned, qax::kMaxLineArgs, by_plan).fit ==
                                qax::Fit::none);
                continue;
            }
            if (!reprint.known) {
                ASSERT_FALSE(plan.usable());
                continue;
            }
            rejected += same ? 0 : 1;
            bool told = fits && reprint.printed;
            for (std::uint32_t i = 0; i < scanned.count && told; ++i) {
                told = reprint.shown(i, args[i]) == read[i];
            }
            ASSERT_EQ(told, same);

            ASSERT_TRUE(plan.usable());
            const qax::Scanned by_steps = plan.scan(line, planned, qax::kMaxLineArgs, by_plan);
            ASSERT_EQ(by_steps.fit, scanned.fit);
            ASSERT_EQ(by_steps.count, scanned.count);
            ASSERT_EQ(std::vector<std::int64_t>(planned, planned + by_steps.count),
                      std::vector<std::int64_t>(read, read + scanned.count));
            ASSERT_TRUE(by_plan.known);
            ASSERT_EQ(by_plan.printed, reprint.printed);
            ASSERT_EQ(by_plan.as_signed, reprint.as_signed);
        }
    }
    // Both kinds of line came up often: the lines printed, and near misses
    // the scanner reads numbers from.
    EXPECT_GT(accepted, 10000u);
    EXPECT_GT(rejected, 10000u);
}

} // namespace
