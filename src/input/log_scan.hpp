// Log scanner: finds the blocks the library's printers wrote in a text log
// and reads them back into the data they were printed from, streaming, in
// fixed memory.
//
// A log is read line by line (a line ends at "\n"; a "\r" before it is
// dropped, and so is a dump's page prompt at the start of a line, with the
// "\r" after it that lets the next line overwrite it). At each line the
// scanner looks for:
//  - a dump line (the layout of render_dump_line); the lines that follow on,
//    16 bytes each with the address 16 higher, join it, up to
//    kScanDumpPiece bytes a block;
//  - a calendar time at the start of the line in one of its three layouts
//    (the rest of the line is not part of it: a block may begin there, on
//    the time's line number, as a record printed right after the time);
//  - a record of every type of the catalog: the lines its printer writes,
//    each read back through its row's format and checked by printing the
//    value again, so that only a line the printer can write matches.
// Of the record types that match, a complete match beats a partial one, then
// the longer one wins, then the earlier type in the catalog; the others that
// match are kept beside it. A line that starts no block is passed over.
#ifndef QAXDBG_INPUT_LOG_SCAN_HPP
#define QAXDBG_INPUT_LOG_SCAN_HPP

#include "QaxDbg.h"
#include "input/reader.hpp"
#include "records/catalog.hpp"
#include "records/envelope.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qax {

// The most bytes one dump block holds; a longer dump is cut into blocks.
inline constexpr std::size_t kScanDumpPiece = 4096;
// The longest line that can belong to a block; longer lines are passed over.
inline constexpr std::size_t kScanMaxLine = 4096;

enum class BlockKind : std::uint8_t { record, dump, time, coauthinfo };

enum class TimeLayout : std::uint8_t { date_and_time, date, time_of_day };

// "date and time", "date" or "time".
const char *time_layout_name(TimeLayout layout);

// What one record type made of the lines from a block's first line.
struct TypeMatch {
    const RecordDescriptor *type = nullptr;
    // The record read back, type->size bytes; members not read are zero.
    std::span<const unsigned char> bytes;
    std::uint32_t lines = 0; // lines read, before the break of a partial match
    bool complete = false;
    // Rows of the type read in full, in the order of its layout. For an
    // envelope: its two head rows; the caption counts as read with the
    // reserved row.
    std::uint32_t rows = 0;
    // An envelope's carried record: the rows of it read in full.
    std::uint32_t carried_rows = 0;
};

struct LogBlock {
    std::uint64_t line = 0;  // the first line, from 1
    std::uint64_t lines = 0; // the lines it was read from
    std::uint64_t broke = 0; // of a partial block: the line where it was cut short

    // record: the chosen type, and the other types that match as well
    // (complete ones; for a partial block, those that broke at the same line).
    const TypeMatch *match = nullptr;
    std::span<const TypeMatch *const> also;
    // A complete block beside a partial match of another type that read more
    // of the lines (V_DEFRSC's one row inside a V_WRTSC cut after its second):
    // the longest such match, else null. The block wins, the cut is not lost.
    const TypeMatch *cut = nullptr;

    // dump: the bytes, and the address of the first (below).
    std::span<const unsigned char> bytes;

    // coauthinfo: the members, the pointers as the numbers shown (never to be
    // followed), and the principal name as written between its quotes (in
    // the printing program's narrow encoding); has_name is false for NULL.
    COAUTHINFO coauthinfo{};
    std::string_view principal_name;

    // time: the members its layout shows (the others are zero).
    SYSTEMTIME time{};

    std::uint32_t address = 0; // dump
    BlockKind kind = BlockKind::record;
    TimeLayout layout = TimeLayout::date_and_time; // time
    bool partial = false;                          // cut short: broke is the line where
    bool has_name = false;                         // coauthinfo
};

// True when line (without its line end) is caption's line as written, in
// code page 932, or converted to UTF-8: the same text around the parentheses.
bool is_caption(std::string_view line, const ReadCaption &caption);

class LogScanner {
  public:
    explicit LogScanner(ByteSource &text);
    ~LogScanner();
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
    bool failed() const;

    struct Line {
        std::string text;
        bool overlong = false;
    };
    class Window;

  private:
    bool scan_dump(LogBlock &block);
    bool scan_time(LogBlock &block);
    bool scan_coauthinfo(LogBlock &block);
    bool scan_records(LogBlock &block);
    // Reads every record type from window line start on, up to line end.
    void read_types(std::size_t start, std::size_t end);
    // Of the types read: the one that wins, and the longest one cut short
    // that read more lines than best (null when none did).
    const TypeMatch *best_match() const;
    const TypeMatch *longest_cut(const TypeMatch &best) const;

    std::unique_ptr<Window> window_;
    std::vector<TypeMatch> matches_;                 // one per record type, in catalog order
    std::vector<std::vector<unsigned char>> images_; // their records
    std::vector<unsigned char> started_;             // the first line was of the type's layout
    std::vector<const TypeMatch *> also_;
    unsigned char dump_[kScanDumpPiece];
    std::size_t consumed_ = 0;    // lines of the last block, dropped at the next call
    std::size_t time_length_ = 0; // of a time block last: its length, the rest scanned next
    PassedOver passed_over_ = nullptr;
    void *passed_over_context_ = nullptr;
};

} // namespace qax

#endif // QAXDBG_INPUT_LOG_SCAN_HPP
