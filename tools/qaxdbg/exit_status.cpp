#include "exit_status.hpp"

#include "host.hpp"
#include "progress.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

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
        return kTrouble;
    }
    return code;
}

} // namespace qaxdbg
