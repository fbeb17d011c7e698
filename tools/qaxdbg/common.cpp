#include "common.hpp"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstring>

namespace qaxdbg {

void message(const char *format, ...)
{
    std::fflush(stdout); // what was written before the message stands before it
    std::fputs("qaxdbg: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc{} || stop != end || value > max) {
        return std::nullopt;
    }
    return value;
}

CLI::Validator number_check(std::uint64_t max)
{
    return CLI::Validator(
        [max](std::string &text) -> std::string {
            if (parse_number(text, max)) {
                return {};
            }
            return "'" + text + "' is not a number from 0 to " + std::to_string(max) +
                   " (decimal, or hexadecimal after 0x)";
        },
        "", "number");
}

Input::Input(const std::string &path)
{
    if (path == "-") {
        file_ = stdin;
        name_ = "(standard input)";
        return;
    }
    name_ = path;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        message("%s: %s", path.c_str(), std::strerror(errno));
        return;
    }
    owned_ = true;
}

Input::~Input()
{
    if (owned_) {
        std::fclose(file_);
    }
}

namespace {
int write_errno = 0; // the errno of the first failed write seen
} // namespace

bool output_failed()
{
    if (std::ferror(stdout) == 0) {
        return false;
    }
    if (write_errno == 0) {
        write_errno = errno != 0 ? errno : EIO;
    }
    return true;
}

int finish_output(int code)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || output_failed()) {
        if (write_errno == 0) {
            write_errno = errno != 0 ? errno : EIO;
        }
        message("write error: %s", std::strerror(write_errno));
        return code == kSuccess ? kBadData : code;
    }
    return code;
}

} // namespace qaxdbg
