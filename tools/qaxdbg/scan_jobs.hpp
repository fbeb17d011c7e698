// qaxdbg scan's steps and its threads. A scan is a sequence of steps, each
// a block found or a line passed over, and each writes bytes to standard
// output and messages, in order. One thread writes them as they come; with
// several, the log is cut at line ends into chunks, each thread scans one
// chunk and a bounded stretch past its end into memory, and this thread
// writes the chunks in order, joining two at the first line where both
// threads' scans began a step at its start carrying the same from before it
// (LogScanner::Carry): from there on a scan depends on the text alone (the
// scanner's window), so both go on the same, whatever rule chose their
// steps before it. A chunk's scan assumes the first dump line of the chunks
// before it began the log's first dump, so that it places dump lines as
// the scan of the whole log does. Where no such line comes within the
// stretch, this thread scans on from the chunk's start itself until it
// meets one of a later chunk's.
//
// Memory: at most 2 x jobs chunks are held, each the output of its steps
// (about that of chunk_bytes of log, and of kSeamLines lines past it) and
// about 48 bytes a step (a step a line at most).
#ifndef QAXDBG_TOOL_SCAN_JOBS_HPP
#define QAXDBG_TOOL_SCAN_JOBS_HPP

#include "common.hpp"
#include "input/log_scan.hpp"
#include "progress.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qaxdbg {

// One step of a scan.
struct ScanStep {
    std::uint64_t line = 0;
    std::size_t end = 0;          // its pieces end here
    qax::LogScanner::Carry carry; // what the scan carried into its line
    bool line_start = true;       // false: a block on the rest of a time's line
    bool block = false; // a block written (of the type asked for): the output is checked after it
    bool bad = false;   // a block cut short: exit status 1
};

// Steps with what they write, in order.
class ScanSteps {
  public:
    // Bytes for standard output, and a message's text (after "qaxdbg: ").
    void out(std::string_view bytes);
    void note(std::string_view text);
    // The pieces since the last step are step's.
    void end_step(ScanStep step);
    void clear();

    std::size_t size() const
    {
        return steps_.size();
    }
    // The bytes and message text the steps hold.
    std::size_t bytes() const
    {
        return text_.size();
    }
    const ScanStep &operator[](std::size_t i) const
    {
        return steps_[i];
    }
    // The first step at line or after it (size() if none).
    std::size_t find(std::uint64_t line) const;
    // Writes the pieces of steps first to last - 1, the bytes between two
    // messages in one write.
    void write(std::size_t first, std::size_t last) const;

  private:
    struct Piece {
        std::size_t end; // in text_
        bool message;
    };
    std::string text_;
    std::vector<Piece> pieces_;
    std::vector<ScanStep> steps_;
};

// What a scan writes for its blocks and the lines it passes over (each
// thread has its own).
class ScanRenderer {
  public:
    virtual ~ScanRenderer() = default;
    // Adds the block's pieces to steps; the step's block and bad.
    virtual ScanStep block(const qax::LogBlock &block, ScanSteps &steps) = 0;
    virtual void passed_over(std::uint64_t line, std::string_view text, ScanSteps &steps) = 0;

  protected:
    ScanRenderer() = default;
    ScanRenderer(const ScanRenderer &) = default;
    ScanRenderer &operator=(const ScanRenderer &) = default;
};

using ScanRendererFactory = std::function<std::unique_ptr<ScanRenderer>()>;

// Whether the steps note what the scan carried into their lines, which only
// joining chunks at their seams looks at.
enum class Carries : bool { noted, left_out };

// Runs scanner to its end, each step rendered into steps and handed to
// on_step; a false from on_step stops the scan (after the current block).
// False when stopped.
bool scan_steps(qax::LogScanner &scanner, ScanRenderer &renderer, ScanSteps &steps, Carries carries,
                const std::function<bool(ScanSteps &)> &on_step);

// What the steps written tell the exit status.
struct ScanTally {
    bool bad = false;   // a block cut short
    bool found = false; // a block at all

    void count(const ScanStep &step)
    {
        bad = bad || step.bad;
        found = found || step.block;
    }
    // The exit status at the end of the log (a message when no block was found).
    int status(const Input &input) const;
};

// Writes steps first to last - 1 and counts them in tally; false when the
// output failed and they held a block.
bool write_steps(const ScanSteps &steps, std::size_t first, std::size_t last, ScanTally &tally);
// The same of all the steps, which it then empties.
bool write_steps(ScanSteps &steps, ScanTally &tally);

// Log bytes per chunk by default, and the most the hidden option takes;
// the lines a thread scans past its chunk to meet the next one's scan.
// A log of less than kChunksPerJob chunks a thread is cut into that many
// (of at least kMinScanChunkBytes): the threads take the last chunks one at
// a time, so fewer, longer ones leave more threads idle at the end.
inline constexpr std::uint64_t kScanChunkBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMinScanChunkBytes = std::uint64_t{1} << 18;
inline constexpr std::uint64_t kChunksPerJob = 8;
inline constexpr std::uint64_t kMaxScanChunkBytes = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kSeamLines = 1024;
// How many later chunks a re-scan on the main thread may pass without
// meeting one, and how many seams in a row may need one, before it stops
// the threads and scans the rest alone.
inline constexpr std::uint64_t kRescanChunks = 2;

// Whether the log in input can be scanned on threads: a regular file (from
// where it stands), not UTF-16 text.
bool scans_on_threads(const Input &input);

// Scans the log of input on jobs threads, chunk_bytes a chunk (0: the
// default, kScanChunkBytes or less for a short log), writing what one
// thread writes, the chunks written shown by progress; the exit status.
int scan_on_threads(const Input &input, unsigned jobs, std::uint64_t chunk_bytes,
                    const ScanRendererFactory &renderers, Progress &progress);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_SCAN_JOBS_HPP
