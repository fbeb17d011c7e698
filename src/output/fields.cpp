// The line model's cursor and the one place where a line's format reaches
// the output primitives.
#include "fields.hpp"

#include "lines.hpp"
#include "output.h"

#include <algorithm>
#include <cstring>

namespace qax {
namespace {

// The line of element index of row whose member holds value, its member
// slots at offset.
void row_line(const FieldRow &row, std::uint32_t index, std::uint32_t value, std::uint32_t offset,
              Line &line)
{
    // The offset given here already counts from the cursor's outermost record, because a reader
    // stores through it without knowing about nesting. Both conversions of a value share one slot.
    line.format = row.format;
    line.row = &row;
    line.index = index;
    line.utf8 = {};
    line.to_stdout = false;
    const auto width = static_cast<std::uint8_t>(row.width);
    const LineArg member{ArgKind::member, width, row.is_signed, offset, value};
    switch (row.kind) {
    case RowKind::value:
        line.count = 2;
        line.args[0] = member;
        line.args[1] = member;
        break;
    case RowKind::station:
        line.count = 4;
        line.args[0] = member;
        line.args[1] = member;
        // A station word of 0x1234 gives 18 for the high byte and 52 for the low one, both with
        // the whole word's offset.
        line.args[2] = {ArgKind::high, width, false, offset, (value >> 8) & 0xFFu};
        line.args[3] = {ArgKind::low, width, false, offset, value & 0xFFu};
        break;
    case RowKind::array:
        line.count = 3;
        line.args[0] = count_arg(index);
        line.args[1] = member;
        line.args[2] = member;
        break;
    case RowKind::records:
        line.count = 1;
        line.args[0] = count_arg(index);
        break;
    }
}

} // namespace

// Builds one argument for a line of a record's own layout. The offset is relative to the record
// passed in, and next_line adds the base of a nested record later. Element 3 of a two-byte array
// at offset 8 gets offset 14.
LineArg member_arg(ArgKind kind, const FieldRow &row, const void *record, std::uint32_t index)
{
    const std::uint32_t value = widened(row, record, index);
    const std::uint32_t offset = row.offset + index * row.width;
    const auto width = static_cast<std::uint8_t>(row.width);
    switch (kind) {
    case ArgKind::high:
        return {kind, width, false, offset, (value >> 8) & 0xFFu};
    case ArgKind::low:
        return {kind, width, false, offset, value & 0xFFu};
    default:
        return {ArgKind::member, width, row.is_signed, offset, value};
    }
}

void store_arg(const LineArg &arg, void *record, std::uint32_t value)
{
    // The high and low bytes are parts of a word, so storing them through its offset would
    // overwrite the whole member.
    if (arg.kind != ArgKind::member) {
        return;
    }
    // The value in the member's own width, as the record holds it.
    auto *at = static_cast<unsigned char *>(record) + arg.offset;
    // Copying bytes avoids any demand on the alignment of the slot. The casts below undo the
    // widening: 0xFFFFFFFF for a signed 16-bit member is stored as 0xFFFF.
    const auto store = [at](auto member) { std::memcpy(at, &member, sizeof member); };
    switch (arg.width) {
    case 1:
        store(static_cast<std::uint8_t>(value));
        break;
    case 2:
        store(static_cast<std::uint16_t>(value));
        break;
    default:
        store(value);
        break;
    }
}

// Offsets in line count from the cursor's outermost record, so that is the record to pass, even
// for a line of a nested one.
void read_args(Line &line, const void *record)
{
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (std::uint32_t a = 0; a < line.count; ++a) {
        LineArg &arg = line.args[a];
        if (arg.kind == ArgKind::count) {
            continue;
        }
        // The member as a row of its width and signedness reads it.
        const FieldRow member{nullptr, nullptr,       arg.offset,     arg.width,
                              1,       arg.is_signed, RowKind::value, nullptr};
        // Going through widened repeats the printer's sign or zero extension, so a signed 16-bit
        // 0xFFFF comes back as 0xFFFFFFFF and prints as -1 with %d.
        const std::uint32_t value = widened(member, bytes);
        switch (arg.kind) {
        case ArgKind::high:
            arg.value = (value >> 8) & 0xFFu;
            break;
        case ArgKind::low:
            arg.value = value & 0xFFu;
            break;
        default:
            arg.value = value;
            break;
        }
    }
}

// Only pointers are kept, so the descriptor and the record must outlive the cursor.
LineCursor::LineCursor(const RecordDescriptor &type, const void *record)
{
    push(type, static_cast<const unsigned char *>(record), 0);
}

// Puts a record on top of the stack, where its lines come out before the rest of its parent's. A
// fresh frame has row equal to rows_end and no own part, which tells next_line to enter the next
// part. At kMaxDepth nothing is pushed.
bool LineCursor::push(const RecordDescriptor &type, const unsigned char *record, std::uint32_t base)
{
    if (depth_ == kMaxDepth) {
        return false;
    }
    Frame &frame = stack_[depth_++];
    frame = {&type, record, base, 0, nullptr, nullptr, nullptr, 0};
    if (type.layout.empty()) {
        // Its one part, all its rows, entered at once.
        frame.part = 1;
        frame.row = type.rows.data();
        frame.rows_end = type.rows.data() + type.rows.size();
    }
    return true;
}

// Works as a state machine on the top frame: pending rows come first, then the lines of an own
// part, then entry into the next part, and a frame with nothing left is popped. Each pass either
// returns a line or moves the state on and loops. Value rows are handled here as well as in next,
// since one may come up after this call has finished an array, popped a record or entered a rows
// part.
bool LineCursor::next_line(Line &line)
{
    while (depth_ > 0) {
        Frame &frame = stack_[depth_ - 1];
        if (frame.row != frame.rows_end) {
            const FieldRow &row = *frame.row;
            if (row.kind == RowKind::value || row.kind == RowKind::station) {
                row_line(row, 0, widened(row, frame.record), frame.base + row.offset, line);
                ++frame.row;
                return true;
            }
            // The element counter is shared by all rows and own parts of the frame, so it goes
            // back to 0 whenever one of them ends. A row of no elements ends here at once.
            if (frame.element == row.count) {
                ++frame.row;
                frame.element = 0;
                continue;
            }
            // The counter moves before the push, so the parent resumes at the following element
            // once the nested record is done. With offset 4 and width 12, elements 0 and 1 start
            // at 4 and 16.
            const std::uint32_t index = frame.element++;
            const std::uint32_t at = row.offset + index * row.width;
            if (row.kind == RowKind::array) {
                row_line(row, index, widened(row, frame.record, index), frame.base + at, line);
            } else {
                row_line(row, index, 0, frame.base + at, line);
                // Past the header line, the element's own lines.
                push(*row.element, frame.record + at, frame.base + at);
            }
            return true;
        }
        if (frame.own != nullptr) {
            const LayoutPart &part = *frame.own;
            if (frame.element == part.lines) {
                frame.own = nullptr;
                frame.element = 0;
                continue;
            }
            // These are defaults that the part's function may replace, except row and index, which
            // it normally leaves; to_stdout is set after the call, so the part decides it.
            line.row = nullptr;
            line.index = frame.element;
            line.utf8 = {};
            line.count = 0;
            part.line(frame.record, frame.element++, line);
            line.to_stdout = part.to_stdout;
            // The part's function knows only its own record. In a record at base 16, its offset 4
            // becomes 20; counts have no slot to move.
            for (std::uint32_t a = 0; a < line.count; ++a) {
                if (line.args[a].kind != ArgKind::count) {
                    line.args[a].offset += frame.base;
                }
            }
            return true;
        }
        // The next part (a record without a layout of its own has one, all
        // its rows, entered by push).
        const RecordDescriptor &type = *frame.type;
        // With an empty layout the limit is 1, the value push gave part, so such a frame is popped
        // once its rows are out and type.layout is never indexed.
        if (frame.part == std::max<std::size_t>(type.layout.size(), 1)) {
            --depth_;
            continue;
        }
        const LayoutPart &part = type.layout[frame.part++];
        switch (part.kind) {
        case PartKind::rows:
            frame.row = type.rows.data() + part.first;
            frame.rows_end = type.rows.data() + part.last;
            break;
        case PartKind::own:
            frame.own = &part;
            break;
        case PartKind::carried: {
            // The choice is made only now, after the lines of the earlier parts, so a reader has
            // had the chance to store the head that it depends on.
            const Carried carried = part.carried(frame.record);
            if (carried.type != nullptr) {
                const unsigned char *record = frame.record;
                const std::uint32_t base = frame.base;
                push(*carried.type, record + carried.offset, base + carried.offset);
            }
            break;
        }
        }
    }
    return false;
}

// The formats come from constexpr tables whose conversions were proved at
// compile time to match the arguments each kind of line passes (fields.hpp:
// check_format, line_format, text_line), so the nonliteral-format warnings
// are turned off here, and only here. A text line has no conversion and so
// no argument.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
namespace {

// print(format, arguments...) with line's format and arguments: the one
// place they are spelled out.
template <typename Print> int with_arguments(const Line &line, Print print)
{
    // A variadic call needs its argument list fixed at compile time, hence one case per supported
    // count. Counts from 5 to 11 have no case: they print nothing and give -1.
    const LineArg *a = line.args;
    switch (line.count) {
    case 0:
        return print(line.format);
    case 1:
        return print(line.format, a[0].value);
    case 2:
        return print(line.format, a[0].value, a[1].value);
    case 3:
        return print(line.format, a[0].value, a[1].value, a[2].value);
    case 4:
        return print(line.format, a[0].value, a[1].value, a[2].value, a[3].value);
    case kMaxLineArgs:
        return print(line.format, a[0].value, a[1].value, a[2].value, a[3].value, a[4].value,
                     a[5].value, a[6].value, a[7].value, a[8].value, a[9].value, a[10].value,
                     a[11].value);
    default:
        return -1;
    }
}

} // namespace

int format_line(char *buffer, std::size_t size, const Line &line)
{
    return with_arguments(line, [buffer, size](const char *format, auto... args) {
        return qax_snprintf(buffer, size, format, args...);
    });
}

void write_line(std::FILE *stream, const Line &line)
{
    // The stream is not used for such a line, and the result of the write is dropped in both
    // branches.
    if (line.to_stdout) {
        with_arguments(
            line, [](const char *format, auto... args) { return qax_printf(format, args...); });
    } else {
        with_arguments(line, [stream](const char *format, auto... args) {
            return qax_fprintf(stream, format, args...);
        });
    }
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Looks at the parts of type itself; records that it embeds or carries are not followed.
bool writes_to_stdout(const RecordDescriptor &type)
{
    for (const LayoutPart &part : type.layout) {
        if (part.to_stdout) {
            return true;
        }
    }
    return false;
}

// The first carried part answers. True means that type has such a part, not that a record was
// found: carried.type may still be null. On false, carried is left as it was.
bool carried_by(const RecordDescriptor &type, const void *record, Carried &carried)
{
    for (const LayoutPart &part : type.layout) {
        if (part.kind == PartKind::carried) {
            carried = part.carried(record);
            return true;
        }
    }
    return false;
}

void print_record(std::FILE *stream, const void *record, const RecordDescriptor &type)
{
    // The stream is required even if every line goes to standard output.
    if (stream == nullptr || record == nullptr) {
        return;
    }
    LineCursor lines(type, record);
    Line line;
    while (lines.next(line)) {
        write_line(stream, line);
    }
}

} // namespace qax
