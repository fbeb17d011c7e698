#include "capture.hpp"

#include "files.hpp"

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#define qax_dup _dup
#define qax_dup2 _dup2
#define qax_close _close
#define qax_fileno _fileno
#define qax_getpid _getpid
#else
#include <unistd.h>
#define qax_dup dup
#define qax_dup2 dup2
#define qax_close close
#define qax_fileno fileno
#define qax_getpid getpid
#endif

namespace qaxtest {
namespace {

std::string temp_dir()
{
#ifdef _WIN32
    // The user's temporary directory as Windows names it (TEMP, TMP, or the
    // profile's); TMPDIR, should a Unix caller have set it, means nothing here.
    char dir[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof dir, dir);
    if (length > 0 && length < sizeof dir) {
        return std::string(dir, length - 1); // without its trailing backslash
    }
    return ".";
#else
    const char *dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
#endif
}

} // namespace

std::string temp_path(const char *stem)
{
    static std::atomic<unsigned> counter{0};
    return temp_dir() + "/qaxdbg-" + stem + "-" + std::to_string(qax_getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
}

std::string capture(const std::function<void(std::FILE *)> &call)
{
    const std::string path = temp_path("capture");
    std::FILE *file = std::fopen(path.c_str(), "wb+");
    if (file == nullptr) {
        throw std::runtime_error("cannot open " + path);
    }
    call(file);
    std::fflush(file);
    std::string out = read_stream(file);
    std::fclose(file);
    std::remove(path.c_str());
    return out;
}

std::string capture_stdout(const std::function<void()> &call)
{
    const std::string path = temp_path("stdout");
    std::FILE *file = std::fopen(path.c_str(), "wb+");
    if (file == nullptr) {
        throw std::runtime_error("cannot open " + path);
    }
    std::fflush(stdout);
    const int saved = qax_dup(1);
    // On Windows descriptor 1 takes the binary mode of the file with it, so
    // the line end stays one byte there too.
    qax_dup2(qax_fileno(file), 1);
    call();
    std::fflush(stdout);
    qax_dup2(saved, 1);
    qax_close(saved);
    std::string out = read_stream(file);
    std::fclose(file);
    std::remove(path.c_str());
    return out;
}

} // namespace qaxtest
