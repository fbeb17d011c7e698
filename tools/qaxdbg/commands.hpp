// The subcommands of qaxdbg. Each add_* function declares a subcommand and
// its options on app and returns it with the function that runs it once the
// command line is parsed.
#ifndef QAXDBG_TOOL_COMMANDS_HPP
#define QAXDBG_TOOL_COMMANDS_HPP

#include <CLI/CLI.hpp>
#include <functional>

namespace qaxdbg {

struct Command {
    CLI::App *app;
    std::function<int()> run; // returns the exit code
};

Command add_types(CLI::App &app);
Command add_print(CLI::App &app);
Command add_dump(CLI::App &app);
Command add_time(CLI::App &app);
Command add_reg(CLI::App &app);
Command add_scan(CLI::App &app);
Command add_diff(CLI::App &app);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_COMMANDS_HPP
