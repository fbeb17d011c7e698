// The COAUTHINFO block reader of the log scanner: the lines of
// print_coauthinfo, one per member, each checked against the printer's own
// line renderers. Its pointers may be in the form of a 32-bit or of a 64-bit
// build (pointer.hpp), whichever printed the log, on either build.
#ifndef QAXDBG_INPUT_COAUTHINFO_BLOCK_HPP
#define QAXDBG_INPUT_COAUTHINFO_BLOCK_HPP

#include "com/coauthinfo.hpp"
#include "input/line_window.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qax {

// The members by line, the pointers as the numbers shown (never to be
// followed), the form the pointers were shown in, and the principal name as
// written between its quotes (in the printing program's narrow encoding);
// no name for NULL or where the block broke before its line, or began after
// it. A block whose first lines are missing or damaged begins at its line
// first_line > 0 (headless); the members before it are zero.
struct CoauthinfoBlock {
    std::uint32_t first_line = 0;
    std::uint64_t values[kCoauthinfoLines] = {};
    PointerWidth width = kPointerWidth;
    std::optional<std::string_view> principal_name;
};

// Reads the block from the window's front line on: the lines read in full
// (fewer than kCoauthinfoLines - block.first_line: the block broke at the
// next), or nothing when the front line does not begin with a line's label
// or, past the first line, does not read as that line.
// block.principal_name points into the window's line.
std::optional<std::size_t> read_coauthinfo_block(LineWindow &window, CoauthinfoBlock &block);

} // namespace qax

#endif // QAXDBG_INPUT_COAUTHINFO_BLOCK_HPP
