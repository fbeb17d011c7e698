/*
 * Rebuilds a record from its printed lines by walking a type's field rows and a line cursor in
 * step. read_record clears the output and picks one of three walks: the envelope, the TDR grid or
 * the plain rows. The plain and envelope walks go through read_line, which parses a line, stores
 * its value at the row's offset and only then moves the cursor. The first line that does not fit
 * ends the walk with the cursor still on it, so the counts in TypeMatch tell how far a partial
 * match got.
 */
#include "input/record_block.hpp"

#include "QaxDbg.h"
#include "input/format_scan.hpp"
#include "output/output.h"
#include "records/catalog.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace qax {
namespace {

// Narrowing to the exact type before copying takes the low-order part of widened whatever the byte
// order, and memcpy lets the target be unaligned. Widths other than 1 and 2 write four bytes.
void store(unsigned char *at, std::uint32_t width, std::uint32_t widened)
{
    switch (width) {
    case 1: {
        const auto v = static_cast<std::uint8_t>(widened);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case 2: {
        const auto v = static_cast<std::uint16_t>(widened);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    default:
        std::memcpy(at, &widened, sizeof widened);
        break;
    }
}

// Reads lines from a start line on, one at a time, up to an end line.
struct Cursor {
    LineWindow &window;
    std::size_t at;       // the next line, from the window's front
    bool started = false; // the first line is of the layout (even if bad)
    std::size_t first;
    std::size_t end; // the first line not to read

    Cursor(LineWindow &w, std::size_t start, std::size_t stop)
        : window(w), at(start), first(start), end(stop)
    {
    }

    // Null at the end line, past the window's text and on an overlong line alike, so each of them
    // stops a walk. The cursor does not move.
    const LogLine *line()
    {
        const LogLine *l = at < end ? window.at(at) : nullptr;
        return l != nullptr && !l->overlong ? l : nullptr;
    }
    std::uint32_t read() const
    {
        return static_cast<std::uint32_t>(at - first);
    }
};

// On failure the cursor stays put and record is unchanged. For an array row, index picks the
// entry: with width 2, index 3 is stored 6 bytes past the row's offset.
bool read_line(Cursor &cursor, const FieldRow &row, std::uint32_t index, unsigned char *record)
{
    const LogLine *line = cursor.line();
    if (line == nullptr) {
        return false;
    }
    std::uint32_t widened = 0;
    const Fit fit = fit_row(row, index, line->text, widened);
    // A bad fit still marks the block as started; a line of another layout does not.
    if (fit != Fit::none) {
        cursor.started = true;
    }
    if (fit != Fit::good) {
        return false;
    }
    // The line of a records row is only a heading for one element; the element's values come from
    // the lines after it.
    if (row.kind != RowKind::records) {
        store(record + row.offset + static_cast<std::size_t>(index) * row.width, row.width,
              widened);
    }
    ++cursor.at;
    return true;
}

// Reads the lines of rows into record; true when all were there. rows_read
// counts the rows read in full.
bool read_rows(Cursor &cursor, std::span<const FieldRow> rows, unsigned char *record,
               std::uint32_t &rows_read)
{
    for (const FieldRow &row : rows) {
        switch (row.kind) {
        case RowKind::value:
        case RowKind::station:
            if (!read_line(cursor, row, 0, record)) {
                return false;
            }
            break;
        case RowKind::array:
            for (std::uint32_t i = 0; i < row.count; ++i) {
                if (!read_line(cursor, row, i, record)) {
                    return false;
                }
            }
            break;
        case RowKind::records:
            for (std::uint32_t i = 0; i < row.count; ++i) {
                if (!read_line(cursor, row, i, record)) {
                    return false;
                }
                // The element's rows have offsets relative to its own start, hence the shifted
                // base. Their count is dropped: the whole records row counts as one, and only once
                // its last element is read.
                std::uint32_t inner = 0;
                if (!read_rows(cursor, row.element->rows,
                               record + row.offset + static_cast<std::size_t>(i) * row.width,
                               inner)) {
                    return false;
                }
            }
            break;
        }
        ++rows_read;
    }
    return true;
}

// Each early return leaves match.complete false, as read_record set it. A break at the caption or
// at the reserved row after it both give rows 1, but the line count is 1 or 2.
void read_envelope(Cursor &cursor, TypeMatch &match, unsigned char *record)
{
    const std::span<const FieldRow> head = match.type->rows;
    if (!read_line(cursor, head[0], 0, record)) {
        return;
    }
    match.rows = 1;
    // The data type read so far decides the caption and the carried record.
    const Envelope envelope = envelope_of(record);
    const LogLine *caption = cursor.line();
    if (caption == nullptr || !is_caption(caption->text, envelope.caption)) {
        return;
    }
    ++cursor.at;
    if (!read_line(cursor, head[1], 0, record)) {
        return;
    }
    match.rows = 2;
    // With no carried record the envelope is complete after its three lines.
    match.complete = envelope.carried == nullptr ||
                     read_rows(cursor, envelope.carried->rows, record + offsetof(V_READ, read_data),
                               match.carried_rows);
}

// The TDR grid: each line four entries of the array row, numbered from 1.
void read_tdr(Cursor &cursor, TypeMatch &match, unsigned char *record)
{
    const FieldRow &row = match.type->rows[0];
    for (std::uint32_t l = 0; l < kTdrLines; ++l) {
        const LogLine *line = cursor.line();
        if (line == nullptr) {
            return;
        }
        // Three numbers per column: the entry number, then the value printed twice. Only the first
        // print of the value is taken; the other two numbers are checked by the reprint below.
        std::int64_t v[3 * kTdrColumns] = {};
        const Scanned scanned = scan_format(QAX_TDR_LINE_FORMAT, line->text, v, std::size(v));
        if (scanned.fit == Fit::none) {
            return;
        }
        cursor.started = true;
        std::uint32_t value[kTdrColumns] = {};
        bool fits = scanned.fit == Fit::good;
        for (std::uint32_t c = 0; c < kTdrColumns && fits; ++c) {
            fits = fits_member(row, v[3 * c + 1]);
            value[c] = static_cast<std::uint32_t>(v[3 * c + 1]);
        }
        char text[128];
        const auto number = [l](std::uint32_t c) {
            return static_cast<int>(l + c * kTdrLines + 1);
        };
        // Reprinting with the expected numbers rejects a line that is out of order or whose two
        // prints of a value differ. Nothing of a line is stored until all its columns pass.
        if (!fits ||
            !same_line(text,
                       qax_snprintf(text, sizeof text, QAX_TDR_LINE_FORMAT, number(0), value[0],
                                    value[0], number(1), value[1], value[1], number(2), value[2],
                                    value[2], number(3), value[3], value[3]),
                       line->text, true)) {
            return;
        }
        for (std::uint32_t c = 0; c < kTdrColumns; ++c) {
            store(record + row.offset + std::size_t{l + c * kTdrLines} * row.width, row.width,
                  value[c]);
        }
        ++cursor.at;
    }
    match.rows = 1;
    match.complete = true;
}

// The number of lines the field lines of rows take.
std::size_t line_count(std::span<const FieldRow> rows)
{
    std::size_t lines = 0;
    for (const FieldRow &row : rows) {
        // Each element adds its heading line: 2 elements of 3 lines take 2 * (1 + 3) = 8.
        lines += row.kind == RowKind::records ? row.count * (1 + line_count(row.element->rows))
                                              : row.count;
    }
    return lines;
}

} // namespace

// match.type must be set beforehand, as it gives the size to clear and the walk to take.
// match.bytes is left as it came.
void read_record(LineWindow &window, std::size_t start, std::size_t end, TypeMatch &match,
                 unsigned char *record)
{
    Cursor cursor(window, start, end);
    match.lines = 0;
    match.complete = false;
    match.rows = 0;
    match.carried_rows = 0;
    std::memset(record, 0, match.type->size);
    if (match.type == &v_read_descriptor) {
        read_envelope(cursor, match, record);
    } else if (match.type == &qax_v_tdr_descriptor) {
        read_tdr(cursor, match, record);
    } else {
        match.complete = read_rows(cursor, match.type->rows, record, match.rows);
    }
    // Set after every walk, so a partial match also reports the lines it consumed.
    match.lines = cursor.read();
    match.started = cursor.started;
}

std::size_t longest_record_lines()
{
    std::size_t longest = kTdrLines;
    for (const RecordDescriptor *type : record_types()) {
        longest = std::max(longest, line_count(type->rows));
    }
    // An envelope: its head of three lines, then the record it carries.
    return longest + 3;
}

bool is_caption(std::string_view line, const ReadCaption &caption)
{
    std::string_view written = caption.line;
    if (!written.empty() && written.back() == '\n') {
        written.remove_suffix(1);
    }
    if (line == written) {
        return true;
    }
    // The UTF-8 form differs in length only between the parentheses. For a written line "AB(xx)"
    // and 3 bytes of UTF-8, open is 2 and the line must have 2 + 1 + 3 + 1 = 7 bytes. That check
    // also makes the last byte the one right after the UTF-8 text.
    const std::size_t open = written.find('(');
    if (open == std::string_view::npos || line.size() != open + 1 + caption.utf8.size() + 1) {
        return false;
    }
    return line.substr(0, open + 1) == written.substr(0, open + 1) &&
           line.substr(open + 1, caption.utf8.size()) == caption.utf8 &&
           line.back() == written.back();
}

} // namespace qax
