// What a record's lines look like, whatever their values: the test a line
// of text passes before it is read as line k of a type, the text of a line
// with no conversion, and the most lines a record of the catalog takes.
#ifndef QAXDBG_SCAN_LINE_SHAPE_HPP
#define QAXDBG_SCAN_LINE_SHAPE_HPP

#include "output/lines.hpp"

#include <cstddef>
#include <string_view>

namespace qax {

// What a line must look like, whatever its values: its format, its literal
// text up to the first conversion and whether it has any.
struct LineShape {
    const char *format = "";
    std::string_view prefix;
    bool converts = false;

    // False when text cannot be this line, whatever the record holds.
    bool admits(std::string_view text) const;
    // False when text does not begin as this line does (the first test of
    // admits, enough where the line is read next).
    bool begins(std::string_view text) const
    {
        return text.starts_with(prefix);
    }
};

// The shape of the first line of type.
LineShape first_line_shape(const RecordDescriptor &type);

// The shape of line, whatever its values.
LineShape shape_of(const Line &line);

// The most lines a record of the catalog takes.
std::size_t longest_record_lines();

// True when text (a line without its line end) is line as it is written
// or, for a line that says its text in UTF-8 too (an envelope's caption,
// written in code page 932), that text between the same parentheses.
bool is_line_text(std::string_view text, const Line &line);

} // namespace qax

#endif // QAXDBG_SCAN_LINE_SHAPE_HPP
