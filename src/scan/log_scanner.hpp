// Log scanner: finds the blocks the library's printers wrote in a text log
// and reads them back into the data they were printed from, streaming, in
// fixed memory.
//
// Its parts: the line window (line_window.hpp) holds the lines from the
// scan position on; the format scanner (format_scan.hpp) runs a printer's
// format backwards; the block readers read one kind of block each, from
// the window's front line on: dump lines (dump_block.hpp), a calendar time
// at the start of a line (time_block.hpp), a COAUTHINFO (read by its
// labels, record_block.hpp) and the records of every type of the catalog
// (record_block.hpp), between which the choice between matches
// (match_choice.hpp) decides. A line that begins with a record's first
// label but reads as nothing is that record broken at once
// (first_label.hpp). A line that starts no block is passed over.
//
// A time has no line end: the rest of its line is read as what follows
// it (a dump's first line, a record's, another time), on the time's line
// number. Of a time's readings (its last member may run on into digits that
// follow) the first whose rest begins a block wins, else the first; a rest
// that begins no block is passed over, with its column.
//
// Threads that print at once interleave their records' lines: a record cut
// short by lines that are not its own is read on past them (each of its
// lines within kScanWaitLines of the one before), first fit, and the lines
// it takes are out of the window for the blocks after it. Such a record is
// complete only when no line it passed over could stand in its place (as
// the line before one of its own, in a record like it) and no complete
// record begins among the lines it passed over and holds one of its own;
// else it ends before the first line another block could have had, and is
// partial and ambiguous, and so is every block that holds such a line.
//
// Every block and every line passed over leaves the scanner through one
// sink, in the order of the input: blocks by their first line.
//
// Where the text comes as it is written and its writer goes quiet (see
// line_window.hpp), a block at its end is decided from the lines there are
// unless a further line could change it; one that could waits for more.
#ifndef QAXDBG_SCAN_LOG_SCANNER_HPP
#define QAXDBG_SCAN_LOG_SCANNER_HPP

#include "input/reader.hpp"
#include "scan/dump_block.hpp"
#include "scan/first_label.hpp"
#include "scan/line_window.hpp"
#include "scan/match_choice.hpp"
#include "scan/record_block.hpp"
#include "scan/time_block.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qax {

// The most lines between two lines of one record block (other output,
// other blocks' lines).
inline constexpr std::size_t kScanWaitLines = 1024;

// One block found in a log: where it stands, and what it is. A record
// block's type may be the catalog's or a COAUTHINFO (read by its labels).
struct LogBlock {
    std::uint64_t line = 0;  // the first line, from 1
    std::uint64_t lines = 0; // the lines it was read from in full
    // Of a block cut short: the line where it broke (the line after the
    // lines read); 0 for a whole block.
    std::uint64_t broke = 0;
    std::variant<RecordBlock, DumpBlock, TimeBlock> content;
    // The logger's prefix taken off its first line (empty: none).
    std::string_view prefix;
    // The numbers of its lines, ascending: line, then the others (not
    // adjacent where lines of other blocks or other output stand between).
    std::span<const std::uint64_t> numbers;
    // Its lines could be another block's too: it ends before the first such.
    bool ambiguous = false;

    // The lines between its first and last that are not its own.
    std::uint64_t skipped() const
    {
        return numbers.empty() ? 0 : numbers.back() - numbers.front() + 1 - numbers.size();
    }

    bool partial() const
    {
        return broke != 0;
    }
};

// Where a scan's blocks and the lines it passes over go, in input order.
class ScanSink {
  public:
    virtual ~ScanSink() = default;
    // A block; its spans and the texts of its lines stay valid during the
    // call. False stops the scan.
    virtual bool block(const LogBlock &block) = 0;
    // A line that begins no block, without its line end. False stops the scan.
    virtual bool passed_over(std::uint64_t line, std::string_view text) = 0;
    // The rest of a time's line that begins no block, from its column (from
    // 1, in the line's text); by default as a line passed over.
    virtual bool rest_passed_over(std::uint64_t line, std::size_t /*column*/, std::string_view text)
    {
        return passed_over(line, text);
    }

  protected:
    ScanSink() = default;
    ScanSink(const ScanSink &) = default;
    ScanSink &operator=(const ScanSink &) = default;
};

// The record type of blocks a scan reads of that name, without regard to
// case: one of the catalog's, or COAUTHINFO; null if none.
const RecordDescriptor *find_block_record_type(std::string_view name);

class LogScanner {
  public:
    // Scans text, a whole log from its first line; with prefix, each line
    // without the logger's prefix it has.
    explicit LogScanner(ByteSource &text, const LinePrefix *prefix = nullptr)
        : LogScanner(text, 1, prefix)
    {
    }
    LogScanner(const LogScanner &) = delete;
    LogScanner &operator=(const LogScanner &) = delete;

    // The most lines from its first on that finding one block reads: what
    // the scanner finds, and the lines it passes over, from a line on
    // depend on that line and the window_lines() - 1 after it alone.
    static std::size_t window_lines();

    // Hands every block and every line passed over to sink, to the end of
    // the text; false when the sink stopped the scan.
    bool scan(ScanSink &sink)
    {
        return run(sink, [](std::uint64_t, bool, const Carry &) { return true; });
    }

    // The text of a line of the block being handed to the sink (without its
    // line end, prompt, "\r" or logger's prefix; of a block that begins after a time, the
    // first line's text is what follows the time), for number from
    // block.line to block.line + block.lines - 1.
    std::string_view line_text(std::uint64_t number) const;

    // True when the text source failed (rather than ended).
    bool failed() const
    {
        return window_.failed();
    }

  private:
    friend class ChunkScan;
    friend class ChunkState;

    // Scans a part of a log whose first line is number first_line.
    LogScanner(ByteSource &text, std::uint64_t first_line, const LinePrefix *prefix);

    // What the scan carries from the blocks so far into a line: the address
    // the log's first dump began at, against which every later dump line is
    // placed, and whether a block there may go on with the dump before it
    // (the line is carried_line()), with where that dump stands. Two scans
    // of the same text that stand at the start of the same line with the
    // same carry into it find the same blocks from there on.
    struct Carry {
        std::uint32_t first_dump = 0; // when started
        std::uint32_t next = 0;       // the open dump goes on at this address
        bool started = false;         // a dump was taken
        bool continuing = false;      // a dump block ended on the line before
        bool open = false;            // and its last line was a whole one
        std::uint64_t marks = 0;      // the window's lines taken and marked

        bool operator==(const Carry &) const = default;
    };
    // The carry into line, line being that of the next block or of a line
    // passed over before it.
    Carry carry(std::uint64_t line) const
    {
        // Elsewhere a block begins a dump of its own: where the last one
        // stood is not carried.
        Carry carry;
        carry.started = dump_sequence_.started();
        carry.first_dump = carry.started ? dump_sequence_.first_address() : 0;
        carry.continuing = line == dump_end_;
        carry.open = carry.continuing && dump_sequence_.open();
        carry.next = carry.open ? dump_sequence_.next_address() : 0;
        carry.marks = window_.marks_digest();
        return carry;
    }

    // Scans as if the log's first dump had begun at address before the part
    // it scans (the scans of a log cut into parts then agree on where its
    // dump lines stand); before the scan.
    void assume_first_dump(std::uint32_t address)
    {
        dump_sequence_.assume_first(address);
    }

    // scan(), telling on_step(line, line_start, carry) of every step before
    // it is handed to the sink: its line, whether it begins at the line's
    // start (not on the rest of a time's line) and what the scan carried
    // into it; a false from on_step stops the scan there.
    template <typename OnStep> bool run(ScanSink &sink, OnStep on_step);

    // The next line passed over (passed) or block, and the carry into it;
    // false at the end of the text.
    struct Found {
        bool passed = false;
        std::size_t column = 0; // of the rest of a time's line passed over; 0: a whole line
        Carry carry;
    };
    bool next(LogBlock &block, Found &found);
    // Reads the block that begins at the window's front line, if one does.
    bool read_block(LogBlock &block);
    // Of a time's readings at the front line, the one to take.
    std::size_t choose_time(const TimeReadings &readings, std::size_t count);
    // True when the front line without its first length characters begins a
    // block (leaving the scan as it was).
    bool rest_begins_block(std::size_t length);
    // Of a block read at the end of a quiet text: whether a further line
    // could make it another block (an open dump, a record that more lines
    // could complete, or that a longer type, whole or headless, could take).
    bool could_grow(const LogBlock &block);

    // Reads type from the front line on past lines that are not its own
    // into spread_, its lines' places in own_; false when it does not end.
    bool read_spread(const RecordDescriptor &type);
    // True when line j (a place) lies in a complete record that begins at
    // a line before it that the spread record passed over.
    bool covered(std::size_t j);
    // Reads spread_ again from own_'s first n lines.
    void reread(std::size_t n);
    // True when lines (places) read as spread_'s type's lines k on, after
    // own_'s first k; ended: and its record ends with them. False too when
    // the reads of the block went past their bound.
    bool reads_as(std::size_t k, std::span<const std::size_t> lines, bool *ended = nullptr);
    // The first of own_ that another block could have had, if any: by the
    // marks, and (mark: of a spread record) by the lines it passed over,
    // which are then marked.
    std::size_t first_doubt(bool mark);
    // Of a record cut before own_[k] (k > 0): marks the lines it could have
    // had there instead.
    void mark_waiting(std::size_t k);
    // Ends a record block before its first line in doubt.
    void take_doubt(LogBlock &block, bool spread);
    LineWindow window_;
    MatchChoice choice_;
    FirstLabels labels_;
    LabelledRecord coauthinfo_;
    TimeReadings times_; // of the front line (a member: a local was cleared for every block)
    std::array<unsigned char, kScanDumpPiece> dump_{};
    DumpSequence dump_sequence_;  // the dump lines of the blocks so far
    std::uint64_t dump_end_ = 0;  // the line after the last dump block
    std::size_t consumed_ = 0;    // lines of the last step, dropped at the next
    std::size_t time_length_ = 0; // of a time block last: its length, the rest scanned next
    bool rest_ = false;           // the front line is the rest of a time's line
    std::size_t erased_ = 0;      // the characters the times on the front line took
    std::string whole_;           // the front line, while a time's rest is tried
    // The block's lines: their places in the window, and their numbers.
    std::vector<std::size_t> own_;
    std::vector<std::uint64_t> numbers_;
    std::vector<std::size_t> trial_;    // a view being read
    std::vector<std::uint32_t> covers_; // by place: a complete record's end + 1 there, 0 unread
    bool spread_taken_ = false;         // the block's lines are own_, not adjacent
    TypeMatch spread_;
    std::vector<unsigned char> spread_image_;
    // A type's lines but the first, ready to be read on their own, over a
    // record of its own (a type of fixed lines: line k reads the same
    // whatever the lines before it held).
    struct Starts {
        const RecordDescriptor *type = nullptr;
        bool fixed = false;
        std::vector<unsigned char> image;
        std::vector<LineStart> lines;
        LineShape first;
        TypeMatch match;

        // False when text cannot be line k (told by its shape alone).
        bool may_be(std::size_t k, std::string_view text) const
        {
            return !fixed || (k == 0 ? first.admits(text)
                                     : k > lines.size() || lines[k - 1].shape.admits(text));
        }
    };
    Starts &starts_of(const RecordDescriptor &type);
    std::vector<std::unique_ptr<Starts>> starts_;
    std::size_t budget_ = 0; // the lines the block's reads may still read
    FormatPlans plans_;
};

template <typename OnStep> bool LogScanner::run(ScanSink &sink, OnStep on_step)
{
    LogBlock block;
    Found found;
    bool after_time = false; // the last step was a time: a block may follow on its line
    std::uint64_t time_line = 0;
    while (next(block, found)) {
        if (found.passed) {
            const bool rest = found.column != 0;
            if (!on_step(block.line, !rest, found.carry) ||
                !(rest ? sink.rest_passed_over(block.line, found.column, line_text(block.line))
                       : sink.passed_over(block.line, line_text(block.line)))) {
                return false;
            }
            after_time = false;
            continue;
        }
        if (!on_step(block.line, !(after_time && block.line == time_line), found.carry)) {
            return false;
        }
        after_time = std::holds_alternative<TimeBlock>(block.content);
        time_line = block.line;
        if (!sink.block(block)) {
            return false;
        }
    }
    return true;
}

} // namespace qax

#endif // QAXDBG_SCAN_LOG_SCANNER_HPP
