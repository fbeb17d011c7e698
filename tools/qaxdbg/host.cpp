#include "host.hpp"

#include "common/utf16.hpp"
#include "common/utf8.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdint>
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
#include <poll.h>
#include <sched.h>
#include <unistd.h>
#endif
#include <bit>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace qaxdbg {

void keep_large_buffers_in_heap()
{
#ifdef __GLIBC__
    // Blocks up to 32 MiB (glibc's most) come from the heaps, freed memory
    // stays there for the next buffer, and a heap grows 64 MiB at a time.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

unsigned available_cores()
{
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
    }
#else
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cpus)));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Where the descriptor fd stands, with 64 bits; -1 when it cannot tell.
std::int64_t descriptor_position(int fd)
{
#ifdef _WIN32
    return _lseeki64(fd, 0, SEEK_CUR);
#else
    return lseek(fd, 0, SEEK_CUR);
#endif
}

} // namespace

std::unique_ptr<PositionedFile> PositionedFile::open(std::FILE *file)
{
    const int fd = fileno(file);
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = ESPIPE;
        return nullptr;
    }
    const std::int64_t origin = descriptor_position(fd);
    if (origin < 0 || status.st_size < origin) {
        errno = origin < 0 ? errno : EINVAL;
        return nullptr;
    }
    std::unique_ptr<PositionedFile> positions(new PositionedFile);
    positions->origin_ = static_cast<std::uint64_t>(origin);
    positions->size_ = static_cast<std::uint64_t>(status.st_size);
#ifdef _WIN32
    static std::atomic<std::uint64_t> files{0};
    positions->id_ = ++files;
    positions->stream_ = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    // The opening thread's handle, which tells whether the file can be read so.
    if (positions->stream_ == INVALID_HANDLE_VALUE || positions->thread_reads() == nullptr) {
        errno = EBADF;
        return nullptr;
    }
#else
    positions->fd_ = fd;
#endif
    return positions;
}

#ifdef _WIN32

namespace {

// errno for the system's error of a failed ReadFile.
int read_errno_of(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

} // namespace

namespace {

// What one ReadFile asks for at most (its count is a DWORD), and what a
// thread's window holds.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
constexpr std::size_t kWindowBytes = std::size_t{1} << 20;

// Up to size bytes of handle from at into buffer; fewer at the end of the
// file or on a failure (error then set).
std::size_t read_file_at(HANDLE handle, std::uint64_t pos, unsigned char *buffer, std::size_t size,
                         int &error)
{
    std::size_t n = 0;
    while (n < size) {
        const std::uint64_t at = pos + n;
        OVERLAPPED request{};
        request.Offset = static_cast<DWORD>(at & 0xFFFFFFFFU);
        request.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto want = static_cast<DWORD>(std::min(size - n, kMostAtOnce));
        DWORD got = 0;
        if (ReadFile(handle, buffer + n, want, &got, &request) == 0) {
            const DWORD failure = GetLastError();
            if (failure != ERROR_HANDLE_EOF) {
                error = read_errno_of(failure);
            }
            break;
        }
        if (got == 0) {
            break;
        }
        n += got;
    }
    return n;
}

} // namespace

struct PositionedFile::ThreadReads {
    struct Window {
        std::uint64_t start = 0;
        std::size_t size = 0; // bytes read there
        std::vector<unsigned char> bytes;
    };
    HANDLE handle = INVALID_HANDLE_VALUE;
    Window windows[2];
    unsigned next = 0; // the window to fill next

    ~ThreadReads()
    {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    const Window *holding(std::uint64_t at) const
    {
        for (const Window &window : windows) {
            if (at >= window.start && at - window.start < window.size) {
                return &window;
            }
        }
        return nullptr;
    }
};

PositionedFile::~PositionedFile() = default;

PositionedFile::ThreadReads *PositionedFile::thread_reads() const
{
    // Trivial, so that no destructor is registered for each thread: what it
    // points to is this file's.
    struct Cached {
        std::uint64_t id;
        ThreadReads *reads;
    };
    thread_local Cached cached{0, nullptr};
    if (cached.id == id_) {
        return cached.reads;
    }
    const HANDLE handle = ReOpenFile(stream_, GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    auto reads = std::make_unique<ThreadReads>();
    reads->handle = handle;
    for (ThreadReads::Window &window : reads->windows) {
        window.bytes.resize(kWindowBytes);
    }
    ThreadReads *own = reads.get();
    {
        const std::lock_guard lock(mutex_);
        threads_.push_back(std::move(reads));
    }
    cached = {id_, own};
    return own;
}

std::size_t PositionedFile::read_at(std::uint64_t pos, unsigned char *buffer, std::size_t size,
                                    int &error) const
{
    ThreadReads *own = nullptr;
    try {
        own = thread_reads();
    } catch (const std::bad_alloc &) {
        error = ENOMEM;
        return 0;
    }
    if (own == nullptr) {
        error = read_errno_of(GetLastError());
        return 0;
    }
    std::size_t n = 0;
    while (n < size) {
        const std::uint64_t at = pos + n;
        const ThreadReads::Window *window = own->holding(at);
        if (window == nullptr) {
            if (size - n >= kWindowBytes) {
                // As much as a window or more: straight into the buffer.
                const std::size_t got = read_file_at(own->handle, at, buffer + n, size - n, error);
                n += got;
                break;
            }
            ThreadReads::Window &fill = own->windows[own->next];
            own->next ^= 1U;
            fill.start = at;
            fill.size = read_file_at(own->handle, at, fill.bytes.data(), kWindowBytes, error);
            if (fill.size == 0) {
                break; // the end, or a failure
            }
            window = &fill;
        }
        const auto offset = static_cast<std::size_t>(at - window->start);
        const std::size_t copied = std::min(size - n, window->size - offset);
        std::memcpy(buffer + n, window->bytes.data() + offset, copied);
        n += copied;
        if (window->size < kWindowBytes && offset + copied == window->size && error != 0) {
            break; // the window ended at a failure
        }
    }
    return n;
}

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

bool standard_error_is_terminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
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

std::string to_utf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (qax::utf16::is_high_surrogate(c) && i + 1 < text.size() &&
            qax::utf16::is_low_surrogate(text[i + 1])) {
            c = qax::utf16::join_surrogates(c, text[++i]);
        }
        char bytes[qax::utf8::kMaxBytes];
        out.append(bytes, qax::utf8::encode(c, bytes));
    }
    return out;
}

std::wstring to_utf16(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        // A surrogate's three bytes come back as the lone surrogate they
        // stand for; a byte that starts no character as 0xDC00 + byte.
        const qax::utf8::Decoded decoded =
            qax::utf8::decode(bytes + at, text.size() - at, qax::utf8::Surrogates::taken);
        if (!decoded.well_formed) {
            out += static_cast<wchar_t>(0xDC00 + bytes[at]);
            ++at;
            continue;
        }
        at += decoded.size;
        const char32_t c = decoded.character;
        if (c >= 0x10000) {
            out += static_cast<wchar_t>(qax::utf16::high_surrogate(c));
            out += static_cast<wchar_t>(qax::utf16::low_surrogate(c));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

std::vector<std::string> utf8_arguments(int argc, wchar_t **argv)
{
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(to_utf8(argv[i]));
    }
    return arguments;
}

namespace {

// errno for the system's error of a failed CreateFileW, as the runtime's
// own open would set it.
int errno_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EINVAL;
    }
}

std::optional<FileId> id_of(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) {
        return std::nullopt;
    }
    return FileId{information.dwVolumeSerialNumber,
                  (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

std::FILE *open_file(const std::string &path)
{
    const HANDLE handle = CreateFileW(to_utf16(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
        return nullptr;
    }
    std::FILE *file = _fdopen(fd, "rb");
    if (file == nullptr) {
        const int error = errno;
        _close(fd); // and the handle with it
        errno = error;
    }
    return file;
}

std::optional<FileState> open_file_state(std::FILE *file)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER size{};
    const std::optional<FileId> id = id_of(handle);
    if (!id || GetFileSizeEx(handle, &size) == 0) {
        return std::nullopt;
    }
    return FileState{*id, static_cast<std::uint64_t>(size.QuadPart)};
}

std::optional<FileId> named_file_id(const std::string &path)
{
    // Attributes only: this open is no reader, and stands in no one's way.
    const HANDLE handle = CreateFileW(to_utf16(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const std::optional<FileId> id = id_of(handle);
    CloseHandle(handle);
    return id;
}

int open_error(const std::string &path, int error)
{
    struct _stat64 status {};
    if (error == EACCES && _wstat64(to_utf16(path).c_str(), &status) == 0 &&
        (status.st_mode & _S_IFDIR) != 0) {
        return EISDIR;
    }
    return error;
}

void write_text(std::string_view text)
{
    static const bool console = standard_output_is_terminal();
    if (console) {
        std::fflush(stdout);
        const std::wstring wide = to_utf16(text);
        DWORD written = 0;
        if (WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), wide.data(),
                          static_cast<DWORD>(wide.size()), &written, nullptr) != 0 &&
            written == wide.size()) {
            return;
        }
    }
    // Not a console, or one that took no characters: the runtime's write,
    // whose failure is seen and reported as every other.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

namespace registry {
namespace {

// Longer names than this are no registry's: an enumeration that asks for
// more room ends there.
constexpr std::size_t kMaxNameRoom = std::size_t{1} << 24;

// Calls enumerate(buffer, &room) with a buffer that grows as the registry
// asks; the name, or false at the end of the entries (or on any failure).
template <class Enumerate> bool entry_name(Enumerate enumerate, std::string &name)
{
    std::wstring buffer(512, L'\0');
    for (;;) {
        auto room = static_cast<DWORD>(buffer.size());
        const LONG status = enumerate(buffer.data(), &room);
        if (status == ERROR_SUCCESS) {
            name = to_utf8(std::wstring_view(buffer.data(), room));
            return true;
        }
        if (status != ERROR_MORE_DATA || buffer.size() >= kMaxNameRoom) {
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool holds_text(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

} // namespace

LONG open_key(HKEY parent, const std::string &path, HKEY &key)
{
    return RegOpenKeyExW(parent, to_utf16(path).c_str(), 0, KEY_READ, &key);
}

bool subkey(HKEY key, DWORD index, std::string &name)
{
    return entry_name(
        [&](wchar_t *buffer, DWORD *room) {
            return RegEnumKeyExW(key, index, buffer, room, nullptr, nullptr, nullptr, nullptr);
        },
        name);
}

Entry value_at(HKEY key, DWORD index, std::string &name, DWORD &type,
               std::vector<unsigned char> &data)
{
    if (!entry_name(
            [&](wchar_t *buffer, DWORD *room) {
                return RegEnumValueW(key, index, buffer, room, nullptr, nullptr, nullptr, nullptr);
            },
            name)) {
        return Entry::end;
    }
    return value(key, name, type, data) ? Entry::read : Entry::unreadable;
}

bool value(HKEY key, const std::string &name, DWORD &type, std::vector<unsigned char> &data)
{
    const std::wstring wide = to_utf16(name);
    LONG status = ERROR_MORE_DATA;
    DWORD size = 0;
    while (status == ERROR_MORE_DATA) {
        status = RegQueryValueExW(key, wide.c_str(), nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS) {
            return false;
        }
        data.resize(size);
        status = RegQueryValueExW(key, wide.c_str(), nullptr, &type, data.data(), &size);
    }
    if (status != ERROR_SUCCESS) {
        return false;
    }
    data.resize(size);
    if (holds_text(type)) {
        std::wstring units(data.size() / 2, L'\0');
        std::memcpy(units.data(), data.data(), units.size() * sizeof(wchar_t));
        std::string text = to_utf8(units);
        if (data.size() % 2 != 0) {
            text += static_cast<char>(data.back());
        }
        data.assign(text.begin(), text.end());
    }
    return true;
}

} // namespace registry

#else

PositionedFile::~PositionedFile() = default;

std::size_t PositionedFile::read_at(std::uint64_t pos, unsigned char *buffer, std::size_t size,
                                    int &error) const
{
    std::size_t n = 0;
    while (n < size) {
        const ssize_t got = pread(fd_, buffer + n, size - n, static_cast<off_t>(pos + n));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        n += static_cast<std::size_t>(got);
    }
    return n;
}

void prepare_standard_streams()
{
}

bool standard_output_is_terminal()
{
    return isatty(STDOUT_FILENO) != 0;
}

bool standard_error_is_terminal()
{
    return isatty(STDERR_FILENO) != 0;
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

std::FILE *open_file(const std::string &path)
{
    return std::fopen(path.c_str(), "rb");
}

std::optional<FileState> open_file_state(std::FILE *file)
{
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) {
        return std::nullopt;
    }
    return FileState{
        {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
        static_cast<std::uint64_t>(status.st_size)};
}

std::optional<FileId> named_file_id(const std::string &path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileId{static_cast<std::uint64_t>(status.st_dev),
                  static_cast<std::uint64_t>(status.st_ino)};
}

int open_error(const std::string &, int error)
{
    return error;
}

bool output_reader_gone()
{
    return false;
}

void write_text(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

namespace registry {
namespace {

// Longer names than this are no registry's: an enumeration that asks for
// more room ends there.
constexpr std::size_t kMaxNameRoom = std::size_t{1} << 24;

// Calls enumerate(buffer, &room) with a buffer that grows as the registry
// asks; the name, or false at the end of the entries (or on any failure).
template <class Enumerate> bool entry_name(Enumerate enumerate, std::string &name)
{
    std::string buffer(512, '\0');
    for (;;) {
        auto room = static_cast<DWORD>(buffer.size());
        const LONG status = enumerate(buffer.data(), &room);
        if (status == ERROR_SUCCESS) {
            name.assign(buffer.c_str());
            return true;
        }
        if (status != ERROR_MORE_DATA || buffer.size() >= kMaxNameRoom) {
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

LONG open_key(HKEY parent, const std::string &path, HKEY &key)
{
    return RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key);
}

bool subkey(HKEY key, DWORD index, std::string &name)
{
    return entry_name(
        [&](char *buffer, DWORD *room) {
            return RegEnumKeyExA(key, index, buffer, room, nullptr, nullptr, nullptr, nullptr);
        },
        name);
}

Entry value_at(HKEY key, DWORD index, std::string &name, DWORD &type,
               std::vector<unsigned char> &data)
{
    if (!entry_name(
            [&](char *buffer, DWORD *room) {
                return RegEnumValueA(key, index, buffer, room, nullptr, nullptr, nullptr, nullptr);
            },
            name)) {
        return Entry::end;
    }
    return value(key, name, type, data) ? Entry::read : Entry::unreadable;
}

bool value(HKEY key, const std::string &name, DWORD &type, std::vector<unsigned char> &data)
{
    LONG status = ERROR_MORE_DATA;
    DWORD size = 0;
    while (status == ERROR_MORE_DATA) {
        status = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS) {
            return false;
        }
        data.resize(size);
        status = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
    }
    if (status != ERROR_SUCCESS) {
        return false;
    }
    data.resize(size);
    return true;
}

} // namespace registry

#endif

std::size_t read_arrived(std::FILE *file, unsigned char *buffer, std::size_t size, int &error)
{
    for (;;) {
#ifdef _WIN32
        const unsigned most = static_cast<unsigned>(std::min<std::size_t>(size, 1U << 30));
        const int got = _read(_fileno(file), buffer, most);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // A pipe whose writer closed it is at its end.
        if (GetLastError() == ERROR_BROKEN_PIPE) {
            return 0;
        }
#else
        const ssize_t got = ::read(fileno(file), buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
#endif
        if (errno != EINTR) {
            error = errno != 0 ? errno : EIO;
            return 0;
        }
    }
}

#ifndef _WIN32
bool pipe_arrives_within(std::FILE *file, int milliseconds)
{
    pollfd ready{fileno(file), POLLIN, 0};
    int polled = 0;
    do {
        polled = poll(&ready, 1, milliseconds);
    } while (polled < 0 && errno == EINTR);
    return polled != 0;
}
#endif

} // namespace qaxdbg
