// What the tool does differently on Windows and on Linux, all in one place:
// where the Win32 calls come from, the mode of the standard streams, whether
// standard output is a terminal to page on, and where `reg` reads keys from.
#ifndef QAXDBG_TOOL_HOST_HPP
#define QAXDBG_TOOL_HOST_HPP

#include <string>

// The Win32 calls the tool makes (the registry, GetLocalTime): the system's
// on Windows, the stand-in's on Linux.
#ifdef _WIN32
#include <windows.h>
#else
#include "QaxPlatform.h"
#endif

namespace qaxdbg {

// Puts standard input and output into binary mode on Windows (records, dumps
// and their hex text are bytes: no CR is added or dropped); nothing on Linux.
void prepare_standard_streams();

// True when standard output is an interactive terminal: a console on Windows
// (the NUL device and files are not, though the runtime's isatty says so of
// NUL), a tty on Linux.
bool standard_output_is_terminal();

// True when standard output is a terminal that shows UTF-8: a console whose
// output code page is UTF-8 on Windows; on Linux a tty in a UTF-8 locale.
bool terminal_shows_utf8();

// Why fopen failed on path, as errno: Windows refuses to open a directory
// (EACCES), which is reported as Linux reports a directory, EISDIR.
int open_error(const std::string &path, int error);

// True when the write to standard output that just failed failed because
// its reader closed the pipe: on Windows the runtime's system error
// (ERROR_NO_DATA, ERROR_BROKEN_PIPE, or Wine's ERROR_PIPE_NOT_CONNECTED) on
// a pipe, which ends the tool quietly.
// Never on Linux, where SIGPIPE ends it, or a write error reports EPIPE.
bool output_reader_gone();

#ifdef _WIN32
// `reg KEY [VALUE]` reads the live registry, only ever with KEY_READ.
inline constexpr bool kRegistryFromFile = false;
#else
// `reg FILE KEY [VALUE]` imports FILE into the process's own registry store.
inline constexpr bool kRegistryFromFile = true;
#endif

} // namespace qaxdbg

#endif // QAXDBG_TOOL_HOST_HPP
