/*
 * Counts bytes as reads report them and redraws one status line on standard error in place. Each
 * advance() adds to the totals, but the clock is read only after enough calls or bytes, and draw()
 * runs only once the interval has passed. A shown meter registers itself in a file-wide pointer,
 * through which hide_progress() can wipe the line without knowing its owner.
 */
#include "progress.hpp"

#include "host.hpp"
#include "numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qaxdbg {
namespace {

// The meter of the command running, if it shows one: messages clear it.
Progress *active = nullptr;

// The clock is read once this many calls or bytes have gone by, so that a
// read of one small record costs no clock read.
constexpr unsigned kCallsPerCheck = 64;
constexpr std::uint64_t kBytesPerCheck = std::uint64_t{64} * 1024;

// "512 B", "1.25 KiB", "3.00 GiB".
std::string amount(double bytes)
{
    constexpr const char *kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.2f %s", bytes, kUnits[unit]);
    return text;
}

// "0:07", "12:34", "1:02:03".
std::string duration(double seconds)
{
    // Rounded before it is split, so 59.6 seconds gives 1:00 and never 0:60; 3723 gives 1:02:03.
    const auto whole = static_cast<unsigned long long>(std::llround(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
    }
    return text;
}

} // namespace

void add_progress_options(CLI::App &command, ProgressOptions &options)
{
    options.given =
        command.add_flag("--progress,!--no-progress", options.progress,
                         "A progress meter on standard error (default: when it is a terminal "
                         "and standard output is not)");
    command.add_option("--progress-interval", options.interval_ms)
        ->group("")
        ->check(number_check());
}

Progress::Progress(const ProgressOptions &options, std::optional<std::uint64_t> total)
    : total_(total)
{
    // Without either flag on the command line the terminal test decides, and options.progress is
    // ignored.
    const bool wanted = options.given != nullptr && options.given->count() != 0
                            ? options.progress
                            : standard_error_is_terminal();
    shown_ = wanted && !standard_output_is_terminal();
    if (!shown_) {
        return;
    }
    // Dereferenced unchecked: this relies on the option's number_check and on a default that
    // parses.
    interval_ = std::chrono::milliseconds(*parse_number(options.interval_ms));
    start_ = std::chrono::steady_clock::now();
    next_draw_ = start_ + interval_;
    active = this;
}

Progress::~Progress()
{
    clear();
    // A meter shown later may have taken the pointer over; only its current holder resets it.
    if (active == this) {
        active = nullptr;
    }
}

void Progress::advance(std::uint64_t bytes)
{
    if (!shown_) {
        return;
    }
    done_ += bytes;
    unchecked_ += bytes;
    if (++calls_ < kCallsPerCheck && unchecked_ < kBytesPerCheck) {
        return;
    }
    calls_ = 0;
    unchecked_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now >= next_draw_) {
        // Counted from now, not from the missed time, so a long stall brings one redraw rather
        // than a burst.
        next_draw_ = now + interval_;
        draw();
    }
}

void Progress::draw()
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // The average since the start, which also yields the time left: 300 MiB to go at 100 MiB/s
    // shows 0:03.
    const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
    std::string line = "\rqaxdbg: " + amount(static_cast<double>(done_));
    if (total_ && *total_ != 0) {
        // Input that outgrows its stated size raises the total with it, holding the percentage at
        // 100.
        const std::uint64_t total = std::max(*total_, done_);
        line += " of " + amount(static_cast<double>(total)) + " (" +
                std::to_string(done_ * 100 / total) + "%)";
    }
    line += ", " + amount(rate) + "/s";
    if (total_ && rate > 0 && *total_ > done_) {
        line += ", " + duration(static_cast<double>(*total_ - done_) / rate) + " left";
    }
    // The carriage return takes no column.
    const std::size_t length = line.size() - 1;
    // Blanks over what is left of a longer line drawn before.
    line.append(drawn_ > length ? drawn_ - length : 0, ' ');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Keeps the widest extent, padding included: after 60 columns, a line of 55 gets 5 blanks and
    // this stays 60.
    drawn_ = std::max(drawn_, length);
}

void Progress::clear()
{
    // Nothing on screen, nothing written, so a hidden meter's destructor leaves standard error
    // untouched.
    if (drawn_ == 0) {
        return;
    }
    std::string blank = "\r";
    blank.append(drawn_, ' ');
    blank += '\r';
    std::fwrite(blank.data(), 1, blank.size(), stderr);
    std::fflush(stderr);
    drawn_ = 0;
}

void hide_progress()
{
    if (active != nullptr) {
        active->clear();
    }
}

} // namespace qaxdbg
