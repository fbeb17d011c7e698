// qaxdbg time: the current local time, or a given one, through the
// library's calendar printers, with a line end.
#include "QaxDbg.h"
#include "commands.hpp"
#include "exit_status.hpp"
#include "host.hpp"
#include "iso_time.hpp"

#include <memory>
#include <optional>
#include <string>

namespace qaxdbg {
namespace {

// Prints one time and registers the subcommand for it. The parser fills a shared TimeOptions,
// which the returned callback hands to run_time; that settles one SYSTEMTIME first and then picks
// one of four printers. --date and --time exclude each other, and --time also changes how TIME
// itself is read.
struct TimeOptions {
    bool date = false;
    bool time = false;
    std::optional<std::string> when; // none: now
};

int run_time(const TimeOptions &options)
{
    SYSTEMTIME time{};
    if (!options.when) {
        GetLocalTime(&time);
    } else if (const std::string error = parse_iso_time(*options.when, options.time, time);
               !error.empty()) {
        // A time that cannot be parsed ends here, before anything is written to stdout.
        message("'%s': %s", options.when->c_str(), error.c_str());
        return kBadUsage;
    }
    if (options.date) {
        PrintSystemTime_Date(stdout, &time);
    } else if (options.time) {
        PrintSystemTime_Time(stdout, &time);
    } else if (!options.when) {
        // This printer is given no time, so what GetLocalTime filled in serves only --date and
        // --time.
        PrintLocalSystemTime(stdout);
    } else {
        PrintSystemTime(stdout, &time);
    }
    std::fputc('\n', stdout);
    return kSuccess;
}

} // namespace

Command add_time(CLI::App &app)
{
    // The parser writes to these members after add_time has returned; the callback's copy of the
    // pointer keeps them alive until it runs.
    auto options = std::make_shared<TimeOptions>();
    CLI::App *time = app.add_subcommand("time", "Print the local time, or a given one");
    time->add_option("TIME", options->when,
                     "ISO-8601 local time: YYYY-MM-DD[Thh:mm[:ss[.sss]]] (hh:mm[:ss[.sss]] with "
                     "--time); default: now")
        ->type_name("");
    CLI::Option *date = time->add_flag("--date", options->date, "Only the date and weekday");
    time->add_flag("--time", options->time, "Only the time of day, with milliseconds")
        ->excludes(date);
    time->footer("Exit status: 0 printed; 2 a time that cannot be read, a write error or bad\n"
                 "usage.\n"
                 "\n"
                 "Examples:\n"
                 "  qaxdbg time                          # e.g. 2024/03/15 Fri 09:07:05\n"
                 "  qaxdbg time 2024-03-15T09:07:05.042  # 2024/03/15 Fri 09:07:05\n"
                 "  qaxdbg time --time 09:07:05.042      # 09:07:05.042");
    return {time, [options] { return run_time(*options); }};
}

} // namespace qaxdbg
