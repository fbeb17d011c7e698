// qaxdbg: decodes record files, dumps bytes, prints times and registry keys
// with the QaxDbg library.
#include "commands.hpp"
#include "common.hpp"
#include "host.hpp"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

#ifndef QAXDBG_VERSION
#define QAXDBG_VERSION "0"
#endif

namespace {

// The subcommand that the command line named, for the usage hint.
std::string chosen(const CLI::App &app)
{
    for (const CLI::App *sub : app.get_subcommands()) {
        return " " + sub->get_name();
    }
    return {};
}

int run(int argc, char **argv)
{
    CLI::App app("Decode record files, dump bytes, print times and registry keys with QaxDbg.",
                 "qaxdbg");
    // CLI11 reads /x as an option on Windows; here it is a path there too, and
    // the options are spelled as on Linux.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "qaxdbg " QAXDBG_VERSION);
    app.require_subcommand(1);
    app.footer("Run 'qaxdbg COMMAND --help' for a command's options and an example.\n"
               "Exit status: 0 success, 1 bad data (input or output), 2 bad usage.");

    const qaxdbg::Command commands[] = {
        qaxdbg::add_print(app), qaxdbg::add_dump(app),  qaxdbg::add_time(app),
        qaxdbg::add_reg(app),   qaxdbg::add_types(app),
    };

    // A word that names no command would otherwise read as a missing one.
    if (argc > 1 && argv[1][0] != '-' &&
        std::none_of(std::begin(commands), std::end(commands),
                     [&](const qaxdbg::Command &c) { return c.app->get_name() == argv[1]; })) {
        std::string names;
        for (const qaxdbg::Command &command : commands) {
            names += (names.empty() ? "" : ", ") + command.app->get_name();
        }
        qaxdbg::message("unknown command '%s' (commands: %s)", argv[1], names.c_str());
        qaxdbg::message("run 'qaxdbg --help' for usage");
        return qaxdbg::kBadUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &e) {
        // --help and --version: their text goes out through standard output
        // like every other output, so that a failing write is reported with
        // its own reason.
        std::ostringstream out;
        std::ostringstream err;
        const int code = app.exit(e, out, err);
        std::fputs(out.str().c_str(), stdout);
        std::fputs(err.str().c_str(), stderr);
        return qaxdbg::finish_output(code);
    } catch (const CLI::ParseError &e) {
        qaxdbg::message("%s", e.what());
        qaxdbg::message("run 'qaxdbg%s --help' for usage", chosen(app).c_str());
        return qaxdbg::kBadUsage;
    }
    for (const qaxdbg::Command &command : commands) {
        if (command.app->parsed()) {
            return qaxdbg::finish_output(command.run());
        }
    }
    return qaxdbg::kBadUsage; // not reached: one subcommand is required
}

} // namespace

int main(int argc, char **argv)
{
    qaxdbg::prepare_standard_streams();
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        qaxdbg::message("%s", e.what());
        return qaxdbg::kBadData;
    }
}
