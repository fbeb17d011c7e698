// What the tool does differently on Windows and on Linux, all in one place:
// where the Win32 calls come from, the mode of the standard streams, whether
// standard output is a terminal to page on, how file names and arguments
// reach the tool (UTF-8 inside, UTF-16 to and from Windows), and where `reg`
// reads keys from.
#ifndef QAXDBG_TOOL_HOST_HPP
#define QAXDBG_TOOL_HOST_HPP

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// True when standard error is an interactive terminal, as above.
bool standard_error_is_terminal();

// True when standard output is a terminal that shows UTF-8: a console whose
// output code page is UTF-8 on Windows; on Linux a tty in a UTF-8 locale.
bool terminal_shows_utf8();

// Opens the file named path (UTF-8) for reading in binary mode; null with
// errno set when it cannot. On Windows through the UTF-16 name.
std::FILE *open_file(const std::string &path);

// Why open_file failed on path, as errno: Windows refuses to open a
// directory (EACCES), which is reported as Linux reports a directory, EISDIR.
int open_error(const std::string &path, int error);

#ifdef _WIN32
// UTF-16 text in UTF-8, and back. A lone surrogate takes the three bytes
// UTF-8 would give its code point, so that no name is changed on its way
// through the tool; a byte that is not UTF-8 becomes U+DC80 to U+DCFF.
std::string to_utf8(std::wstring_view text);
std::wstring to_utf16(std::string_view text);

// The program's arguments (wmain's, in UTF-16) in UTF-8.
std::vector<std::string> utf8_arguments(int argc, wchar_t **argv);
#endif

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
