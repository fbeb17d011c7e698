// The COAUTHINFO block reader of the log scanner: the lines of
// print_coauthinfo, one per member, each checked against the printer's own
// line renderers.
#ifndef QAXDBG_INPUT_COAUTHINFO_BLOCK_HPP
#define QAXDBG_INPUT_COAUTHINFO_BLOCK_HPP

#include "QaxDbg.h"
#include "input/line_window.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace qax {

// The members, the pointers as the numbers shown (never to be followed),
// and the principal name as written between its quotes (in the printing
// program's narrow encoding); no name for NULL or where the block broke
// before its line.
struct CoauthinfoBlock {
    COAUTHINFO members{};
    std::optional<std::string_view> principal_name;
};

// Reads the block from the window's front line on: the lines read in full
// (fewer than kCoauthinfoLines: the block broke at the next), or nothing
// when the front line does not begin with the first line's label.
// block.principal_name points into the window's line.
std::optional<std::size_t> read_coauthinfo_block(LineWindow &window, CoauthinfoBlock &block);

} // namespace qax

#endif // QAXDBG_INPUT_COAUTHINFO_BLOCK_HPP
