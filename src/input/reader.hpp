// Streaming record reader: records of one type read back to back from a
// byte source, in fixed memory whatever the size of the input.
//
// A source hands out bytes front to back (a FILE*, a memory range, or the
// hex text decoder of hex_text.hpp). The reader skips a number of leading
// bytes (seeking where the source can), then returns one record at a time
// into the caller's buffer with its number and byte offset, stops after a
// given count, and tells a clean end from a truncated last record and from a
// failing source.
#ifndef QAXDBG_INPUT_READER_HPP
#define QAXDBG_INPUT_READER_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>

namespace qax {

// Bytes read front to back.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Fills up to size bytes of buffer and returns how many it filled: fewer
    // than size only at the end of the input or when the source fails.
    virtual std::size_t read(unsigned char *buffer, std::size_t size) = 0;
    // True once the source has failed (rather than reached its end).
    virtual bool failed() const = 0;
    // True when a read may come short before the end, with what has been
    // written so far (a followed log); only an empty read then ends it.
    virtual bool comes_short() const
    {
        return false;
    }
    // Whether a read would give bytes, or find the end, within milliseconds:
    // waits that long at most for them. A source whose reads never wait for
    // a writer says so at once.
    virtual bool arrives_within(int milliseconds)
    {
        static_cast<void>(milliseconds);
        return true;
    }
    // Drops up to count bytes and returns how many there were. It reads
    // them through; a source that can seek past them overrides it.
    virtual std::uint64_t skip(std::uint64_t count);

  protected:
    ByteSource() = default;
    ByteSource(const ByteSource &) = default;
    ByteSource &operator=(const ByteSource &) = default;
};

// A stream opened by the caller, read with fread. A skip within a regular
// file seeks; a pipe, a terminal or a failed seek is read through.
class FileSource final : public ByteSource {
  public:
    explicit FileSource(std::FILE *file) : file_(file)
    {
    }
    std::size_t read(unsigned char *buffer, std::size_t size) override;
    std::uint64_t skip(std::uint64_t count) override;
    bool failed() const override
    {
        return error_ != 0;
    }
    // The errno of the failed read (0 while none has failed).
    int error() const
    {
        return error_;
    }

  private:
    std::FILE *file_;
    int error_ = 0;
};

// A range of bytes in memory; never fails.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const unsigned char> bytes) : bytes_(bytes)
    {
    }
    std::size_t read(unsigned char *buffer, std::size_t size) override;
    bool failed() const override
    {
        return false;
    }

  private:
    std::span<const unsigned char> bytes_;
};

enum class ReadResult : std::uint8_t {
    record,    // a whole record is in the caller's buffer
    end,       // no more records: the input or the count is exhausted
    truncated, // the input ended inside a record (found() bytes of it)
    failed,    // the source failed; ask it why
};

class RecordReader {
  public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    // Records of record_size bytes (at least 1), after skip leading bytes,
    // at most count of them.
    RecordReader(ByteSource &source, std::uint32_t record_size, std::uint64_t skip = 0,
                 std::uint64_t count = kNoLimit);

    // Reads the next record into record, which holds at least record_size
    // bytes. After anything but ReadResult::record, every further call
    // returns ReadResult::end.
    ReadResult next(std::span<unsigned char> record);

    // Reads as many whole records as records holds (record_size bytes each,
    // back to back), and no more than the count left, with one read of the
    // source: ReadResult::record with their number in count, index() and
    // offset() being those of the first. A read that comes short gives the
    // whole records it holds first; the next call then returns what next
    // would have after them (the end, a truncated record, a failure).
    ReadResult next_records(std::span<unsigned char> records, std::size_t &count);

    // The number (from 0) and input offset of the record last returned, or
    // of the truncated one.
    std::uint64_t index() const
    {
        return index_;
    }
    std::uint64_t offset() const
    {
        return offset_;
    }
    std::uint32_t record_size() const
    {
        return size_;
    }
    // The bytes of a truncated record that were there.
    std::uint32_t found() const
    {
        return found_;
    }

  private:
    ByteSource &source_;
    std::uint32_t size_;
    std::uint64_t skip_;
    std::uint64_t remaining_;
    std::uint64_t index_ = 0;
    std::uint64_t offset_ = 0;
    std::uint64_t next_index_ = 0;
    std::uint64_t next_offset_ = 0;
    std::uint32_t found_ = 0;
    // What follows the records of a short read, once they have been returned.
    ReadResult after_ = ReadResult::record;
    bool started_ = false;
    bool done_ = false;
};

// "truncated V_FRAME at offset 96: expected 32 bytes, found 7" for the
// truncated record of reader, into buffer (zero-terminated when size is not
// 0). Returns the message's length, or -1 when it did not fit.
int format_truncation(char *buffer, std::size_t size, const char *type_name,
                      const RecordReader &reader);

} // namespace qax

#endif // QAXDBG_INPUT_READER_HPP
