#include "host.hpp"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <langinfo.h>
#include <unistd.h>
#endif

namespace qaxdbg {

#ifdef _WIN32

void prepare_standard_streams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool standard_output_is_terminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool terminal_shows_utf8()
{
    return standard_output_is_terminal() && GetConsoleOutputCP() == CP_UTF8;
}

bool output_reader_gone()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetFileType(output) != FILE_TYPE_PIPE) {
        return false;
    }
    // Windows says ERROR_NO_DATA of a pipe whose reader closed it,
    // ERROR_BROKEN_PIPE of one gone, Wine ERROR_PIPE_NOT_CONNECTED.
    const auto closed = [](unsigned long error) {
        return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
               error == ERROR_PIPE_NOT_CONNECTED;
    };
    // The runtime keeps the system's error of the call that failed.
    if (closed(_doserrno) || closed(GetLastError())) {
        return true;
    }
    // Wine's runtime takes a write cut short by the reader's leaving for a
    // failure, with a stale error code; one more byte asks the pipe itself.
    DWORD written = 0;
    return WriteFile(output, "\n", 1, &written, nullptr) == 0 && closed(GetLastError());
}

int open_error(const std::string &path, int error)
{
    struct _stat status {};
    if (error == EACCES && _stat(path.c_str(), &status) == 0 && (status.st_mode & _S_IFDIR) != 0) {
        return EISDIR;
    }
    return error;
}

#else

void prepare_standard_streams()
{
}

bool standard_output_is_terminal()
{
    return isatty(STDOUT_FILENO) != 0;
}

bool terminal_shows_utf8()
{
    if (!standard_output_is_terminal()) {
        return false;
    }
    // The user's locale, asked for and put back: the tool itself runs in the
    // "C" locale, so the library's output does not depend on the user's.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    }
    std::setlocale(LC_CTYPE, before.c_str());
    return utf8;
}

int open_error(const std::string &, int error)
{
    return error;
}

bool output_reader_gone()
{
    return false;
}

#endif

} // namespace qaxdbg
