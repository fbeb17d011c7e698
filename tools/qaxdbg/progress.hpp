// The progress meter of long reads (print, dump, scan): one line on standard
// error with the bytes read and the rate, and with a known size the percent
// and the time left, redrawn a few times a second and cleared at the end.
//
//   qaxdbg: 1.25 GiB of 5.00 GiB (25%), 350 MiB/s, 0:11 left
//
// It shows with --progress, or by itself when standard error is a terminal
// and standard output is not; never with --no-progress, and never when
// standard output is a terminal (the output, and the dump's pages, are on
// it). A message clears it first; it comes back with its next redraw.
#ifndef QAXDBG_TOOL_PROGRESS_HPP
#define QAXDBG_TOOL_PROGRESS_HPP

#include "input/reader.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qaxdbg {

struct ProgressOptions {
    bool progress = false;           // --progress, or --no-progress
    CLI::Option *given = nullptr;    // whether either was given
    std::string interval_ms = "200"; // between redraws (hidden, for tests)
};

// Adds --progress and --no-progress (the last given counts) to command.
void add_progress_options(CLI::App &command, ProgressOptions &options);

class Progress {
  public:
    // A meter, shown when options ask for it, over total bytes when the
    // size is known.
    Progress(const ProgressOptions &options, std::optional<std::uint64_t> total);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // bytes more have been read.
    void advance(std::uint64_t bytes);

  private:
    friend void hide_progress();
    void draw();
    void clear();

    bool shown_ = false; // whether the meter may show at all
    std::optional<std::uint64_t> total_;
    std::chrono::steady_clock::duration interval_{};
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point next_draw_;
    std::uint64_t done_ = 0;
    std::uint64_t unchecked_ = 0; // bytes since the clock was last read
    unsigned calls_ = 0;          // calls since then
    std::size_t drawn_ = 0;       // characters of the line on the screen
};

// Clears the meter that is on the screen, if one is: before a message.
void hide_progress();

// A source whose reads advance a meter; skips (seeks) do not.
class MeteredSource final : public qax::ByteSource {
  public:
    MeteredSource(qax::ByteSource &source, Progress &progress)
        : source_(source), progress_(progress)
    {
    }
    std::size_t read(unsigned char *buffer, std::size_t size) override
    {
        const std::size_t got = source_.read(buffer, size);
        progress_.advance(got);
        return got;
    }
    bool failed() const override
    {
        return source_.failed();
    }
    bool comes_short() const override
    {
        return source_.comes_short();
    }
    bool arrives_within(int milliseconds) override
    {
        return source_.arrives_within(milliseconds);
    }
    std::uint64_t skip(std::uint64_t count) override
    {
        return source_.skip(count);
    }

  private:
    qax::ByteSource &source_;
    Progress &progress_;
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_PROGRESS_HPP
