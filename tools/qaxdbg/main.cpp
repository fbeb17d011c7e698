// qaxdbg: decodes record files, dumps bytes, prints times and registry keys
// with the QaxDbg library.
#include "commands.hpp"
#include "exit_status.hpp"
#include "host.hpp"
#include "output.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef QAXDBG_VERSION
#define QAXDBG_VERSION "0"
#endif

namespace {

// The subcommand that the command line named, or the tool itself.
const CLI::App &chosen(const CLI::App &app)
{
    for (const CLI::App *sub : app.get_subcommands()) {
        return *sub;
    }
    return app;
}

// The first argument that no option or operand of its command took (each
// command keeps its own, CLI11's "extras"), with that command.
std::optional<std::pair<const CLI::App *, std::string>> first_extra(const CLI::App &app)
{
    std::vector<std::string> extras = app.remaining();
    // CLI11 keeps the "--" that ended the options among them (the first one:
    // every later "--" is an operand).
    if (const auto mark = std::find(extras.begin(), extras.end(), "--"); mark != extras.end()) {
        extras.erase(mark);
    }
    if (!extras.empty()) {
        return std::pair{&app, extras.front()};
    }
    for (const CLI::App *sub : app.get_subcommands()) {
        if (auto extra = first_extra(*sub)) {
            return extra;
        }
    }
    return std::nullopt;
}

// A usage error: the message, the usage line of the command and where to
// read more; the exit code to use.
int usage_error(const CLI::App &app, const CLI::App &command, const std::string &what)
{
    const std::string name =
        &command == &app ? app.get_name() : app.get_name() + " " + command.get_name();
    qaxdbg::message("%s", what.c_str());
    std::string usage = CLI::Formatter().make_usage(&command, name);
    usage.erase(0, usage.find_first_not_of('\n'));
    std::fputs(usage.c_str(), stderr);
    qaxdbg::message("run '%s --help' for more", name.c_str());
    return qaxdbg::kBadUsage;
}

// The fault of an argument that nothing took.
std::string unexpected(const std::string &argument)
{
    return (argument.size() > 1 && argument[0] == '-' ? "unknown option '"
                                                      : "unexpected argument '") +
           argument + "'";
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
    // What no option or operand takes is reported here, by its own name and
    // with the usage line of the command it was given to.
    app.allow_extras();
    app.footer("Run 'qaxdbg COMMAND --help' for a command's options and an example.\n"
               "Exit status, as grep's: 0 all read whole; 1 something damaged or cut short,\n"
               "or nothing found; 2 trouble (a missing or unreadable input, a read or write\n"
               "error) or bad usage. diff: 0 the same, 1 different, 2 trouble.");

    const qaxdbg::Command commands[] = {
        qaxdbg::add_print(app), qaxdbg::add_dump(app), qaxdbg::add_time(app), qaxdbg::add_reg(app),
        qaxdbg::add_types(app), qaxdbg::add_scan(app), qaxdbg::add_diff(app),
    };
    for (const qaxdbg::Command &command : commands) {
        command.app->allow_extras();
    }

    // A word that names no command would otherwise read as a missing one.
    if (argc > 1 && argv[1][0] != '-' &&
        std::none_of(std::begin(commands), std::end(commands),
                     [&](const qaxdbg::Command &c) { return c.app->get_name() == argv[1]; })) {
        std::string names;
        for (const qaxdbg::Command &command : commands) {
            names += (names.empty() ? "" : ", ") + command.app->get_name();
        }
        return usage_error(
            app, app, "unknown command '" + std::string(argv[1]) + "' (commands: " + names + ")");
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
        // An argument that nothing took comes first: it is what made, for
        // instance, a required subcommand look missing.
        if (const auto extra = first_extra(app)) {
            return usage_error(app, *extra->first, unexpected(extra->second));
        }
        return usage_error(app, chosen(app), e.what());
    }
    if (const auto extra = first_extra(app)) {
        return usage_error(app, *extra->first, unexpected(extra->second));
    }
    for (const qaxdbg::Command &command : commands) {
        if (command.app->parsed()) {
            return qaxdbg::finish_output(command.run());
        }
    }
    return qaxdbg::kBadUsage; // not reached: one subcommand is required
}

// The tool over its arguments in UTF-8.
int tool_main(std::vector<std::string> arguments)
{
    qaxdbg::prepare_standard_streams();
    qaxdbg::buffer_output();
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    try {
        return run(static_cast<int>(arguments.size()), argv.data());
    } catch (const std::exception &e) {
        qaxdbg::message("%s", e.what());
        return qaxdbg::kTrouble;
    }
}

} // namespace

#ifdef _WIN32
// Windows keeps the arguments in UTF-16 (wmain, linked with -municode): the
// narrow ones would hold only what the ANSI code page can say.
int wmain(int argc, wchar_t **argv)
{
    return tool_main(qaxdbg::utf8_arguments(argc, argv));
}
#else
int main(int argc, char **argv)
{
    return tool_main(std::vector<std::string>(argv, argv + argc));
}
#endif
