#include "common.hpp"

#include "host.hpp"
#include "progress.hpp"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <sys/stat.h>

namespace qaxdbg {

namespace {

void vmessage(std::string_view tail, const char *format, va_list args)
{
    hide_progress();     // the message takes the meter's line
    std::fflush(stdout); // what was written before the message stands before it
    std::fputs("qaxdbg: ", stderr);
    std::vfprintf(stderr, format, args);
    if (!tail.empty()) {
        std::fwrite(tail.data(), 1, tail.size(), stderr);
    }
    std::fputc('\n', stderr);
}

} // namespace

void message(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vmessage({}, format, args);
    va_end(args);
}

void message_with(std::string_view tail, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vmessage(tail, format, args);
    va_end(args);
}

namespace {

// A number without a sign before it.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max = UINT64_MAX)
{
    std::uint64_t scale = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'k':
            scale = std::uint64_t{1} << 10;
            break;
        case 'M':
            scale = std::uint64_t{1} << 20;
            break;
        case 'G':
            scale = std::uint64_t{1} << 30;
            break;
        default:
            break;
        }
    }
    if (scale != 1) {
        text.remove_suffix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc{} || stop != end || value > max / scale) {
        return std::nullopt;
    }
    return value * scale;
}

// A --skip text without the "+" that may stand before it, as xxd's
// "[+][-]seek" has it (a file is read from its start, so "+" changes nothing).
std::string_view skip_text(std::string_view text)
{
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max)
{
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    return parse_unsigned(text, max);
}

CLI::Validator number_check(std::uint64_t max)
{
    return CLI::Validator(
        [max](std::string &text) -> std::string {
            if (parse_number(text, max)) {
                return {};
            }
            return "'" + text + "' is not a number from 0 to " + std::to_string(max) + " (" +
                   kNumberForms + ")";
        },
        "", "number");
}

CLI::Validator skip_check()
{
    return CLI::Validator(
        [](std::string &text) -> std::string {
            const std::string_view skip = skip_text(text);
            if (parse_unsigned(skip.starts_with('-') ? skip.substr(1) : skip)) {
                return {};
            }
            return "'" + text + "' is not a number of bytes, or - and one to count from the end (" +
                   kNumberForms + ")";
        },
        "", "skip");
}

std::optional<std::uint64_t> resolve_skip(const std::string &text, const Input &input)
{
    const std::string_view skip = skip_text(text);
    if (!skip.starts_with('-')) {
        return parse_unsigned(skip);
    }
    const std::optional<std::uint64_t> left = input.bytes_left();
    if (!left) {
        message("--skip %s: counting from the end needs a regular file; %s is not one",
                text.c_str(), input.name());
        return std::nullopt;
    }
    if (*left == 0) {
        // A file that the system says is empty may hold data all the same
        // (/proc files): its end is not known, so nothing counts back from it.
        std::FILE *file = input.file();
        const int c = std::fgetc(file);
        if (c != EOF) {
            std::ungetc(c, file);
            message("--skip %s: counting from the end needs the size of %s, which is unknown "
                    "(the system gives 0 bytes, but it holds data)",
                    text.c_str(), input.name());
            return std::nullopt;
        }
        if (std::ferror(file) == 0) {
            std::clearerr(file);
        }
    }
    const std::uint64_t back = *parse_unsigned(skip.substr(1));
    return *left > back ? *left - back : 0;
}

Input::Input(const std::string &path)
{
    if (path == "-") {
        file_ = stdin;
        name_ = "(standard input)";
    } else {
        name_ = path;
        file_ = open_file(path);
        if (file_ == nullptr) {
            message("%s: %s", path.c_str(), std::strerror(open_error(path, errno)));
            return;
        }
        owned_ = true;
    }
    // A directory opens on some systems and fails only at its first read,
    // which an empty range never makes.
    struct stat status {};
    if (fstat(fileno(file_), &status) == 0 && S_ISDIR(status.st_mode)) {
        message("%s: %s", name_.c_str(), std::strerror(EISDIR));
        if (owned_) {
            std::fclose(file_);
        }
        file_ = nullptr;
        owned_ = false;
    }
}

std::optional<std::uint64_t> Input::bytes_left() const
{
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const off_t at = ftello(file_);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto position = static_cast<std::uint64_t>(at > 0 ? at : 0);
    return size > position ? size - position : 0;
}

Input::~Input()
{
    if (owned_) {
        std::fclose(file_);
    }
}

namespace {
int write_errno = 0;      // the errno of the first failed write seen
bool reader_gone = false; // that write failed because the pipe's reader left

void note_write_error()
{
    if (write_errno == 0) {
        write_errno = errno != 0 ? errno : EIO;
        reader_gone = output_reader_gone();
    }
}
} // namespace

bool output_failed()
{
    if (std::ferror(stdout) == 0) {
        return false;
    }
    note_write_error();
    return true;
}

int finish_output(int code)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || output_failed()) {
        note_write_error();
        // A reader that has gone needs no message: it asked for no more.
        if (!reader_gone) {
            message("write error: %s", std::strerror(write_errno));
        }
        return code == kSuccess ? kBadData : code;
    }
    return code;
}

} // namespace qaxdbg
