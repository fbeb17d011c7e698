// QaxGetch: one key press from the controlling terminal, without echo.
//
// The key comes from /dev/tty, so standard input and output may both be
// redirected. For the read the terminal is switched to non-canonical mode
// without echo (one byte, no line end needed) and set back to exactly what it
// was on every path. A key that sends several bytes at once (an arrow or
// function key's escape sequence, a multi-byte character) is one press: what
// is already waiting after its first byte is discarded, so it cannot answer
// the next prompts. Without a controlling terminal, from a background process
// group (which must neither stop nor wait at its shell's terminal), at end of
// file or on an error the result is -1 at once.
#include "QaxPlatform.h"

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The key's byte, or -1; the terminal's settings are as before on return.
int read_key(int terminal)
{
    termios saved{};
    if (tcgetattr(terminal, &saved) != 0 || tcgetpgrp(terminal) != getpgrp()) {
        return -1;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    int key = -1;
    if (tcsetattr(terminal, TCSANOW, &raw) == 0) {
        unsigned char first = 0;
        ssize_t got = 0;
        do {
            got = read(terminal, &first, 1);
        } while (got < 0 && errno == EINTR);
        if (got == 1) {
            key = first;
            tcflush(terminal, TCIFLUSH);
        }
    }
    // Also after a failed tcsetattr, which may have applied part of raw.
    tcsetattr(terminal, TCSANOW, &saved);
    return key;
}

} // namespace

extern "C" QAXPLATFORM_API int QaxGetch(void)
{
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return -1;
    }
    const int key = read_key(terminal);
    close(terminal);
    return key;
}
