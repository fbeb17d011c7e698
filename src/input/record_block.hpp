// The record block reader of the log scanner: reads the lines one record
// type's printer writes, from a line of the window on, back into a record.
// Each line is read through its row's format and checked by printing the
// value again, so that only a line the printer can write matches.
#ifndef QAXDBG_INPUT_RECORD_BLOCK_HPP
#define QAXDBG_INPUT_RECORD_BLOCK_HPP

#include "input/line_window.hpp"
#include "output/fields.hpp"
#include "records/envelope.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qax {

// What one record type made of the lines from a block's first line.
struct TypeMatch {
    const RecordDescriptor *type = nullptr;
    // The record read back, type->size bytes; members not read are zero.
    std::span<const unsigned char> bytes;
    std::uint32_t lines = 0; // lines read, before the break of a partial match
    bool complete = false;
    // The first line is of the type's layout (even if its values are bad).
    bool started = false;
    // Rows of the type read in full, in the order of its layout. For an
    // envelope: its two head rows; the caption counts as read with the
    // reserved row.
    std::uint32_t rows = 0;
    // An envelope's carried record: the rows of it read in full.
    std::uint32_t carried_rows = 0;
};

// No end line: as far as the text goes.
inline constexpr std::size_t kToTheEnd = SIZE_MAX;

// Reads match.type from window line start on, before line end, into record
// (match.type->size bytes, zeroed first), and sets match.
void read_record(LineWindow &window, std::size_t start, std::size_t end, TypeMatch &match,
                 unsigned char *record);

// The most lines a record of the catalog takes.
std::size_t longest_record_lines();

// True when line (without its line end) is caption's line as written, in
// code page 932, or converted to UTF-8: the same text around the parentheses.
bool is_caption(std::string_view line, const ReadCaption &caption);

} // namespace qax

#endif // QAXDBG_INPUT_RECORD_BLOCK_HPP
