// Where qaxdbg print sends its records: straight to standard output, or, for
// large inputs, through worker threads that decode chunks of records into
// memory with the library's printers and write them out in input order.
//
// The caller reads records into room(), back to back, and hands them over
// with add(); finish() writes everything added so far (call it before any message, so
// that messages still follow the output they are about). The bytes written
// are those of one thread, record for record.
//
// Memory: at most 2 × jobs chunks are in flight, each holding its records
// (chunk_records_for_text: as many as make about 384 KiB of text, from
// default_chunk_records up to four times that) and their text, which a
// string may hold in up to twice that capacity; with each worker's stream buffer
// (kOutputBufferSize) that stays under 2 MiB per job whatever the input size
// (bench/compare_dumps.sh checks the bound).
#ifndef QAXDBG_TOOL_PRINT_OUTPUT_HPP
#define QAXDBG_TOOL_PRINT_OUTPUT_HPP

#include "captions.hpp"
#include "record_csv.hpp"
#include "record_json.hpp"
#include "records/catalog.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qaxdbg {

// How print writes records: the library's printers' text (with
// utf8_captions, an envelope's caption in UTF-8), JSON lines or CSV lines;
// JSON and CSV with the fields selected (empty: all).
struct RecordFormat {
    enum class Kind : std::uint8_t { text, json, csv };
    Kind kind = Kind::text;
    bool utf8_captions = false;
    std::vector<const qax::FieldRow *> fields;
};

// One record as print writes it: "# TYPE INDEX at 0xOFFSET" and the
// library's printer, or its JSON or CSV line.
class RecordWriter {
  public:
    RecordWriter(const qax::RecordDescriptor &type, const RecordFormat &format);
    void write(std::FILE *stream, std::uint64_t index, std::uint64_t offset,
               const unsigned char *record);
    // The JSON or CSV line appended to text, line end included; false, with
    // nothing appended, for text, which the printers write to a stream.
    bool append(std::string &text, std::uint64_t index, std::uint64_t offset,
                const unsigned char *record);
    // What write writes in text, appended to text, each line formatted by
    // the library into memory (captions.hpp's append_text); false, with
    // nothing appended, for a record the printers must write themselves.
    bool append_printed(std::string &text, std::uint64_t index, std::uint64_t offset,
                        const unsigned char *record);

  private:
    const qax::RecordDescriptor &type_;
    std::unique_ptr<RecordJson> json_; // null for text and CSV
    std::unique_ptr<RecordCsv> csv_;   // null for text and JSON
    bool utf8_captions_;
    std::string line_;
};

class RecordSink {
  public:
    virtual ~RecordSink() = default;
    RecordSink(const RecordSink &) = delete;
    RecordSink &operator=(const RecordSink &) = delete;

    // Where the next records are to be read, back to back: room for one at
    // least, and for the rest of a chunk with threads, so that a chunk's
    // records come with one read.
    virtual std::span<unsigned char> room() = 0;
    // The first count records in room() are whole: the first is number
    // index, at input offset, and the others follow it.
    virtual void add(std::size_t count, std::uint64_t index, std::uint64_t offset) = 0;
    // Every record added has been written (or a write has failed).
    virtual void finish() = 0;

  protected:
    RecordSink() = default;
};

// Records by default per chunk: 16 KiB of them, at least one; and the most
// a chunk may be given.
std::size_t default_chunk_records(std::uint32_t record_size);
inline constexpr std::size_t kMaxChunkRecords = 65536;

// Records for the next chunk, given a chunk just written, records of them
// whose text took text_bytes: as many as make about kChunkTextBytes of
// text, from default_chunk_records up to kChunkGrowth times that. Handing
// a chunk over costs the thread that reads and writes them all the same
// whatever its size, and the text of 16 KiB of records ranges from a few
// times that (JSON of V_FRAME) to dozens of times: chunks are cut by
// their text, so that their text, and so the memory in flight, stays
// about the same in every format.
inline constexpr std::size_t kChunkTextBytes = std::size_t{384} * 1024;
inline constexpr std::size_t kChunkGrowth = 4;
std::size_t chunk_records_for_text(std::uint32_t record_size, std::size_t text_bytes,
                                   std::size_t records);

// The number of threads for print and scan by default: the cores the process
// may run on for a regular file with at least kParallelFrom bytes after skip,
// one otherwise.
inline constexpr unsigned kMaxJobs = 256; // what -j accepts
inline constexpr std::uint64_t kParallelFrom = std::uint64_t{1} << 20;
unsigned default_jobs(std::FILE *input, std::uint64_t skip);

// Whether records of type in that format can be decoded off the main thread:
// not the TDR grid's text, whose printer writes to standard output itself.
bool decodes_in_memory(const qax::RecordDescriptor &type, const RecordFormat &format);

// A sink writing to standard output with jobs threads (1: this one, and
// nothing in between) in chunks of chunk_records records (0: by their
// text, chunk_records_for_text). With several
// threads, input (the stream the records come from) and standard output are
// then used by the calling thread alone.
std::unique_ptr<RecordSink> make_record_sink(const qax::RecordDescriptor &type,
                                             const RecordFormat &format, unsigned jobs,
                                             std::size_t chunk_records, std::FILE *input);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_PRINT_OUTPUT_HPP
