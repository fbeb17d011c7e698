#include "host.hpp"

#include <cerrno>
#include <clocale>
#include <cstdio>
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

#endif

} // namespace qaxdbg
