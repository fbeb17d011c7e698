// The record reader and its two plain sources.
#include "reader.hpp"

#include "output/output.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <sys/stat.h>

namespace qax {

// A failure is kept in error_ and makes every later call return 0 without touching the stream. The
// bytes that came before the failure are still returned.
std::size_t FileSource::read(unsigned char *buffer, std::size_t size)
{
    // Once at its end, a stream stays there (a terminal is not asked again).
    if (error_ != 0 || size == 0 || std::feof(file_) != 0) {
        return 0;
    }
    // Cleared so that a value left by an earlier call is not taken for this failure. If fread sets
    // none, EIO keeps error_ nonzero.
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, size, file_);
    if (got < size && std::ferror(file_) != 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    return got;
}

// Skips by reading and discarding, for sources that cannot seek. A result below count means the
// source ended or failed first.
std::uint64_t ByteSource::skip(std::uint64_t count)
{
    unsigned char scratch[4096];
    std::uint64_t skipped = 0;
    while (skipped < count) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof scratch, count - skipped));
        const std::size_t got = read(scratch, want);
        skipped += got;
        if (got < want) {
            break;
        }
    }
    return skipped;
}

std::uint64_t FileSource::skip(std::uint64_t count)
{
    struct stat status {};
    // A stream without a position, such as a pipe, gives -1 here and is skipped by reading
    // instead.
    const off_t at = error_ == 0 ? ftello(file_) : -1;
    if (at >= 0 && fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode)) {
        // A seek within the size the system reports; what lies past it (a
        // file that grew, or one reported as empty while it holds data, as
        // in /proc) is read as a read would find it.
        const auto size = static_cast<std::uint64_t>(status.st_size);
        const auto position = static_cast<std::uint64_t>(at);
        // With size 100, position 40 and count 80, step is 60 and the other 20 are read. At or
        // past the size step is 0, where the plain subtraction would wrap.
        const std::uint64_t step = std::min(count, size > position ? size - position : 0);
        if (step != 0 && fseeko(file_, static_cast<off_t>(position + step), SEEK_SET) == 0) {
            return step == count ? step : step + ByteSource::skip(count - step);
        }
    }
    return ByteSource::skip(count);
}

std::size_t MemorySource::read(unsigned char *buffer, std::size_t size)
{
    const std::size_t got = std::min(size, bytes_.size());
    if (got != 0) {
        std::memcpy(buffer, bytes_.data(), got);
        bytes_ = bytes_.subspan(got);
    }
    return got;
}

// A record size of 0 becomes 1, since next_records divides by it.
RecordReader::RecordReader(ByteSource &source, std::uint32_t record_size, std::uint64_t skip,
                           std::uint64_t count)
    : source_(source), size_(record_size == 0 ? 1 : record_size), skip_(skip), remaining_(count)
{
}

ReadResult RecordReader::next(std::span<unsigned char> record)
{
    std::size_t count = 0;
    return next_records(record.first(std::min<std::size_t>(record.size(), size_)), count);
}

// A short read that still holds whole records delivers them first and keeps its outcome in after_
// for the next call. With 16-byte records, room for four and 40 bytes left, this call gives count
// 2, and the next returns truncated with found_ 8 and offset_ 32 further on.
ReadResult RecordReader::next_records(std::span<unsigned char> records, std::size_t &count)
{
    count = 0;
    if (done_) {
        return ReadResult::end;
    }
    if (!started_) {
        started_ = true;
        next_offset_ = source_.skip(skip_);
        if (next_offset_ < skip_) {
            done_ = true;
            return source_.failed() ? ReadResult::failed : ReadResult::end;
        }
    }
    index_ = next_index_;
    offset_ = next_offset_;
    if (after_ != ReadResult::record || remaining_ == 0) {
        done_ = true;
        return after_ != ReadResult::record ? after_ : ReadResult::end;
    }
    const std::uint64_t most = std::min<std::uint64_t>(records.size() / size_, remaining_);
    // done_ stays unset, so a later call with a larger buffer goes on from here.
    if (most == 0) {
        return ReadResult::end; // no room for a record
    }
    // Cannot overflow: the product is at most records.size().
    const auto want = static_cast<std::size_t>(most) * size_;
    const std::size_t got = source_.read(records.data(), want);
    count = got / size_;
    next_index_ += count;
    next_offset_ += std::uint64_t{count} * size_;
    remaining_ -= count;
    if (got < want) {
        found_ = static_cast<std::uint32_t>(got % size_);
        // A failure outranks a partial record, whose missing bytes it may explain.
        after_ = source_.failed() ? ReadResult::failed
                 : found_ != 0    ? ReadResult::truncated
                                  : ReadResult::end;
        // With no whole record to deliver, the outcome is returned at once; index_ and offset_
        // already stand at the tail.
        if (count == 0) {
            done_ = true;
            return after_;
        }
    }
    return ReadResult::record;
}

int format_truncation(char *buffer, std::size_t size, const char *type_name,
                      const RecordReader &reader)
{
    return qax_snprintf(buffer, size,
                        "truncated %s at offset %" PRIu64 ": expected %" PRIu32
                        " bytes, found %" PRIu32,
                        type_name, reader.offset(), reader.record_size(), reader.found());
}

} // namespace qax
