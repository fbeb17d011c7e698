// The line model: every printed line of a record, as data.
//
// A record's output is a sequence of lines; line k is a format and its
// arguments, each argument with the slot it comes from (a member of the
// record, a byte of one, or a count fixed by the line itself). The lines of
// a table record are its rows' field lines (fields.hpp); a record with a
// layout of its own (the descriptor's layout parts) adds lines of its own
// and the lines of a record it carries. The printer writes each line with one
// formatted write; a reader runs the same lines backwards, matching line k's
// text against its format and storing each argument into its slot.
//
//   LineCursor lines(type, record);
//   Line line;
//   while (lines.next(line)) {
//       write_line(stream, line);
//   }
//
// The cursor reads the record only as it makes each line, so a reader may
// fill the record as it goes: what selects a later line (an envelope's data
// type) is stored before that line is asked for.
#ifndef QAXDBG_LINES_HPP
#define QAXDBG_LINES_HPP

#include "fields.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace qax {

// Where an argument of a line comes from.
enum class ArgKind : std::uint8_t {
    member, // the member at offset, widened to 32 bits by its declared type
    high,   // bits 8-15 of the 16-bit member at offset (a station word's high byte)
    low,    // bits 0-7 of it
    count,  // a number the line itself fixes: an element's index, a grid entry's number
};

struct LineArg {
    ArgKind kind;
    std::uint8_t width;   // member, high, low: the member's bytes
    bool is_signed;       // member: its declared type's signedness
    std::uint32_t offset; // member, high, low: from the start of the cursor's record
    std::uint32_t value;  // what the line's conversion gets
};

// The most arguments a line takes (a TDR grid line: four entries, three each).
inline constexpr std::size_t kMaxLineArgs = 12;

struct Line {
    const char *format;  // the whole line, line end included; its conversions take args
    std::uint32_t count; // arguments
    LineArg args[kMaxLineArgs];
    // The row it shows and the element, for a field line; null for a line of
    // a record's own layout.
    const FieldRow *row;
    std::uint32_t index;
    // Where a line says its text also in UTF-8 (an envelope's caption), the
    // text between the line's parentheses; else empty.
    std::string_view utf8;
    bool to_stdout; // written to standard output, the stream only tested
};

// The lines of a record, one after another. Holds no more than a few levels
// of records within records (kMaxDepth); allocates nothing.
class LineCursor {
  public:
    LineCursor(const RecordDescriptor &type, const void *record);

    // The next line into line; false after the last.
    bool next(Line &line)
    {
        // The most common line, a value row's, made here without a call.
        if (depth_ > 0) {
            Frame &frame = stack_[depth_ - 1];
            if (frame.row != frame.rows_end && frame.row->kind == RowKind::value) {
                const FieldRow &row = *frame.row++;
                const LineArg member{ArgKind::member, static_cast<std::uint8_t>(row.width),
                                     row.is_signed, frame.base + row.offset,
                                     widened(row, frame.record)};
                line.format = row.format;
                line.count = 2;
                line.args[0] = member;
                line.args[1] = member;
                line.row = &row;
                line.index = 0;
                line.utf8 = {};
                line.to_stdout = false;
                return true;
            }
        }
        return next_line(line);
    }

    // Records within records (embedded timers, an envelope's record) nest
    // no deeper than this, the outermost record included.
    static constexpr std::size_t kMaxDepth = 4;

  private:
    struct Frame {
        const RecordDescriptor *type;
        const unsigned char *record;
        std::uint32_t base;  // offset of record in the cursor's record
        std::uint32_t part;  // the next layout part to enter
        const FieldRow *row; // in a rows part: the row, and the part's end
        const FieldRow *rows_end;
        const LayoutPart *own; // in an own part: the part
        std::uint32_t element; // the element of the row, or the own part's line
    };
    bool next_line(Line &line);
    bool push(const RecordDescriptor &type, const unsigned char *record, std::uint32_t base);

    Frame stack_[kMaxDepth];
    std::size_t depth_ = 0;
};

// The argument of a line from element index of row's member (kind member,
// high or low) in record; its offset is the element's within record.
LineArg member_arg(ArgKind kind, const FieldRow &row, const void *record, std::uint32_t index = 0);

// A count argument.
inline LineArg count_arg(std::uint32_t value)
{
    return {ArgKind::count, 0, false, 0, value};
}

// For readers: stores value into the slot of arg (a member argument; the
// others name no bytes of their own) in record.
void store_arg(const LineArg &arg, void *record, std::uint32_t value);

// For readers: every argument of line but the counts read again from
// record (as stored by store_arg), so that format_line shows what the
// printer would write for those bytes.
void read_args(Line &line, const void *record);

// line as it is written, with its line end, into buffer, zero-terminated.
// The characters written, or -1 when they do not fit.
int format_line(char *buffer, std::size_t size, const Line &line);

// Writes line with one formatted write: to stream, or to standard output
// for a line that goes there.
void write_line(std::FILE *stream, const Line &line);

// Whether any line of type goes to standard output.
bool writes_to_stdout(const RecordDescriptor &type);

// The record that record (of type) carries, if type carries one: its
// layout's carried part, asked.
bool carried_by(const RecordDescriptor &type, const void *record, Carried &carried);

// Writes every line of record of type; nothing when stream or record is
// null (and then nothing of the record is read).
void print_record(std::FILE *stream, const void *record, const RecordDescriptor &type);

} // namespace qax

#endif // QAXDBG_LINES_HPP
