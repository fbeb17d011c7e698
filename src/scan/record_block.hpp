// The record block reader of the log scanner: reads the lines of one record
// type (its descriptor's line model: line k's format and the slots of its
// arguments), from a line of the window on, back into a record. Line k of
// the text is taken apart along line k's format (or, of a record read by its
// labels, line k's value taken from its hex digits), its numbers stored in
// their slots, and accepted only when printing line k again gives the very
// same text, so that only a line the printer can write matches.
#ifndef QAXDBG_SCAN_RECORD_BLOCK_HPP
#define QAXDBG_SCAN_RECORD_BLOCK_HPP

#include "output/fields.hpp"
#include "output/lines.hpp"
#include "scan/format_scan.hpp"
#include "scan/line_shape.hpp"
#include "scan/line_window.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qax {

// What one record type made of the lines from a block's first line.
struct TypeMatch {
    const RecordDescriptor *type = nullptr;
    // The record read back, type->size bytes; members not read are zero.
    std::span<const unsigned char> bytes;
    std::uint32_t lines = 0; // lines read, before the break of a partial match
    bool ended = false;      // read on to the record's last line
    bool complete = false;   // ended, and began at the record's first line
    // The first line is of the type's layout (even if its values are bad).
    bool started = false;
    // The record's line the match began at: 0, or k > 0 of a headless match
    // (the lines before are missing or damaged).
    std::uint32_t first_line = 0;
    // Rows of the type read in full: from row_from up to rows, in the order
    // of its lines (a line of the record's own layout between two rows
    // counts with the later one).
    std::uint32_t row_from = 0;
    std::uint32_t rows = 0;
    // The record it carries, if its type carries one: the rows read in full.
    std::uint32_t carried_rows = 0;
    // Of a match that broke inside row rows, an array's or a records row's
    // (begun in the match): its elements read in full, and whether the one
    // after them was begun (a records row's header read), with its first
    // element_rows rows read in full.
    std::uint32_t elements = 0;
    bool element_open = false;
    std::uint32_t element_rows = 0;
    // A line of the record's own layout that says its text in UTF-8 (an
    // envelope's caption) was read.
    bool caption = false;
};

// No end line: as far as the text goes.
inline constexpr std::size_t kToTheEnd = SIZE_MAX;

// The first lines of records read at one line of text: types whose first
// line is the same (its format and arguments alike) parse and print that
// text once. Good for one line of text; clear() before another.
class FirstLineFits {
  public:
    void clear()
    {
        count_ = 0;
    }

  private:
    friend struct FirstLineRead;
    struct Entry {
        Line line;
        Fit fit;
        std::uint32_t stored[kMaxLineArgs]; // each member argument's bytes
    };
    static constexpr std::size_t kEntries = 8;
    Entry entries_[kEntries] = {};
    std::size_t count_ = 0;
};

// Reads match.type from window line start on, before line end, into record
// (match.type->size bytes, zeroed first), and sets match. With plans, lines
// are scanned by their formats' plans; with fits, the first line's fit is
// taken from there when it was found already.
void read_record(LineWindow &window, std::size_t start, std::size_t end, TypeMatch &match,
                 unsigned char *record, FormatPlans *plans = nullptr,
                 FirstLineFits *fits = nullptr);

// The rows of a record whose lines have been seen, as a reader goes.
struct RowsSeen {
    static constexpr std::size_t kNone = SIZE_MAX;
    std::size_t top = kNone; // the last row of the type a line was read of
    std::size_t carried = 0; // the same of the record it carries
    bool in_carried = false; // the last such line was of the carried record
    // Of row top: the element that line was of; of a records row, the last
    // row of that element a line was read of.
    std::uint32_t element = 0;
    std::size_t inner = kNone;
};

// Line k > 0 of a type, ready to be read: the cursor at it (over a record of
// zero bytes given to line_starts) and the rows of the lines before it.
struct LineStart {
    LineCursor cursor;
    RowsSeen seen;
    std::uint32_t line = 0;
    std::uint32_t row_from = 0; // the first row with no line before line k
    LineShape shape;
};

// The starts of every line of type but the first, their cursors over record
// (type.size zero bytes, where read_record_from will read).
std::vector<LineStart> line_starts(const RecordDescriptor &type, unsigned char *record);

// Reads match.type from window line at on, before line end, from start's
// line of it, into the record start's cursor reads (zeroed first), and sets
// match; with plans, as read_record.
void read_record_from(LineWindow &window, std::size_t at, std::size_t end, const LineStart &start,
                      TypeMatch &match, unsigned char *record, FormatPlans *plans = nullptr);

// A record type read by its labels (ReadBy::label), from whichever of its
// lines the window's front line is: its first, or a later one where the
// lines before it are missing or damaged.
class LabelledRecord {
  public:
    explicit LabelledRecord(const RecordDescriptor &type);
    LabelledRecord(const LabelledRecord &) = delete;
    LabelledRecord &operator=(const LabelledRecord &) = delete;

    // The record read from the window's front line on, valid until the next
    // call; null when that line begins with none of its labels or, past its
    // first line, is not that line whole.
    const TypeMatch *read(LineWindow &window);

  private:
    TypeMatch match_;
    std::vector<unsigned char> image_;
    std::vector<LineStart> starts_;        // its lines but the first
    std::vector<std::string_view> labels_; // of its lines, in order
};

} // namespace qax

#endif // QAXDBG_SCAN_RECORD_BLOCK_HPP
