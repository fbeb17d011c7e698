// What the tool does differently on Windows and on Linux, all in one place:
// where the Win32 calls come from, the mode of the standard streams, whether
// standard output is a terminal to page on, how file names and arguments
// reach the tool (UTF-8 inside, UTF-16 to and from Windows), and where `reg`
// reads keys from.
#ifndef QAXDBG_TOOL_HOST_HPP
#define QAXDBG_TOOL_HOST_HPP

#include "scan/positioned_source.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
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

// Called before starting threads that each fill buffers of megabytes (print
// and scan on several jobs): keeps such buffers in the allocator's heaps. glibc
// gives every block above its mmap threshold (128 KiB at first) a mapping of
// its own, and each unmapping, as a buffer grows or goes, makes every core the
// process runs on flush its TLB. Nothing on other C runtimes.
void keep_large_buffers_in_heap();

// The cores this process may run on (its affinity: taskset's on Linux, the
// process affinity mask on Windows), at least 1.
unsigned available_cores();

// Opens the file named path (UTF-8) for reading in binary mode; null with
// errno set when it cannot. On Windows through the UTF-16 name, and sharing
// reading, writing and deleting with others, so that a program writing the
// file may still rename, delete or truncate it while the tool reads.
std::FILE *open_file(const std::string &path);

// Which file an open stream or a name stands for, as --follow compares
// them: the same file has the same id. On Linux the device and inode number
// (fstat, stat); on Windows the volume serial number and file index, from
// GetFileInformationByHandle on the open handle and on a fresh open of the
// name (the runtime's stat and fstat disagree on the device there).
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileId &, const FileId &) = default;
};

// What --follow looks at on an open file: its id and size.
struct FileState {
    FileId id;
    std::uint64_t size = 0;
};

// The state of the open file; empty when the system does not say.
std::optional<FileState> open_file_state(std::FILE *file);

// The id of the file at path now (UTF-8); empty when there is none (or it
// cannot be looked at).
std::optional<FileId> named_file_id(const std::string &path);

// One read of a pipe or a terminal (not through the stream's buffer, which
// must be empty): what has arrived, up to size bytes, waiting only for the
// first; 0 at the end or on a failure (error then set to its errno).
std::size_t read_arrived(std::FILE *file, unsigned char *buffer, std::size_t size, int &error);

#ifndef _WIN32
// Whether bytes, or the end, arrive on a pipe or a terminal within
// milliseconds (poll). Windows cannot be asked so of every pipe (PeekNamedPipe
// fails on Wine's), and FollowSource reads one there on a thread of its own.
bool pipe_arrives_within(std::FILE *file, int milliseconds);
#endif

// Why open_file failed on path, as errno: Windows refuses to open a
// directory (EACCES), which is reported as Linux reports a directory, EISDIR.
int open_error(const std::string &path, int error);

// A regular file read at any place, from several threads at once, at 64-bit
// offsets: on Linux with pread on the stream's descriptor; on Windows with
// ReadFile at an OVERLAPPED offset, each thread on a handle of its own that
// ReOpenFile opened for it, so that the threads' reads neither wait for each
// other (the reads of one handle without FILE_FLAG_OVERLAPPED are one at a
// time) nor move the stream's position. Under Wine every ReadFile is a call
// of the wineserver, which serves one call at a time for all the threads:
// each thread reads 1 MiB at a time into two windows of its own, which the
// 64 KiB reads of a chunk's two passes (its line ends, then its scan) are
// copied from. (Overlapped reads on one handle, each with its event, took
// three calls a read there: a scan on 13 threads as long as on one.)
class PositionedFile final : public qax::PositionedSource {
  public:
    // The positioned reads of file, with where it stands and its size; null
    // (errno set) when it is not a regular file or cannot be read so.
    static std::unique_ptr<PositionedFile> open(std::FILE *file);
    ~PositionedFile() override;
    PositionedFile(const PositionedFile &) = delete;
    PositionedFile &operator=(const PositionedFile &) = delete;

    std::size_t read_at(std::uint64_t pos, unsigned char *buffer, std::size_t size,
                        int &error) const override;
    std::uint64_t origin() const
    {
        return origin_;
    }
    std::uint64_t size() const
    {
        return size_;
    }

  private:
    PositionedFile() = default;
#ifdef _WIN32
    struct ThreadReads;
    // This thread's handle (ReOpenFile of stream_) and windows, made at its
    // first read; null when the handle cannot be opened.
    ThreadReads *thread_reads() const;

    void *stream_ = nullptr;   // the stream's own handle
    std::uint64_t id_ = 0;     // tells this file apart in each thread's cache
    mutable std::mutex mutex_; // guards threads_
    mutable std::vector<std::unique_ptr<ThreadReads>> threads_; // closed with this
#else
    int fd_ = -1; // the stream's own
#endif
    std::uint64_t origin_ = 0;
    std::uint64_t size_ = 0;
};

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

// Writes text (UTF-8) to standard output: to a console on Windows as its
// characters (WriteConsoleW, whatever the console's code page), elsewhere
// as its bytes.
void write_text(std::string_view text);

// The registry as `reg` reads it, in the narrow text the Linux store holds:
// names and the data of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ in UTF-8. On
// Windows through the wide calls, their UTF-16 made UTF-8 (a lone surrogate
// as to_utf8 writes it, an odd last byte of string data kept as a byte); on
// Linux the narrow calls as they are. Keys are opened with KEY_READ only.
namespace registry {

enum class Entry { end, unreadable, read };

LONG open_key(HKEY parent, const std::string &path, HKEY &key);

// The name of subkey index of key; false at the end (or on any failure).
bool subkey(HKEY key, DWORD index, std::string &name);

// Value index of key: its name, type and data; unreadable when its data
// could not be read (name alone set).
Entry value_at(HKEY key, DWORD index, std::string &name, DWORD &type,
               std::vector<unsigned char> &data);

// The value named name ("": the default value); false when there is none.
bool value(HKEY key, const std::string &name, DWORD &type, std::vector<unsigned char> &data);

} // namespace registry

#ifdef _WIN32
// `reg KEY [VALUE]` reads the live registry, only ever with KEY_READ.
inline constexpr bool kRegistryFromFile = false;
#else
// `reg FILE KEY [VALUE]` imports FILE into the process's own registry store.
inline constexpr bool kRegistryFromFile = true;
#endif

} // namespace qaxdbg

#endif // QAXDBG_TOOL_HOST_HPP
