// The record block reader of the log scanner: reads the lines of one record
// type (its descriptor's line model: line k's format and the slots of its
// arguments), from a line of the window on, back into a record. Line k of
// the text is taken apart along line k's format, its numbers stored in
// their slots, and accepted only when printing line k again gives the very
// same text, so that only a line the printer can write matches.
#ifndef QAXDBG_INPUT_RECORD_BLOCK_HPP
#define QAXDBG_INPUT_RECORD_BLOCK_HPP

#include "input/line_window.hpp"
#include "output/fields.hpp"
#include "output/lines.hpp"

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
    // Rows of the type read in full, in the order of its lines (a line of
    // the record's own layout between two rows counts with the later one).
    std::uint32_t rows = 0;
    // The record it carries, if its type carries one: the rows read in full.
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

// True when text (a line without its line end) is line as it is written
// or, for a line that says its text in UTF-8 too (an envelope's caption,
// written in code page 932), that text between the same parentheses.
bool is_line_text(std::string_view text, const Line &line);

} // namespace qax

#endif // QAXDBG_INPUT_RECORD_BLOCK_HPP
