// A log scanned in chunks, on several threads, giving exactly the steps of
// one scan of the whole log (each step a block found or a line passed over,
// handed to a sink in input order).
//
// The log is cut at line ends into chunks. Each chunk's scan, on a thread of
// the caller's, scans the lines that begin in its chunk and a bounded
// stretch past them, into the caller's record of what each step writes.
// join() then writes the chunks' steps in order, passing from one chunk's
// scan to the next's at the first line where both began a step at its start
// carrying the same from before it (the scanner's carry): from there on a
// scan depends on the text alone (the scanner's window), so both go on the
// same, whatever rule chose their steps before it. A chunk's scan assumes
// that the first dump line of the chunks before it began the log's first
// dump, so that it places dump lines as the scan of the whole log does.
// Where no such line comes within the stretch, join() scans on from the
// chunk's start itself until a step meets one of a later chunk's scan; when
// that does not happen within rescan_chunks chunks, or seam after seam needs
// it, it stops the chunks' scans and scans the rest of the log alone.
#ifndef QAXDBG_SCAN_CHUNK_SCAN_HPP
#define QAXDBG_SCAN_CHUNK_SCAN_HPP

#include "scan/log_scanner.hpp"
#include "scan/positioned_source.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace qax {

// Where a log is cut, and how far the scans of its chunks look past them.
struct ChunkPlan {
    // Log bytes per chunk by default, the fewest and the most; a log of
    // less than kChunksPerJob chunks a job is cut into that many (of at
    // least kMinChunkBytes): the threads take the last chunks one at a
    // time, so fewer, longer ones leave more threads idle at the end.
    static constexpr std::uint64_t kDefaultChunkBytes = std::uint64_t{1} << 20;
    static constexpr std::uint64_t kMinChunkBytes = std::uint64_t{1} << 18;
    static constexpr std::uint64_t kChunksPerJob = 8;
    static constexpr std::uint64_t kMaxChunkBytes = std::uint64_t{1} << 30;
    // The lines a chunk's scan reads past its chunk to meet the next one's.
    static constexpr std::uint64_t kSeamLines = 1024;
    // How many later chunks join()'s own scan may pass without meeting one,
    // and how many seams in a row may need it, before it scans on alone.
    static constexpr std::uint64_t kRescanChunks = 2;

    // The log from origin to size, in chunks of chunk_bytes (0: by the
    // log's size and the jobs scanning it).
    static ChunkPlan even(std::uint64_t origin, std::uint64_t size, unsigned jobs,
                          std::uint64_t chunk_bytes);

    std::uint64_t origin = 0;
    std::uint64_t size = 0;
    std::uint64_t chunk_bytes = kDefaultChunkBytes; // without cuts: every chunk's
    // Where chunks 1, 2, ... begin, ascending (empty: every chunk_bytes).
    std::vector<std::uint64_t> cuts;
    std::uint64_t seam_lines = kSeamLines;
    std::uint64_t rescan_chunks = kRescanChunks;

    std::uint64_t chunks() const;
    // Where chunk k's bytes begin (size past the last).
    std::uint64_t begin(std::uint64_t k) const;
};

// Whether the log at origin can be cut into chunks: not UTF-16 text, which
// is decoded from its start (its byte-order mark).
bool can_cut_into_chunks(const PositionedSource &source, std::uint64_t origin);

class ChunkScan;

// One chunk's scan: where its lines stand, and what each of its steps
// carried. The caller keeps one for each chunk in flight.
class ChunkState {
  public:
    ChunkState() = default;

    // The steps scan() handed to the sink (those join() may write).
    std::size_t steps() const
    {
        return marks_.size();
    }

  private:
    friend class ChunkScan;
    static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

    struct Mark {
        std::uint64_t line;
        bool line_start; // false: a block on the rest of a time's line
        LogScanner::Carry carry;
    };

    std::uint64_t next_base() const
    {
        return base_ + owned_;
    }
    // The step of this scan that begins at the start of a line as other
    // does, with the same carry, if there is one.
    std::optional<std::size_t> meets(const Mark &other) const;

    bool empty_ = false;          // no line begins in it
    std::uint64_t start_ = 0;     // its first line's place
    std::uint64_t owned_ = 0;     // the lines that begin in it
    std::uint64_t valid_ = kNone; // its steps hold at lines from its first up to this many on
    std::uint64_t cut_ = kNone;   // its scan reads the log up to here
    std::optional<std::uint32_t> own_dump_; // the address of its first dump line
    // The number of its first line, and the address of the first dump line
    // of the chunks before it (the first dump's address its scan assumes).
    std::uint64_t base_ = 0;
    std::optional<std::uint32_t> first_dump_;
    std::vector<Mark> marks_;
    int error_ = 0; // of a failed read
};

// What join() asks of the caller, who runs the chunks' scans on its threads
// and keeps what each of their steps writes.
class ChunkJoiner {
  public:
    virtual ~ChunkJoiner() = default;
    // Chunk k's scan, once it is done; valid until release(k).
    virtual const ChunkState &wait(std::uint64_t k) = 0;
    // Writes steps first to last - 1 of chunk k's scan; false when the
    // output failed.
    virtual bool write(std::uint64_t k, std::size_t first, std::size_t last) = 0;
    // Chunk k (the oldest in flight) is done with.
    virtual void release(std::uint64_t k) = 0;
    // No more chunks' scans are needed: join() scans the rest alone.
    virtual void stop() = 0;
    // The sink of join()'s own scan: each step is held until it is written
    // (false when the output failed) or dropped.
    virtual ScanSink &held() = 0;
    virtual bool write_held() = 0;
    virtual void drop_held() = 0;

  protected:
    ChunkJoiner() = default;
    ChunkJoiner(const ChunkJoiner &) = default;
    ChunkJoiner &operator=(const ChunkJoiner &) = default;
};

class ChunkScan {
  public:
    // The log of plan in source, in_flight chunks' scans in flight at most;
    // with prefix, its lines without the logger's prefix they have.
    ChunkScan(const PositionedSource &source, ChunkPlan plan, std::size_t in_flight,
              const LinePrefix *prefix = nullptr);
    ChunkScan(const ChunkScan &) = delete;
    ChunkScan &operator=(const ChunkScan &) = delete;

    const ChunkPlan &plan() const
    {
        return plan_;
    }

    // Scans chunk k into state, each step handed to sink, once the chunks
    // before it are laid out (their scans begun; so the chunks must be
    // begun in order, k after k - 1). Returns at once after stop().
    void scan(std::uint64_t k, ChunkState &state, ScanSink &sink);

    // How join() ended.
    enum class End : std::uint8_t { done, read_error, output_failed };
    struct Joined {
        End end = End::done;
        int error = 0; // of a read error
    };
    // Writes every step through joiner, as one scan of the log gives them.
    Joined join(ChunkJoiner &joiner);

    // Every scan() waiting for the chunks before it returns.
    void stop();

  private:
    using Mark = ChunkState::Mark;

    // Where chunk k's lines begin and how many there are, how far past them
    // its scan holds, and where its first dump line stands.
    void lay_out(std::uint64_t k, ChunkState &chunk) const;
    // Counts chunk k in and waits until the chunks before it are: its first
    // line's number and the first dump's address. False after stop().
    bool count(std::uint64_t k, ChunkState &chunk);
    // The scan of the log from a chunk's first line on (the first chunk's
    // decoded as a text, its byte-order mark dropped).
    struct Part;
    class OwnScan;
    // join()'s own scan from chunk k's start, past the written steps of its
    // scan, until a step meets one of a later chunk's; then k and i are that
    // chunk and step. How it ended when it ends first.
    std::optional<Joined> rescan(ChunkJoiner &joiner, std::uint64_t &k, std::size_t &i);

    const PositionedSource &source_;
    const ChunkPlan plan_;
    const LinePrefix *prefix_;
    const std::uint64_t chunks_;
    std::uint64_t rescans_in_row_ = 0; // seams met only by join()'s own scan

    // The chunks laid out, each its own lines and first dump line, until
    // every chunk before it is (chunk k at k % size).
    struct Count {
        bool counted = false;
        std::uint64_t owned = 0;
        std::optional<std::uint32_t> own_dump;
        std::uint64_t base = 0;
        std::optional<std::uint32_t> first_dump;
    };
    std::mutex mutex_;
    std::condition_variable counted_;
    std::vector<Count> counts_;
    std::uint64_t frontier_ = 0;      // the first chunk whose first line's number is unknown
    std::uint64_t frontier_base_ = 1; // that number
    std::optional<std::uint32_t> frontier_dump_; // the first dump line's address before it
    bool stopped_ = false;
};

} // namespace qax

#endif // QAXDBG_SCAN_CHUNK_SCAN_HPP
