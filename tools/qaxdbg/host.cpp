#include "host.hpp"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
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

int open_error(const std::string &, int error)
{
    return error;
}

#endif

} // namespace qaxdbg
