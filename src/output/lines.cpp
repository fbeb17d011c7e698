// The line model's cursor and the one place where a line's format reaches
// the output primitives.
#include "lines.hpp"

#include "output.h"

#include <climits>
#include <cstring>

namespace qax {

// Turns the steps of a record's walk into lines and writes each line to a buffer or a stream.
// LineCursor::next_line asks the walk for a step and fills the caller's Line from a row or from a
// layout part; print_record passes that Line straight to write_line. format_line and write_line
// both go through with_arguments, so a line formatted into memory and one sent to a stream get the
// same arguments. For reading back, store_arg and load_args use each argument's offset, which
// next_line keeps relative to the outermost record.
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

// High and low arguments are passed over: a station row's line also carries the whole member as
// its first two arguments, and storing that covers both bytes.
void store_arg(const LineArg &arg, void *record, std::uint64_t value)
{
    if (arg.kind != ArgKind::member) {
        return;
    }
    // The value in the member's own width, as the record holds it.
    auto *at = static_cast<unsigned char *>(record) + arg.offset;
    // The type of the cast value decides how many bytes are copied; memcpy puts no alignment
    // demand on the member's offset.
    const auto store = [at](auto member) { std::memcpy(at, &member, sizeof member); };
    switch (arg.width) {
    case 1:
        store(static_cast<std::uint8_t>(value));
        break;
    case 2:
        store(static_cast<std::uint16_t>(value));
        break;
    case 4:
        store(static_cast<std::uint32_t>(value));
        break;
    // Eight bytes, as for a pointer; a width not listed above ends here too.
    default:
        store(value);
        break;
    }
}

void load_args(Line &line, const void *record)
{
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (std::uint32_t a = 0; a < line.count; ++a) {
        LineArg &arg = line.args[a];
        // A count has offset 0 and width 0, so loading it would replace the element's index with
        // bytes from the record's start.
        if (arg.kind == ArgKind::count) {
            continue;
        }
        // Eight bytes are taken as raw bits, narrower members are extended by their signedness: a
        // signed two-byte 0xFFFE becomes -2, whose low 32 bits, 0xFFFFFFFE, %d shows as -2 again.
        const std::uint64_t value =
            arg.width == 8 ? load_bits(bytes + arg.offset)
                           : static_cast<std::uint64_t>(
                                 load_member(bytes + arg.offset, arg.width, arg.is_signed));
        const auto word = static_cast<std::uint32_t>(value);
        switch (arg.kind) {
        case ArgKind::high:
            // For a member of 0x1234 this gives 0x12, and the low case below 0x34.
            arg.value = (word >> 8) & 0xFFu;
            break;
        case ArgKind::low:
            arg.value = word & 0xFFu;
            break;
        default:
            // A line that is not wide keeps only the low 32 bits, the same cut row_line makes.
            arg.value = line.wide ? value : word;
            break;
        }
    }
}

bool LineCursor::next_line(Line &line)
{
    // The walk does not move past a values step by itself: without being told where the taken rows
    // end, it would give the same rows again. This must come before the next step, while the frame
    // that gave the rows is still on top of the stack.
    if (values_ != nullptr) {
        taken_to(values_);
        values_ = values_end_ = nullptr;
    }
    Step step;
    while (RecordWalk::next(step)) {
        switch (step.kind) {
        case StepKind::values:
            values_ = step.row;
            values_end_ = step.end;
            record_ = step.record;
            base_ = step.base;
            // The first row of a values step holds one value by the walk's promise, so it needs no
            // test. The following ones are made in next(). With two value rows and then an array,
            // the first is made here, the second in next(), and the array's row sends control back
            // here, where taken_to hands it to the walk.
            row_line(*values_++, 0, record_, base_, line);
            return true;
        case StepKind::row:
            row_line(*step.row, step.index, step.record, step.base, line);
            return true;
        case StepKind::own: {
            const LayoutPart &part = *step.part;
            // The caller reuses one Line, so whatever the part's function leaves alone would
            // otherwise still hold the previous line's values.
            line.row = nullptr;
            line.index = step.index;
            line.utf8 = {};
            line.text = nullptr;
            line.wide = false;
            line.live = false;
            line.after = {};
            line.count = 0;
            part.line(step.record, step.index, line);
            // Set after the call, so the part's own flag decides, whatever its function wrote.
            line.to_stdout = part.to_stdout;
            // The part counts offsets from its own record. For a record at base 24, a member at
            // offset 8 becomes 32 in the cursor's record.
            for (std::uint32_t a = 0; a < line.count; ++a) {
                if (line.args[a].kind != ArgKind::count) {
                    line.args[a].offset += step.base;
                }
            }
            return true;
        }
        // The ends of elements and the start and end of a carried record print nothing, so the
        // loop goes on to the next step.
        default:
            break;
        }
    }
    return false;
}

// The first "(" and the last ")" are taken, so parentheses inside the text stay part of it:
// "(a(b))\n" gives "(" and ")\n". Both views point into the line's format and own nothing.
bool caption_parts(const Line &line, CaptionParts &parts)
{
    const std::string_view written = line.format;
    const std::size_t open = written.find('(');
    const std::size_t close = written.rfind(')');
    if (line.utf8.empty() || open == std::string_view::npos || close == std::string_view::npos ||
        close < open) {
        return false;
    }
    parts.before = written.substr(0, open + 1);
    parts.after = written.substr(close);
    return true;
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
// place they are spelled out. A 32-bit conversion gets its value as an
// unsigned int, which %d reads as the same bits.
template <typename Print> int with_arguments(const Line &line, Print print)
{
    const LineArg *a = line.args;
    const auto u = [a](std::size_t i) { return static_cast<unsigned>(a[i].value); };
    // A wide line passes exactly two numbers, the bits and then the signed decimal, whatever its
    // count says; each must be 64 bits for its conversion to read it correctly.
    if (line.wide) {
        const auto bits = static_cast<unsigned long long>(a[0].value);
        const auto decimal = static_cast<long long>(a[1].value);
        return line.text != nullptr ? print(line.format, bits, decimal, line.text)
                                    : print(line.format, bits, decimal);
    }
    // A variadic call needs its number of arguments at compile time, hence one case per count.
    // From 5 to 11 there is none, and -1 comes back with nothing printed.
    switch (line.count) {
    case 0:
        return print(line.format);
    case 1:
        return print(line.format, u(0));
    case 2:
        return line.text != nullptr ? print(line.format, u(0), u(1), line.text)
                                    : print(line.format, u(0), u(1));
    case 3:
        return print(line.format, u(0), u(1), u(2));
    case 4:
        return print(line.format, u(0), u(1), u(2), u(3));
    case kMaxLineArgs:
        return print(line.format, u(0), u(1), u(2), u(3), u(4), u(5), u(6), u(7), u(8), u(9), u(10),
                     u(11));
    default:
        return -1;
    }
}

int format_head(char *buffer, std::size_t size, const Line &line)
{
    return with_arguments(line, [buffer, size](const char *format, auto... args) {
        return qax_snprintf(buffer, size, format, args...);
    });
}

} // namespace
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

int format_line(char *buffer, std::size_t size, const Line &line)
{
    const int head = format_head(buffer, size, line);
    // For a line without pointer text the head is the whole line, and a head that failed has
    // already left its -1.
    if (head < 0 || !has_pointer_text(line)) {
        return head;
    }
    // The text as its bytes stand (a NUL byte too), then the closing text.
    const std::string_view close = line.row->forms->text_close;
    const auto used = static_cast<std::size_t>(head);
    const std::size_t length = used + line.after.size() + close.size();
    // One byte stays free for the zero: with size 20, a total of 19 fits and 20 does not. On
    // failure the buffer holds just the zero-terminated head.
    if (length >= size || length > INT_MAX) {
        buffer[size - 1] = '\0';
        return -1;
    }
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!line.after.empty()) {
        std::memcpy(buffer + used, line.after.data(), line.after.size());
    }
    std::memcpy(buffer + used + line.after.size(), close.data(), close.size());
    buffer[length] = '\0';
    return static_cast<int>(length);
}

void write_line(std::FILE *stream, const Line &line)
{
    if (has_pointer_text(line)) {
        // The head first; a label, sixteen digits and a decimal fit many
        // times over.
        char head[256];
        const int length = format_head(head, sizeof head, line);
        if (length < 0) {
            return;
        }
        // The row's writer receives the head still unwritten, together with the first argument's
        // value; nothing else is written here for such a line.
        if (line.live) {
            line.row->forms->write_text(stream, head, line.args[0].value);
            return;
        }
        // A text read back, as it stands.
        qax_write_text(stream, head, static_cast<std::size_t>(length));
        if (!line.after.empty()) {
            qax_write_text(stream, line.after.data(), line.after.size());
        }
        qax_write_text(stream, line.row->forms->text_close,
                       std::strlen(line.row->forms->text_close));
        return;
    }
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
    // The stream plays no part in this branch.
    if (line.to_stdout) {
        with_arguments(
            line, [](const char *format, auto... args) { return qax_printf(format, args...); });
    } else {
        with_arguments(line, [stream](const char *format, auto... args) {
            return qax_fprintf(stream, format, args...);
        });
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

// Looks at this type's own layout parts alone, not into the types of its elements or of a record
// it carries.
bool writes_to_stdout(const RecordDescriptor &type)
{
    for (const LayoutPart &part : type.layout) {
        if (part.to_stdout) {
            return true;
        }
    }
    return false;
}

// The first carried part answers. True means that the type has such a part, not that something is
// carried: carried.type may still be null. On false, carried is left as it was.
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

// The results of the writes are not looked at, so a failed write does not stop the lines after it.
void print_record(std::FILE *stream, const void *record, const RecordDescriptor &type)
{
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
