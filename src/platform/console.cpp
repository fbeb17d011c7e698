// QaxGetch: one key press from the controlling terminal, without echo.
//
// The key comes from /dev/tty, so standard input and output may both be
// redirected. For the read the terminal is switched to non-canonical mode
// without echo and without signal keys (one byte, no line end needed) and set
// back to exactly what it was on every path. A key that sends several bytes at
// once (an arrow or function key's escape sequence, a multi-byte character) is
// one press: what is already waiting after its first byte is discarded, so it
// cannot answer the next prompts. Without a controlling terminal, from a
// background process group (which must neither stop nor wait at its shell's
// terminal), at end of file or on an error the result is -1 at once.
//
// The signal keys are read as bytes and acted on here, with the terminal
// already restored, as the terminal itself would: the interrupt and quit
// characters send SIGINT and SIGQUIT to the foreground process group, the
// suspend character stops it with SIGTSTP. No handler is installed: the
// process's own dispositions decide. When the process goes on (the signal was
// caught or ignored, or the job was continued), the read starts again in the
// same mode. Were the terminal to send these signals during the read, a
// process that ends or stops there would leave it without echo.
#include "QaxPlatform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The signal that the terminal would send for key, or 0.
int signal_of(const termios &settings, unsigned char key)
{
    if ((settings.c_lflag & ISIG) == 0) {
        return 0;
    }
    const auto is = [&](int slot) {
        return settings.c_cc[slot] != _POSIX_VDISABLE && settings.c_cc[slot] == key;
    };
    if (is(VINTR)) {
        return SIGINT;
    }
    if (is(VQUIT)) {
        return SIGQUIT;
    }
    if (is(VSUSP)) {
        return SIGTSTP;
    }
    return 0;
}

// One byte read in key-at-a-time mode: the byte, or -1; the terminal's
// settings are saved's again on return.
int read_byte(int terminal, const termios &saved)
{
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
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

// The key's byte, or -1.
int read_key(int terminal)
{
    for (;;) {
        termios saved{};
        // Checked again after every signal: a job continued with bg reads nothing.
        if (tcgetattr(terminal, &saved) != 0 || tcgetpgrp(terminal) != getpgrp()) {
            return -1;
        }
        const int key = read_byte(terminal, saved);
        const int signal = key < 0 ? 0 : signal_of(saved, static_cast<unsigned char>(key));
        if (signal == 0) {
            return key;
        }
        kill(0, signal);
    }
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
