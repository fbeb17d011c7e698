// What every qaxdbg command shares: exit codes, messages, numbers on the
// command line, opening the input and checking the output.
#ifndef QAXDBG_TOOL_COMMON_HPP
#define QAXDBG_TOOL_COMMON_HPP

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace qaxdbg {

enum Exit : int {
    kSuccess = 0,
    kBadData = 1,  // the input, or the output, could not be handled
    kBadUsage = 2, // the command line is wrong
};

// "qaxdbg: " and the formatted text and a line end, to standard error.
void message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same with tail after the text, its bytes as they are (NUL bytes too).
void message_with(std::string_view tail, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// How numbers on the command line are written, for help texts and messages.
inline constexpr const char *kNumberForms =
    "decimal, 0x hexadecimal or 0 octal (+N is N); k, M, G: times 1024, 1024^2, 1024^3";

// A number as xxd reads them: 0x and hexadecimal digits, a leading 0 and
// octal digits, else decimal digits, with a "+" before it allowed; beyond
// xxd, a suffix k, M or G multiplies it by 1024, 1024^2 or 1024^3. Empty
// when the text is not one or exceeds max.
std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max = UINT64_MAX);

// The CLI11 check for an option that takes such a number.
CLI::Validator number_check(std::uint64_t max = UINT64_MAX);

// The CLI11 check for --skip: such a number, or "-" and one, which counts
// back from the end of the input ("+" may stand before either, as in xxd).
CLI::Validator skip_check();

// The input named on the command line: "-" is standard input. Opened in
// binary mode; name() is what messages call it.
class Input {
  public:
    explicit Input(const std::string &path);
    ~Input();
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    // Null when the file could not be opened or is a directory (a message
    // has been written).
    std::FILE *file() const
    {
        return file_;
    }
    const char *name() const
    {
        return name_.c_str();
    }

    // The bytes from where the input stands to its end, when it is a regular
    // file (not a pipe or a terminal).
    std::optional<std::uint64_t> bytes_left() const;

  private:
    std::FILE *file_ = nullptr;
    std::string name_;
    bool owned_ = false;
};

// The bytes to skip for a checked --skip text: its number, or for "-N" all
// but the last N bytes of input. Empty, after a message, when "-N" is given
// for an input that is not a regular file, or for one whose size is unknown
// (the system gives 0 bytes but it holds data).
std::optional<std::uint64_t> resolve_skip(const std::string &text, const Input &input);

// Flushes standard output and reports a failed write; the exit code to use.
int finish_output(int code);

// True once a write to standard output has failed (the command stops early).
bool output_failed();

} // namespace qaxdbg

#endif // QAXDBG_TOOL_COMMON_HPP
