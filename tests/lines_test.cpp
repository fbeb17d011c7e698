// The line model as a reader uses it: every record of every type rebuilt
// from its lines alone (each argument stored into its slot of a zeroed
// record, the line rendered again from those bytes) prints the same bytes.
#include "output/lines.hpp"
#include "records/catalog.hpp"
#include "support/capture.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

std::string rendered(const qax::Line &line)
{
    char text[512];
    const int n = qax::format_line(text, sizeof text, line);
    return n < 0 ? std::string("(does not fit)") : std::string(text, static_cast<std::size_t>(n));
}

std::string printed(const qax::RecordDescriptor &type, const void *record)
{
    // A type may write to standard output: both streams, in order.
    return qaxtest::capture_stdout([&] {
        std::fputs(
            qaxtest::capture([&](std::FILE *out) { qax::print_record(out, record, type); }).c_str(),
            stdout);
    });
}

TEST(Lines, EveryTypeRebuildsFromItsLines)
{
    std::mt19937 rng(29);
    for (const qax::RecordDescriptor *each : qax::record_types()) {
        const qax::RecordDescriptor &type = *each;
        // Random records, with the first word small so that a selector in
        // it (an envelope's data type) takes each of its first values.
        for (std::uint32_t first = 0; first < 10; ++first) {
            std::vector<unsigned char> source(type.size);
            for (unsigned char &b : source) {
                b = static_cast<unsigned char>(rng());
            }
            std::memcpy(source.data(), &first, std::min<std::size_t>(4, type.size));
            std::vector<unsigned char> rebuilt(type.size, 0);
            qax::LineCursor from(type, source.data());
            qax::LineCursor to(type, rebuilt.data());
            qax::Line want;
            qax::Line line;
            std::size_t k = 0;
            for (; from.next(want); ++k) {
                ASSERT_TRUE(to.next(line)) << type.name << " line " << k;
                ASSERT_EQ(line.count, want.count) << type.name << " line " << k;
                for (std::uint32_t a = 0; a < line.count; ++a) {
                    ASSERT_EQ(line.args[a].kind, want.args[a].kind);
                    ASSERT_EQ(line.args[a].offset, want.args[a].offset);
                    ASSERT_LE(line.args[a].offset + line.args[a].width, type.size);
                    qax::store_arg(line.args[a], rebuilt.data(), want.args[a].value);
                }
                qax::load_args(line, rebuilt.data());
                ASSERT_EQ(rendered(line), rendered(want)) << type.name << " line " << k;
            }
            EXPECT_FALSE(to.next(line)) << type.name;
            EXPECT_EQ(printed(type, rebuilt.data()), printed(type, source.data())) << type.name;
        }
    }
}

} // namespace
