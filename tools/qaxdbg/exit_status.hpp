// How a qaxdbg command ends and reports: its exit codes, messages on
// standard error, and the write errors of standard output.
#ifndef QAXDBG_TOOL_EXIT_STATUS_HPP
#define QAXDBG_TOOL_EXIT_STATUS_HPP

#include <string_view>

namespace qaxdbg {

// As grep's: 0 all was read whole, 1 what was read is damaged or cut short,
// or nothing was found, 2 trouble.
enum Exit : int {
    kSuccess = 0,
    kBadData = 1,  // a record or block cut short or damaged, nothing found, no such key
    kTrouble = 2,  // an input missing or unreadable, a read or write error
    kBadUsage = 2, // the command line is wrong
};

// "qaxdbg: " and the formatted text and a line end, to standard error.
void message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same with tail after the text, its bytes as they are (NUL bytes too).
void message_with(std::string_view tail, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Flushes standard output and reports a failed write; the exit code to use
// (kTrouble after a failed write).
int finish_output(int code);

// True once a write to standard output has failed (the command stops early).
bool output_failed();

} // namespace qaxdbg

#endif // QAXDBG_TOOL_EXIT_STATUS_HPP
