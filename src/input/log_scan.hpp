// Log scanner: finds the blocks the library's printers wrote in a text log
// and reads them back into the data they were printed from, streaming, in
// fixed memory.
//
// Its parts: the line window (line_window.hpp) holds the lines from the
// scan position on; the format scanner (format_scan.hpp) runs a printer's
// format backwards; the block readers read one kind of block each, from
// the window's front line on: dump lines (dump_block.hpp), a calendar time
// at the start of a line (time_block.hpp; a block may begin after it on
// the same line, on the time's line number, as a record printed right
// after the time), a COAUTHINFO (coauthinfo_block.hpp) and the records of
// every type of the catalog (record_block.hpp), between which the choice
// between matches (match_choice.hpp) decides. A line that starts no block
// is passed over.
#ifndef QAXDBG_INPUT_LOG_SCAN_HPP
#define QAXDBG_INPUT_LOG_SCAN_HPP

#include "input/coauthinfo_block.hpp"
#include "input/dump_block.hpp"
#include "input/line_window.hpp"
#include "input/match_choice.hpp"
#include "input/reader.hpp"
#include "input/record_block.hpp"
#include "input/time_block.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace qax {

// One block found in a log: where it stands, and what it is.
struct LogBlock {
    std::uint64_t line = 0;  // the first line, from 1
    std::uint64_t lines = 0; // the lines it was read from in full
    // Of a block cut short: the line where it broke (the line after the
    // lines read); 0 for a whole block.
    std::uint64_t broke = 0;
    std::variant<RecordBlock, DumpBlock, TimeBlock, CoauthinfoBlock> content;

    bool partial() const
    {
        return broke != 0;
    }
};

class LogScanner {
  public:
    // Scans text, whose first line is number first_line: 1 for a whole log,
    // else the number in the log of the line a part of it starts with.
    explicit LogScanner(ByteSource &text, std::uint64_t first_line = 1);

    // The most lines from its first on that finding one block reads: what
    // the scanner returns, and the lines it passes over, from a line on
    // depend on that line and the window_lines() - 1 after it alone.
    static std::size_t window_lines();
    LogScanner(const LogScanner &) = delete;
    LogScanner &operator=(const LogScanner &) = delete;

    // Finds the next block; false at the end of the text. The block's spans
    // and the texts of its lines stay valid until the next call.
    bool next(LogBlock &block);

    // Called for each line passed over, with its number and text.
    using PassedOver = void (*)(void *context, std::uint64_t line, std::string_view text);
    void on_passed_over(PassedOver callback, void *context)
    {
        passed_over_ = callback;
        passed_over_context_ = context;
    }

    // The text of a line of the last block (without its line end, prompt or
    // "\r"; of a block that begins after a time, the first line's text is
    // what follows the time), for number from block.line to
    // block.line + block.lines - 1.
    std::string_view line_text(std::uint64_t number) const;

    // True when the text source failed (rather than ended).
    bool failed() const
    {
        return window_.failed();
    }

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
        return carry;
    }
    std::uint64_t carried_line() const
    {
        return dump_end_;
    }

    // Scans a part of a log as if its first dump had begun at address
    // before that part (the scans of a log cut into parts then agree on
    // where its dump lines stand); before the first call of next().
    void assume_first_dump(std::uint32_t address)
    {
        dump_sequence_.assume_first(address);
    }

  private:
    // Reads the block that begins at the window's front line, if one does.
    bool read_block(LogBlock &block);

    LineWindow window_;
    MatchChoice choice_;
    std::array<unsigned char, kScanDumpPiece> dump_{};
    DumpSequence dump_sequence_;  // the dump lines of the blocks so far
    std::uint64_t dump_end_ = 0;  // the line after the last dump block
    std::size_t consumed_ = 0;    // lines of the last block, dropped at the next call
    std::size_t time_length_ = 0; // of a time block last: its length, the rest scanned next
    PassedOver passed_over_ = nullptr;
    void *passed_over_context_ = nullptr;
};

} // namespace qax

#endif // QAXDBG_INPUT_LOG_SCAN_HPP
