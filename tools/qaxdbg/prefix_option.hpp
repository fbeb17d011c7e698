// --prefix SHAPE of scan and print --hex: the logger's prefix to take off
// every line before it is read (input/line_prefix.hpp).
#ifndef QAXDBG_TOOL_PREFIX_OPTION_HPP
#define QAXDBG_TOOL_PREFIX_OPTION_HPP

#include "input/line_prefix.hpp"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace qaxdbg {

// Adds --prefix to command, its value into spec; a bad shape or pattern is
// a usage error naming its column.
CLI::Option *add_prefix_option(CLI::App &command, std::optional<std::string> &spec,
                               const std::string &what);

// The prefix spec asks for (a value add_prefix_option took); none without.
std::optional<qax::LinePrefix> line_prefix(const std::optional<std::string> &spec);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_PREFIX_OPTION_HPP
