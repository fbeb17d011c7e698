// The format scanner of the log scanner: a printf format run backwards. A
// line is taken apart along the literal text and the conversions of the
// format that printed it, and a block reader accepts it only when printing
// the values read gives the line again, byte for byte.
#ifndef QAXDBG_INPUT_FORMAT_SCAN_HPP
#define QAXDBG_INPUT_FORMAT_SCAN_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qax {

enum class Fit : std::uint8_t {
    none, // the line is not of this layout
    bad,  // it is, but its values do not agree or do not fit
    good,
};

struct Scanned {
    Fit fit = Fit::none;
    std::size_t count = 0; // numbers read
    std::string_view text; // what a %s conversion took
};

// Takes line apart along format: its literal characters must stand in the
// line as they are; each conversion (%X, %d, %u with a zero flag and a
// width, and one %s: a weekday) reads a number into values, at most max of
// them. A final "\n" in the format is the end of the line; a format without
// one matches the start of the line. A number with more digits than any
// 32-bit value has makes the fit bad.
Scanned scan_format(const char *format, std::string_view line, std::int64_t *values,
                    std::size_t max);

// True when the length bytes of rendered (a formatted line, length < 0 when
// formatting failed) are line: with line_end, the whole line and its "\n";
// without, the start of line.
bool same_line(const char *rendered, int length, std::string_view line, bool line_end);

} // namespace qax

#endif // QAXDBG_INPUT_FORMAT_SCAN_HPP
