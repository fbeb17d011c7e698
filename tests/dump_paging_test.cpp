// The dump's paging loop with a scripted key reader: where the prompts fall,
// what each answer does, and chunked dumps that equal one call.
#include "dump/dump.hpp"
#include "support/capture.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string kPrompt = "<[enter]:continue [q]:quit> : ";
constexpr std::uint64_t kLine = 16; // bytes

// The keys the next prompts get, in order; -1 once they run out (no console).
std::vector<int> g_keys;
std::size_t g_reads = 0;

int scripted_key()
{
    const std::size_t index = g_reads++;
    return index < g_keys.size() ? g_keys[index] : -1;
}

class DumpPaging : public ::testing::Test {
  protected:
    void SetUp() override
    {
        g_keys.clear();
        g_reads = 0;
        for (std::size_t i = 0; i < data_.size(); ++i) {
            data_[i] = static_cast<unsigned char>(i * 7 + 3);
        }
        plain_ = qaxtest::capture(
            [&](FILE *out) { qax::dump_lines(out, data_.data(), data_.size(), 0, 0, false); });
    }

    // Lines first to last - 1 of the unpaged dump of data_.
    std::string lines(std::size_t first, std::size_t last) const
    {
        return plain_.substr(first * 80, (last - first) * 80);
    }

    // A paged dump of the first line_total lines on standard output.
    std::string paged(std::size_t line_total, bool *quit = nullptr)
    {
        return qaxtest::capture_stdout([&] {
            const bool quit_here =
                qax::dump_lines(stdout, data_.data(), line_total * 16, 0, 0, true, scripted_key);
            if (quit != nullptr) {
                *quit = quit_here;
            }
        });
    }

    std::vector<unsigned char> data_ = std::vector<unsigned char>(std::size_t{100} * 16);
    std::string plain_;
};

TEST_F(DumpPaging, FortyLinesAnsweredWithEnter)
{
    g_keys = {'\n', '\n'};
    bool quit = true;
    EXPECT_EQ(paged(40, &quit),
              lines(0, 17) + kPrompt + "\r" + lines(17, 33) + kPrompt + "\r" + lines(33, 40));
    EXPECT_FALSE(quit);
    EXPECT_EQ(g_reads, 2u);
}

TEST_F(DumpPaging, QuitAtTheFirstPrompt)
{
    for (const int key : {0x71, 0x51}) { // q, Q
        g_keys = {key};
        g_reads = 0;
        bool quit = false;
        EXPECT_EQ(paged(40, &quit), lines(0, 17) + kPrompt) << char(key);
        EXPECT_TRUE(quit);
        EXPECT_EQ(g_reads, 1u);
    }
}

TEST_F(DumpPaging, EveryOtherKeyGoesOn)
{
    // -1 is what the key read gives without a console: the dump never waits.
    g_keys = {-1, 0x1B, ' ', 'x', 0x03, 0xE0};
    EXPECT_EQ(paged(100), [&] {
        std::string expected = lines(0, 17);
        for (std::size_t first = 17; first < 100; first += 16) {
            expected += kPrompt + "\r" + lines(first, first + 16 < 100 ? first + 16 : 100);
        }
        return expected;
    }());
    EXPECT_EQ(g_reads, 6u);
}

TEST_F(DumpPaging, SeventeenLinesEndWithTheCarriageReturn)
{
    g_keys = {'\n'};
    const std::string out = paged(17);
    EXPECT_EQ(out, lines(0, 17) + kPrompt + "\r");
    EXPECT_EQ(g_reads, 1u);
}

TEST_F(DumpPaging, SixteenLinesOrFewerNeverPrompt)
{
    EXPECT_EQ(paged(16), lines(0, 16));
    EXPECT_EQ(paged(1), lines(0, 1));
    EXPECT_EQ(g_reads, 0u);
}

TEST_F(DumpPaging, NoPromptWithoutPagingOrOnAnotherStream)
{
    const std::string unpaged = qaxtest::capture_stdout(
        [&] { qax::dump_lines(stdout, data_.data(), kLine * 40, 0, 0, false, scripted_key); });
    EXPECT_EQ(unpaged, lines(0, 40));
    // A file stream is not standard output, even when paging is asked for.
    const std::string file = qaxtest::capture([&](FILE *out) {
        qax::dump_lines(out, data_.data(), kLine * 40, 0, 0, true, scripted_key);
    });
    EXPECT_EQ(file, lines(0, 40));
    EXPECT_EQ(g_reads, 0u);
}

// Chunk by chunk: address and first line advance with the byte offset; the
// output is that of one call, prompts included.
std::string chunked(const std::vector<unsigned char> &data, std::uint64_t length,
                    std::uint32_t base, std::size_t chunk, bool *quit)
{
    return qaxtest::capture_stdout([&] {
        *quit = false;
        for (std::uint64_t offset = 0; offset < length && !*quit; offset += chunk) {
            const std::uint64_t size = length - offset < chunk ? length - offset : chunk;
            *quit = qax::dump_lines(stdout, data.data() + offset, size,
                                    base + static_cast<std::uint32_t>(offset), offset / 16, true,
                                    scripted_key);
        }
    });
}

TEST_F(DumpPaging, ChunksGiveTheOutputOfOneCall)
{
    const std::uint64_t length = 99 * 16 + 5; // a short last line
    const std::uint32_t base = 0xFFFFFF00u;   // the address wraps on the way
    bool quit = true;
    const std::string whole = qaxtest::capture_stdout(
        [&] { quit = qax::dump_lines(stdout, data_.data(), length, base, 0, true, scripted_key); });
    EXPECT_FALSE(quit);
    const std::size_t prompts = g_reads;
    EXPECT_EQ(prompts, 6u);
    EXPECT_NE(whole.find("\n00000000          "), std::string::npos);

    for (const std::size_t chunk : {16u, 48u, 80u, 256u, 1024u}) {
        g_reads = 0;
        EXPECT_EQ(chunked(data_, length, base, chunk, &quit), whole) << chunk << "-byte chunks";
        EXPECT_FALSE(quit);
        EXPECT_EQ(g_reads, prompts) << chunk << "-byte chunks";
    }
}

TEST_F(DumpPaging, ChunksStopWhereOneCallStops)
{
    g_keys = {'\n', 'q'};
    bool quit = false;
    const std::string whole = paged(60, &quit);
    EXPECT_TRUE(quit);
    EXPECT_EQ(whole, lines(0, 17) + kPrompt + "\r" + lines(17, 33) + kPrompt);

    g_reads = 0;
    EXPECT_EQ(chunked(data_, kLine * 60, 0, 48, &quit), whole);
    EXPECT_TRUE(quit);
    EXPECT_EQ(g_reads, 2u);
}

} // namespace
