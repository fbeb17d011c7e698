// The line model: every printed line of a record, as data.
//
// A record's output is a sequence of lines; line k is a format and its
// arguments, each argument with the slot it comes from (a member of the
// record, a byte of one, or a count fixed by the line itself). The lines are
// the lines view of the record's walk (walk.hpp): its rows' field lines
// (fields.hpp), the lines of its own layout parts, and the lines of a record
// it carries. The printer writes each line with one formatted write; a
// reader runs the same lines backwards, matching line k's text against its
// format and storing each argument into its slot.
//
//   LineCursor lines(type, record);
//   Line line;
//   while (lines.next(line)) {
//       write_line(stream, line);
//   }
//
// The cursor reads the record only as it makes each line, so a reader may
// fill the record as it goes: what selects a later line (an envelope's data
// type, a pointer's form) is stored before that line is asked for.
#ifndef QAXDBG_LINES_HPP
#define QAXDBG_LINES_HPP

#include "fields.hpp"
#include "walk.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace qax {

// Where an argument of a line comes from.
enum class ArgKind : std::uint8_t {
    member, // the member at offset, widened to 32 bits by its declared type (a pointer's bits)
    high,   // bits 8-15 of the 16-bit member at offset (a station word's high byte)
    low,    // bits 0-7 of it
    count,  // a number the line itself fixes: an element's index, a grid entry's number
};

struct LineArg {
    ArgKind kind;
    std::uint8_t width;   // member, high, low: the member's bytes
    bool is_signed;       // member: its declared type's signedness
    std::uint32_t offset; // member, high, low: from the start of the cursor's record
    std::uint64_t value;  // what the line's conversion gets (64 bits on a wide line)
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
    // What the format's "%s" gets after the numbers (a named row's name, a
    // pointer's null or opening text); null for a format without one.
    const char *text;
    bool wide;      // the numbers are 64-bit: %llX and %lld
    bool to_stdout; // written to standard output, the stream only tested
    // A pointer_text line of a non-null pointer: its format is its head, and
    // the pointer's text and the row's closing text follow. live: the text
    // is the live record's, which only its row's writer reads; else after
    // holds it, as a log showed it.
    bool live;
    std::string_view after;
};

// The argument of a line from element index of row's member (kind member,
// high or low) in record; its offset is the element's within record.
LineArg member_arg(ArgKind kind, const FieldRow &row, const void *record, std::uint32_t index = 0);

// A count argument.
inline LineArg count_arg(std::uint32_t value)
{
    return {ArgKind::count, 0, false, 0, value};
}

// The line of element index of row (a records row: its header) of record,
// which lies at base in the cursor's record: the one place a field line is
// made from its row.
inline void row_line(const FieldRow &row, std::uint32_t index, const unsigned char *record,
                     std::uint32_t base, Line &line)
{
    line.format = row.format;
    line.row = &row;
    line.index = index;
    line.utf8 = {};
    line.text = nullptr;
    line.wide = false;
    line.to_stdout = false;
    line.live = false;
    line.after = {};
    const auto width = static_cast<std::uint8_t>(row.width);
    const std::uint32_t offset = base + row.offset + index * row.width;
    if (row.kind == RowKind::records) {
        line.count = 1;
        line.args[0] = count_arg(index);
        return;
    }
    const bool pointer = row.kind == RowKind::pointer || row.kind == RowKind::pointer_text;
    const std::uint64_t bits = pointer ? pointer_bits(row, record) : 0;
    const std::int64_t value =
        pointer ? static_cast<std::int64_t>(bits) : member_value(row, record, index);
    const auto word = static_cast<std::uint32_t>(value);
    LineArg member{ArgKind::member, width, row.is_signed, offset, word};
    line.count = 2;
    switch (row.kind) {
    case RowKind::value:
    case RowKind::records:
        break;
    case RowKind::station:
        line.count = 4;
        line.args[2] = {ArgKind::high, width, false, offset, (word >> 8) & 0xFFu};
        line.args[3] = {ArgKind::low, width, false, offset, word & 0xFFu};
        break;
    case RowKind::array:
        line.count = 3;
        line.args[0] = count_arg(index);
        line.args[1] = member;
        line.args[2] = member;
        return;
    case RowKind::named:
        line.text = value_name(row, word);
        if (line.text == nullptr) {
            line.format = row.forms->unlisted;
        }
        break;
    case RowKind::pointer:
    case RowKind::pointer_text: {
        const PointerForm form = pointer_form(row, record);
        line.wide = shows_64_bits(form);
        if (line.wide) {
            line.format = row.forms->format64;
            member.value = bits;
        }
        if (row.kind == RowKind::pointer_text) {
            line.text = bits != 0 ? row.forms->text_open : row.forms->null_text;
            line.live = bits != 0 && form == PointerForm::live;
            if (bits != 0 && !line.live) {
                line.after = pointer_text(row, record);
            }
        }
        break;
    }
    }
    line.args[0] = member;
    line.args[1] = member;
}

// The lines of a record, one after another: the lines view of its walk.
// Allocates nothing.
class LineCursor : private RecordWalk {
  public:
    LineCursor(const RecordDescriptor &type, const void *record)
        : RecordWalk(type, record, View::lines)
    {
    }

    // The next line into line; false after the last.
    bool next(Line &line)
    {
        // The most common line, a row of one value's, made here without a call.
        if (values_ != values_end_ && single_value(*values_)) {
            row_line(*values_++, 0, record_, base_, line);
            return true;
        }
        return next_line(line);
    }

  private:
    bool next_line(Line &line);

    // The rows of one value of the last values step the walk gave, from the
    // next one on, of record_ at base_: the walk is told how far they went.
    const FieldRow *values_ = nullptr;
    const FieldRow *values_end_ = nullptr;
    const unsigned char *record_ = nullptr;
    std::uint32_t base_ = 0;
};

// For readers: stores value into the slot of arg (a member argument; the
// others name no bytes of their own) in record, in the member's width.
void store_arg(const LineArg &arg, void *record, std::uint64_t value);

// Every argument of line but the counts loaded again from record (as
// stored by store_arg), so that format_line shows what the printer would
// write for those bytes: the one place a line's arguments are read.
void load_args(Line &line, const void *record);

// Of a pointer_text line: whether the pointer's text and closing text follow
// its head.
inline bool has_pointer_text(const Line &line)
{
    return line.row != nullptr && line.row->kind == RowKind::pointer_text &&
           line.text == line.row->forms->text_open;
}

// Of a line that says its text also in UTF-8 (an envelope's caption,
// written "(" text ")\n"): what stands before the text, "(" included, and
// after it, from ")" to the line end.
struct CaptionParts {
    std::string_view before;
    std::string_view after;
};
// false for a line that says no text in UTF-8.
bool caption_parts(const Line &line, CaptionParts &parts);

// line as it is written, with its line end, into buffer, zero-terminated
// (a pointer's text as a log showed it, never read through the pointer).
// The characters written, or -1 when they do not fit.
int format_line(char *buffer, std::size_t size, const Line &line);

// Writes line with one formatted write: to stream, or to standard output
// for a line that goes there. A live pointer's text is its row's writer's.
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
