// Text from an input shown on a terminal: a passed-over log line, a file's
// name in a message. Control characters and bytes that make no UTF-8
// character are written as \xNN, so that what a log holds can neither move
// the cursor nor change the terminal's title or colours; the rest (tabs and
// every other character) as it is.
#ifndef QAXDBG_TOOL_ESCAPED_TEXT_HPP
#define QAXDBG_TOOL_ESCAPED_TEXT_HPP

#include <string>
#include <string_view>

namespace qaxdbg {

// Appends text to out, escaped as above.
void append_escaped(std::string &out, std::string_view text);

// text escaped as above.
std::string escaped(std::string_view text);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_ESCAPED_TEXT_HPP
