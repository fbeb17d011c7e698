// Capturing what a call writes, as exact bytes.
//
// capture() runs the call on a temporary file opened "wb+" (a real FILE*,
// binary, so the line end stays one byte) and returns the file's bytes.
// capture_stdout() redirects file descriptor 1 to a temporary file around
// the call, flushing standard output before and after.
#ifndef QAXDBG_TEST_CAPTURE_HPP
#define QAXDBG_TEST_CAPTURE_HPP

#include <cstdio>
#include <functional>
#include <string>

namespace qaxtest {

std::string capture(const std::function<void(std::FILE *)> &call);
std::string capture_stdout(const std::function<void()> &call);

// A path for a temporary file that does not exist yet.
std::string temp_path(const char *stem);

// Bytes as a C++ string, for expected values written with escapes.
inline std::string bytes(const char *text, std::size_t size)
{
    return std::string(text, size);
}

// text with each "\n" as "\r\n", as a text-mode stream on Windows stores it.
inline std::string with_crlf(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

} // namespace qaxtest

#endif // QAXDBG_TEST_CAPTURE_HPP
