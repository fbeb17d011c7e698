// The streaming record reader: records back to back, skip and count, the
// truncated last record, a failing source.
#include "input/reader.hpp"
#include "support/capture.hpp"
#include "support/records.hpp"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Hands out its bytes and counts how many were asked for; fails after
// fail_after bytes when that is set.
class CountingSource final : public qax::ByteSource {
  public:
    CountingSource(std::size_t size, std::size_t fail_after = SIZE_MAX)
        : size_(size), fail_after_(fail_after)
    {
    }
    std::size_t read(unsigned char *buffer, std::size_t size) override
    {
        std::size_t got = 0;
        while (got < size && given_ < size_) {
            if (given_ == fail_after_) {
                failed_ = true;
                break;
            }
            buffer[got++] = static_cast<unsigned char>(given_++);
        }
        return got;
    }
    bool failed() const override
    {
        return failed_;
    }
    std::size_t given() const
    {
        return given_;
    }

  private:
    std::size_t size_;
    std::size_t fail_after_;
    std::size_t given_ = 0;
    bool failed_ = false;
};

struct Step {
    qax::ReadResult result;
    std::uint64_t index;
    std::uint64_t offset;
};

struct ReaderCase {
    const char *name;
    std::size_t input;
    std::uint32_t size;
    std::uint64_t skip;
    std::uint64_t count;
    std::vector<Step> steps; // then end
};

using R = qax::ReadResult;
constexpr std::uint64_t kAll = qax::RecordReader::kNoLimit;

const ReaderCase kCases[] = {
    {"whole records", 96, 32, 0, kAll, {{R::record, 0, 0}, {R::record, 1, 32}, {R::record, 2, 64}}},
    {"empty input", 0, 32, 0, kAll, {}},
    {"truncated last record",
     103,
     32,
     0,
     kAll,
     {{R::record, 0, 0}, {R::record, 1, 32}, {R::record, 2, 64}, {R::truncated, 3, 96}}},
    {"input shorter than one record", 7, 32, 0, kAll, {{R::truncated, 0, 0}}},
    {"skip counts in the offset", 40, 16, 8, kAll, {{R::record, 0, 8}, {R::record, 1, 24}}},
    {"skip past the end", 40, 16, 100, kAll, {}},
    {"skip exactly the input", 40, 16, 40, kAll, {}},
    {"count stops early", 96, 32, 0, 2, {{R::record, 0, 0}, {R::record, 1, 32}}},
    {"count zero", 96, 32, 0, 0, {}},
    {"count beyond the records", 64, 32, 0, 5, {{R::record, 0, 0}, {R::record, 1, 32}}},
};

TEST(RecordReader, ReadsRecordsBackToBack)
{
    for (const ReaderCase &c : kCases) {
        SCOPED_TRACE(c.name);
        CountingSource source(c.input);
        qax::RecordReader reader(source, c.size, c.skip, c.count);
        std::vector<unsigned char> record(c.size);
        for (const Step &step : c.steps) {
            ASSERT_EQ(reader.next(record), step.result);
            EXPECT_EQ(reader.index(), step.index);
            EXPECT_EQ(reader.offset(), step.offset);
            if (step.result == R::record) {
                // The record holds the input's bytes from its offset.
                EXPECT_EQ(record[0], static_cast<unsigned char>(step.offset));
                EXPECT_EQ(record[c.size - 1], static_cast<unsigned char>(step.offset + c.size - 1));
            }
        }
        EXPECT_EQ(reader.next(record), R::end);
        EXPECT_EQ(reader.next(record), R::end);
    }
}

TEST(RecordReader, ReadsRecordsInBatches)
{
    // Room for several records at a time gives the same records, numbers,
    // offsets and end as one at a time, each batch with one read.
    for (const std::size_t room : {std::size_t{2}, std::size_t{64}}) {
        for (const ReaderCase &c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", room for " + std::to_string(room));
            CountingSource source(c.input);
            qax::RecordReader reader(source, c.size, c.skip, c.count);
            std::vector<unsigned char> records(room * c.size);
            std::vector<Step> steps;
            std::size_t count = 0;
            R result = R::record;
            while ((result = reader.next_records(records, count)) == R::record) {
                ASSERT_GE(count, 1u);
                ASSERT_LE(count, room);
                for (std::size_t i = 0; i < count; ++i) {
                    const std::uint64_t offset = reader.offset() + i * c.size;
                    EXPECT_EQ(records[i * c.size], static_cast<unsigned char>(offset));
                    steps.push_back({R::record, reader.index() + i, offset});
                }
            }
            if (result != R::end) {
                steps.push_back({result, reader.index(), reader.offset()});
            }
            ASSERT_EQ(steps.size(), c.steps.size());
            for (std::size_t i = 0; i < steps.size(); ++i) {
                EXPECT_EQ(steps[i].result, c.steps[i].result) << i;
                EXPECT_EQ(steps[i].index, c.steps[i].index) << i;
                EXPECT_EQ(steps[i].offset, c.steps[i].offset) << i;
            }
            EXPECT_EQ(reader.next_records(records, count), R::end);
            EXPECT_EQ(count, 0u);
        }
    }
}

TEST(RecordReader, CountReadsNoFurther)
{
    // A pipe or a huge file is not read past the last record asked for.
    CountingSource source(1u << 20);
    qax::RecordReader reader(source, 32, 16, 2);
    std::vector<unsigned char> record(32);
    while (reader.next(record) == R::record) {
    }
    EXPECT_EQ(source.given(), 16u + 2 * 32);
}

TEST(RecordReader, TruncationMessage)
{
    CountingSource source(103);
    qax::RecordReader reader(source, 32);
    std::vector<unsigned char> record(32);
    while (reader.next(record) == R::record) {
    }
    EXPECT_EQ(reader.found(), 7u);
    char text[128];
    const int length = qax::format_truncation(text, sizeof text, "V_FRAME", reader);
    EXPECT_STREQ(text, "truncated V_FRAME at offset 96: expected 32 bytes, found 7");
    EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
}

TEST(RecordReader, FailingSourceIsNotATruncation)
{
    for (const std::size_t fail_after : {std::size_t{5}, std::size_t{40}, std::size_t{64}}) {
        SCOPED_TRACE(fail_after);
        CountingSource source(1000, fail_after);
        qax::RecordReader reader(source, 32, 4);
        std::vector<unsigned char> record(32);
        R result = R::record;
        int records = 0;
        while ((result = reader.next(record)) == R::record) {
            ++records;
        }
        EXPECT_EQ(result, R::failed);
        EXPECT_EQ(records, fail_after < 36 ? 0 : 1);
    }
}

TEST(RecordReader, MemoryAndFileSources)
{
    const std::vector<unsigned char> bytes = qaxtest::counting(70);
    qax::MemorySource memory(bytes);
    qax::RecordReader from_memory(memory, 32);
    std::vector<unsigned char> record(32);
    EXPECT_EQ(from_memory.next(record), R::record);
    EXPECT_EQ(from_memory.next(record), R::record);
    EXPECT_EQ(record[0], 32);
    EXPECT_EQ(from_memory.next(record), R::truncated);
    EXPECT_EQ(from_memory.found(), 6u);

    const std::string path = qaxtest::temp_path("reader");
    std::FILE *file = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    qax::FileSource source(file);
    qax::RecordReader from_file(source, 35);
    record.resize(35);
    EXPECT_EQ(from_file.next(record), R::record);
    EXPECT_EQ(from_file.next(record), R::record);
    EXPECT_EQ(record[34], 69);
    EXPECT_EQ(from_file.next(record), R::end);
    EXPECT_FALSE(source.failed());
    std::fclose(file);
    std::remove(path.c_str());
}

TEST(RecordReader, FileSourceSkipsBySeeking)
{
    // A regular file seeks, at most to its end; a stream that cannot be read
    // skips all the same, which proves the bytes were not read through (the
    // Windows runtime takes such a read for the end of the file, so there
    // the test shows only the seek).
    const std::vector<unsigned char> bytes = qaxtest::counting(70);
    const std::string path = qaxtest::temp_path("reader");
    for (const char *mode : {"wb+", "wb"}) {
        std::FILE *file = std::fopen(path.c_str(), mode);
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        qax::FileSource source(file);
        EXPECT_EQ(source.skip(40), 40u) << mode;
        EXPECT_FALSE(source.failed()) << mode;
        if (std::string(mode) == "wb+") {
            unsigned char byte = 0;
            EXPECT_EQ(source.read(&byte, 1), 1u);
            EXPECT_EQ(byte, 40);
            EXPECT_EQ(source.skip(100), 29u);
            EXPECT_EQ(source.read(&byte, 1), 0u);
            EXPECT_FALSE(source.failed());
        }
        std::fclose(file);
    }
    std::remove(path.c_str());
}

// Linux only: the Windows C runtime takes a read from a write-only stream
// for the end of the file and sets no error, so there is no failing read to
// provoke there.
#ifndef _WIN32
TEST(RecordReader, UnreadableFileFails)
{
    // A stream opened for writing only cannot be read: the read fails with
    // an error number, which is not the end of the input.
    const std::string path = qaxtest::temp_path("reader");
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    qax::FileSource source(file);
    qax::RecordReader reader(source, 4);
    std::vector<unsigned char> record(4);
    EXPECT_EQ(reader.next(record), R::failed);
    EXPECT_NE(source.error(), 0);
    std::fclose(file);
    std::remove(path.c_str());
}
#endif

} // namespace
