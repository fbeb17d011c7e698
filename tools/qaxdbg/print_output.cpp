#include "print_output.hpp"

#include "common.hpp"
#include "host.hpp"
#include "output.hpp"

#include <algorithm>
#include <cinttypes>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#endif

namespace qaxdbg {

RecordWriter::RecordWriter(const qax::RecordDescriptor &type, bool json, bool utf8_captions)
    : type_(type), json_(json ? std::make_unique<RecordJson>(type) : nullptr),
      utf8_captions_(utf8_captions)
{
}

void RecordWriter::write(std::FILE *stream, std::uint64_t index, std::uint64_t offset,
                         const unsigned char *record)
{
    if (json_ == nullptr) {
        std::fprintf(stream, "# %s %" PRIu64 " at 0x%08" PRIX64 "\n", type_.name, index, offset);
        print_text(stream, type_, record, utf8_captions_);
        return;
    }
    line_.clear();
    json_->append(line_, index, offset, record);
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), stream);
}

bool RecordWriter::append(std::string &text, std::uint64_t index, std::uint64_t offset,
                          const unsigned char *record)
{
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

std::size_t default_chunk_records(std::uint32_t record_size)
{
    // Small enough that the chunks in flight stay small, large enough that
    // handing one over costs nothing beside decoding it.
    constexpr std::size_t kChunkBytes = std::size_t{16} * 1024;
    return std::max<std::size_t>(1, kChunkBytes / record_size);
}

unsigned default_jobs([[maybe_unused]] std::FILE *input, [[maybe_unused]] std::uint64_t skip)
{
#ifdef _WIN32
    return 1; // the threads are the Linux tool's
#else
    struct stat status {};
    if (fstat(fileno(input), &status) != 0 || !S_ISREG(status.st_mode)) {
        return 1;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size < skip || size - skip < kParallelFrom) {
        return 1;
    }
    // The cores this process may run on.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cpus)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

bool decodes_in_memory(const qax::RecordDescriptor &type, bool json)
{
    return json || !qax::writes_to_stdout(type);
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
    DirectSink(const qax::RecordDescriptor &type, bool json, bool utf8_captions)
        : writer_(type, json, utf8_captions), storage_(record_stride(type.size) / 8),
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

#ifndef _WIN32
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

// Chunks of records decoded by worker threads, written in input order.
class ParallelSink final : public RecordSink {
  public:
    ParallelSink(const qax::RecordDescriptor &type, bool json, bool utf8_captions, unsigned jobs,
                 std::size_t chunk_records)
        : type_(type), json_(json), utf8_captions_(utf8_captions),
          chunk_records_(std::max<std::size_t>(1, chunk_records)),
          stride_(record_stride(type.size)), chunks_(2 * std::size_t{jobs})
    {
        workers_.reserve(jobs);
        for (unsigned i = 0; i < jobs; ++i) {
            workers_.emplace_back([this] { work(); });
        }
    }

    ~ParallelSink() override
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        queued_.notify_all();
        for (std::thread &worker : workers_) {
            worker.join();
        }
    }

    std::span<unsigned char> room() override
    {
        if (current_ == nullptr) {
            current_ = &filling();
            if (current_->storage.empty()) {
                current_->storage.resize((chunk_records_ * type_.size + 7) / 8);
            }
        }
        return {record_at(*current_, current_->count),
                (chunk_records_ - current_->count) * type_.size};
    }

    void add(std::size_t count, std::uint64_t index, std::uint64_t offset) override
    {
        Chunk &chunk = *current_;
        if (chunk.count == 0) {
            chunk.first_index = index;
            chunk.first_offset = offset;
        }
        chunk.count += count;
        if (chunk.count == chunk_records_) {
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
        while (written_ != filled_) {
            write_next();
        }
    }

  private:
    struct Chunk {
        std::vector<std::uint64_t> storage; // the records, back to back
        std::size_t count = 0;
        std::uint64_t first_index = 0;
        std::uint64_t first_offset = 0;
        std::string text;
        bool done = false;   // decoded; the main thread owns it again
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
        while (filled_ - written_ == chunks_.size()) {
            write_next();
        }
        return chunks_[filled_ % chunks_.size()];
    }

    // Hands the chunk being filled to the workers.
    void dispatch()
    {
        current_ = nullptr;
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(filled_);
        }
        queued_.notify_one();
        ++filled_;
    }

    // Writes the oldest chunk in flight, once it is decoded.
    void write_next()
    {
        Chunk &chunk = chunks_[written_ % chunks_.size()];
        {
            std::unique_lock lock(mutex_);
            decoded_.wait(lock, [&] { return chunk.done; });
        }
        if (chunk.failed) {
            throw std::bad_alloc();
        }
        // After a failed write nothing more goes out, as with one thread.
        if (!output_failed()) {
            std::fwrite(chunk.text.data(), 1, chunk.text.size(), stdout);
            output_failed(); // keeps the reason of a failed write
        }
        chunk.count = 0;
        chunk.done = false;
        ++written_;
    }

    // Writes the decoded chunks that are next in order, without waiting.
    void write_done()
    {
        while (written_ != filled_) {
            {
                const std::lock_guard lock(mutex_);
                if (!chunks_[written_ % chunks_.size()].done) {
                    return;
                }
            }
            write_next();
        }
    }

    void work()
    {
        MemoryStream stream;
        RecordWriter writer(type_, json_, utf8_captions_);
        // A record whose size is no multiple of 8 is copied here first, so
        // that printers may read it in place.
        std::vector<std::uint64_t> aligned(stride_ / 8);
        const bool copies = stride_ != type_.size;
        for (;;) {
            std::uint64_t number = 0;
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) {
                    return;
                }
                number = queue_.front();
                queue_.pop_front();
            }
            Chunk &chunk = chunks_[number % chunks_.size()];
            chunk.text.clear();
            stream.target(&chunk.text);
            bool failed = false;
            try {
                for (std::size_t i = 0; i < chunk.count; ++i) {
                    const unsigned char *record = record_at(chunk, i);
                    if (copies) {
                        std::memcpy(aligned.data(), record, type_.size);
                        record = reinterpret_cast<const unsigned char *>(aligned.data());
                    }
                    const std::uint64_t index = chunk.first_index + i;
                    const std::uint64_t offset = chunk.first_offset + i * std::uint64_t{type_.size};
                    // JSON lines go straight into the text, printers' lines
                    // through the stream.
                    if (!writer.append(chunk.text, index, offset, record)) {
                        writer.write(stream.file(), index, offset, record);
                    }
                }
            } catch (const std::bad_alloc &) {
                failed = true; // the text could not be held
            }
            std::fflush(stream.file());
            failed = failed || std::ferror(stream.file()) != 0;
            std::clearerr(stream.file());
            {
                const std::lock_guard lock(mutex_);
                chunk.failed = failed;
                chunk.done = true;
            }
            decoded_.notify_one();
        }
    }

    const qax::RecordDescriptor &type_;
    const bool json_;
    const bool utf8_captions_;
    const std::size_t chunk_records_;
    const std::size_t stride_;
    std::vector<Chunk> chunks_; // a ring: chunk number n is chunks_[n % size]
    std::uint64_t filled_ = 0;  // chunks handed to the workers
    std::uint64_t written_ = 0; // chunks written out
    Chunk *current_ = nullptr;  // the chunk being filled, once room() has chosen it

    std::mutex mutex_;
    std::condition_variable queued_;  // a chunk to decode, or stop
    std::condition_variable decoded_; // a chunk is done
    std::deque<std::uint64_t> queue_;
    bool stop_ = false;
    std::vector<std::thread> workers_; // last: they start once the rest is ready
};

#endif // _WIN32

} // namespace

std::unique_ptr<RecordSink> make_record_sink(const qax::RecordDescriptor &type, bool json,
                                             bool utf8_captions, unsigned jobs,
                                             std::size_t chunk_records, std::FILE *input)
{
#ifdef _WIN32
    static_cast<void>(jobs);
    static_cast<void>(chunk_records);
    static_cast<void>(input);
    return std::make_unique<DirectSink>(type, json, utf8_captions);
#else
    if (jobs <= 1 || !decodes_in_memory(type, json)) {
        return std::make_unique<DirectSink>(type, json, utf8_captions);
    }
    // The input and standard output stay with this thread: without their
    // locks, which every read and write would take once other threads run.
    __fsetlocking(input, FSETLOCKING_BYCALLER);
    __fsetlocking(stdout, FSETLOCKING_BYCALLER);
    keep_large_buffers_in_heap();
    return std::make_unique<ParallelSink>(type, json, utf8_captions, jobs, chunk_records);
#endif
}

} // namespace qaxdbg
