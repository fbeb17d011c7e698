#include "print_output.hpp"

#include "exit_status.hpp"
#include "host.hpp"
#include "output.hpp"
#include "worker_ring.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <stdio_ext.h>
#endif

namespace qaxdbg {

RecordWriter::RecordWriter(const qax::RecordDescriptor &type, const RecordFormat &format)
    : type_(type), json_(format.kind == RecordFormat::Kind::json
                             ? std::make_unique<RecordJson>(type, format.fields)
                             : nullptr),
      csv_(format.kind == RecordFormat::Kind::csv ? std::make_unique<RecordCsv>(type, format.fields)
                                                  : nullptr),
      utf8_captions_(format.utf8_captions)
{
}

void RecordWriter::write(std::FILE *stream, std::uint64_t index, std::uint64_t offset,
                         const unsigned char *record)
{
    if (json_ == nullptr && csv_ == nullptr) {
        std::fprintf(stream, "# %s %" PRIu64 " at 0x%08" PRIX64 "\n", type_.name, index, offset);
        print_text(stream, type_, record, utf8_captions_);
        return;
    }
    line_.clear();
    if (csv_ != nullptr) {
        csv_->append(line_, index, offset, record);
    } else {
        json_->append(line_, index, offset, record);
        line_ += '\n';
    }
    std::fwrite(line_.data(), 1, line_.size(), stream);
}

bool RecordWriter::append(std::string &text, std::uint64_t index, std::uint64_t offset,
                          const unsigned char *record)
{
    if (csv_ != nullptr) {
        csv_->append(text, index, offset, record);
        return true;
    }
    if (json_ == nullptr) {
        return false;
    }
    // Built apart and then appended: the writer makes its room ahead, in
    // steps that double the string it writes into.
    line_.clear();
    json_->append(line_, index, offset, record);
    line_ += '\n';
    text += line_;
    return true;
}

bool RecordWriter::append_printed(std::string &text, std::uint64_t index, std::uint64_t offset,
                                  const unsigned char *record)
{
    char head[128];
    const int length = std::snprintf(head, sizeof head, "# %s %" PRIu64 " at 0x%08" PRIX64 "\n",
                                     type_.name, index, offset);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof head) {
        return false;
    }
    const std::size_t start = text.size();
    text.append(head, static_cast<std::size_t>(length));
    if (!append_text(text, type_, record, utf8_captions_)) {
        text.resize(start);
        return false;
    }
    return true;
}

std::size_t default_chunk_records(std::uint32_t record_size)
{
    // Small enough that the chunks in flight stay small, large enough that
    // handing one over costs nothing beside decoding it.
    constexpr std::size_t kChunkBytes = std::size_t{16} * 1024;
    return std::max<std::size_t>(1, kChunkBytes / record_size);
}

std::size_t chunk_records_for_text(std::uint32_t record_size, std::size_t text_bytes,
                                   std::size_t records)
{
    const std::size_t least = default_chunk_records(record_size);
    if (records == 0) {
        return least;
    }
    const std::size_t per_record = std::max<std::size_t>(1, text_bytes / records);
    return std::clamp(kChunkTextBytes / per_record, least,
                      std::min(kMaxChunkRecords, kChunkGrowth * least));
}

unsigned default_jobs(std::FILE *input, std::uint64_t skip)
{
    struct stat status {};
    if (fstat(fileno(input), &status) != 0 || !S_ISREG(status.st_mode)) {
        return 1;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size < skip || size - skip < kParallelFrom) {
        return 1;
    }
    return std::min(kMaxJobs, available_cores());
}

bool decodes_in_memory(const qax::RecordDescriptor &type, const RecordFormat &format)
{
    return format.kind != RecordFormat::Kind::text || !qax::writes_to_stdout(type);
}

namespace {

// Eight-byte aligned room for one record, so printers may read it in place.
std::size_t record_stride(std::uint32_t record_size)
{
    return (std::size_t{record_size} + 7) / 8 * 8;
}

// Every record written to standard output as it comes.
class DirectSink final : public RecordSink {
  public:
    DirectSink(const qax::RecordDescriptor &type, const RecordFormat &format)
        : writer_(type, format), storage_(record_stride(type.size) / 8),
          record_(reinterpret_cast<unsigned char *>(storage_.data()), type.size)
    {
    }
    std::span<unsigned char> room() override
    {
        return record_;
    }
    void add(std::size_t count, std::uint64_t index, std::uint64_t offset) override
    {
        if (count != 0) {
            writer_.write(stdout, index, offset, record_.data());
        }
    }
    void finish() override
    {
    }

  private:
    RecordWriter writer_;
    std::vector<std::uint64_t> storage_;
    std::span<unsigned char> record_;
};

#ifdef _WIN32
// msvcrt has no stream over memory: the text of the printers is made line by
// line into the chunk's text (RecordWriter::append_printed), and this stands
// in for the stream.
class MemoryStream {
  public:
    std::FILE *file() const
    {
        return nullptr;
    }
    void target(std::string *)
    {
    }
};
#else
// A stream whose bytes are appended to a string, through a large buffer.
class MemoryStream {
  public:
    MemoryStream() : buffer_(kOutputBufferSize)
    {
        cookie_io_functions_t functions{};
        functions.write = &MemoryStream::append;
        file_ = fopencookie(this, "w", functions);
        if (file_ == nullptr) {
            throw std::bad_alloc();
        }
        // One thread writes it: no lock around every formatted write.
        __fsetlocking(file_, FSETLOCKING_BYCALLER);
        std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    }
    ~MemoryStream()
    {
        std::fclose(file_);
    }
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;

    std::FILE *file() const
    {
        return file_;
    }
    // Where the bytes written from now on go.
    void target(std::string *text)
    {
        target_ = text;
    }

  private:
    static ssize_t append(void *cookie, const char *bytes, std::size_t size)
    {
        try {
            static_cast<MemoryStream *>(cookie)->target_->append(bytes, size);
            return static_cast<ssize_t>(size);
        } catch (...) {
            return 0; // the stream's error indicator tells the rest
        }
    }

    std::vector<char> buffer_;
    std::FILE *file_ = nullptr;
    std::string *target_ = nullptr;
};
#endif // _WIN32

// Chunks of records decoded by worker threads, written in input order.
class ParallelSink final : public RecordSink {
  public:
    // chunk_records 0: by the text the records make (chunk_records_for_text).
    ParallelSink(const qax::RecordDescriptor &type, const RecordFormat &format, unsigned jobs,
                 std::size_t chunk_records)
        : type_(type), format_(format), fixed_(chunk_records != 0),
          most_records_(
              fixed_ ? chunk_records
                     : std::min(kMaxChunkRecords, kChunkGrowth * default_chunk_records(type.size))),
          chunk_records_(fixed_ ? chunk_records : default_chunk_records(type.size)),
          stride_(record_stride(type.size)),
          ring_(jobs, 2 * std::size_t{jobs}, [this] { return decoder(); })
    {
    }

    std::span<unsigned char> room() override
    {
        if (current_ == nullptr) {
            current_ = &filling();
            if (current_->storage.empty()) {
                current_->storage.resize((most_records_ * type_.size + 7) / 8);
            }
            current_->limit = chunk_records_;
            // Room for the text the records are likely to make, taken at
            // once: grown step by step, a string leaves the smaller blocks
            // it had behind in the heap.
            current_->expected = text_per_record_ * (chunk_records_ + chunk_records_ / 8);
        }
        return {record_at(*current_, current_->count),
                (current_->limit - current_->count) * type_.size};
    }

    void add(std::size_t count, std::uint64_t index, std::uint64_t offset) override
    {
        Chunk &chunk = *current_;
        if (chunk.count == 0) {
            chunk.first_index = index;
            chunk.first_offset = offset;
        }
        chunk.count += count;
        if (chunk.count == chunk.limit) {
            dispatch();
            write_done();
        }
    }

    void finish() override
    {
        if (current_ != nullptr && current_->count != 0) {
            dispatch();
        }
        current_ = nullptr;
        while (ring_.in_flight()) {
            write_next();
        }
    }

  private:
    struct Chunk {
        std::vector<std::uint64_t> storage; // the records, back to back
        std::size_t count = 0;
        std::size_t limit = 0;    // the records it is filled with
        std::size_t expected = 0; // the bytes of text they are likely to make
        std::uint64_t first_index = 0;
        std::uint64_t first_offset = 0;
        std::string text;
        bool failed = false; // its text could not be held
    };

    unsigned char *record_at(Chunk &chunk, std::size_t i) const
    {
        return reinterpret_cast<unsigned char *>(chunk.storage.data()) + i * type_.size;
    }

    // The chunk being filled; waits for the oldest one to be written when
    // every chunk is in flight.
    Chunk &filling()
    {
        while (!ring_.has_room()) {
            write_next();
        }
        return ring_.next_slot();
    }

    // Hands the chunk being filled to the workers.
    void dispatch()
    {
        current_ = nullptr;
        ring_.hand_out();
    }

    // Writes the oldest chunk in flight, once it is decoded.
    void write_next()
    {
        Chunk &chunk = ring_.wait(ring_.oldest());
        if (chunk.failed) {
            throw std::bad_alloc();
        }
        // After a failed write nothing more goes out, as with one thread.
        if (!output_failed()) {
            std::fwrite(chunk.text.data(), 1, chunk.text.size(), stdout);
            output_failed(); // keeps the reason of a failed write
        }
        if (!fixed_ && chunk.count != 0) {
            text_per_record_ = chunk.text.size() / chunk.count;
            chunk_records_ = chunk_records_for_text(type_.size, chunk.text.size(), chunk.count);
        }
        chunk.count = 0;
        ring_.release();
    }

    // Writes the decoded chunks that are next in order, without waiting.
    void write_done()
    {
        while (ring_.in_flight() && ring_.done(ring_.oldest())) {
            write_next();
        }
    }

    // A worker's decoder of chunks: its own stream and writer.
    WorkerRing<Chunk>::Work decoder()
    {
        auto stream = std::make_shared<MemoryStream>();
        auto writer = std::make_shared<RecordWriter>(type_, format_);
        // A record whose size is no multiple of 8 is copied here first, so
        // that printers may read it in place.
        auto aligned = std::make_shared<std::vector<std::uint64_t>>(stride_ / 8);
        return [this, stream, writer, aligned](std::uint64_t, Chunk &chunk) {
            decode(chunk, *stream, *writer, aligned->data());
        };
    }

    void decode(Chunk &chunk, MemoryStream &stream, RecordWriter &writer,
                std::uint64_t *aligned) const
    {
        const bool copies = stride_ != type_.size;
        chunk.text.clear();
        chunk.text.reserve(chunk.expected);
        stream.target(&chunk.text);
        bool failed = false;
        try {
            for (std::size_t i = 0; i < chunk.count; ++i) {
                const unsigned char *record = record_at(chunk, i);
                if (copies) {
                    std::memcpy(aligned, record, type_.size);
                    record = reinterpret_cast<const unsigned char *>(aligned);
                }
                const std::uint64_t index = chunk.first_index + i;
                const std::uint64_t offset = chunk.first_offset + i * std::uint64_t{type_.size};
                // JSON lines go straight into the text, printers' lines
                // through the stream (on Windows formatted into the text).
                if (writer.append(chunk.text, index, offset, record)) {
                    continue;
                }
#ifdef _WIN32
                if (!writer.append_printed(chunk.text, index, offset, record)) {
                    failed = true;
                    break;
                }
#else
                writer.write(stream.file(), index, offset, record);
#endif
            }
        } catch (const std::bad_alloc &) {
            failed = true; // the text could not be held
        }
        if (stream.file() != nullptr) {
            std::fflush(stream.file());
            failed = failed || std::ferror(stream.file()) != 0;
            std::clearerr(stream.file());
        }
        chunk.failed = failed;
    }

    const qax::RecordDescriptor &type_;
    const RecordFormat format_;
    const bool fixed_;                // chunk_records_ as asked, else by the text
    const std::size_t most_records_;  // room for the records of a chunk
    std::size_t chunk_records_;       // records a chunk begun now is given
    std::size_t text_per_record_ = 0; // in the chunk last written
    const std::size_t stride_;
    Chunk *current_ = nullptr; // the chunk being filled, once room() has chosen it
    WorkerRing<Chunk> ring_;   // last: its workers start once the rest is ready
};

} // namespace

std::unique_ptr<RecordSink> make_record_sink(const qax::RecordDescriptor &type,
                                             const RecordFormat &format, unsigned jobs,
                                             std::size_t chunk_records, std::FILE *input)
{
    if (jobs <= 1 || !decodes_in_memory(type, format)) {
        return std::make_unique<DirectSink>(type, format);
    }
#ifdef _WIN32
    static_cast<void>(input); // msvcrt's streams take their locks whatever is asked
#else
    // The input and standard output stay with this thread: without their
    // locks, which every read and write would take once other threads run.
    __fsetlocking(input, FSETLOCKING_BYCALLER);
    __fsetlocking(stdout, FSETLOCKING_BYCALLER);
#endif
    keep_large_buffers_in_heap();
    return std::make_unique<ParallelSink>(type, format, jobs, chunk_records);
}

} // namespace qaxdbg
