#include "follow.hpp"

#include "host.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

#ifdef __linux__
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace qaxdbg {
namespace {

volatile std::sig_atomic_t interrupt_seen = 0;

extern "C" void on_interrupt(int)
{
    interrupt_seen = 1;
}

// How long a wait lasts at most before the file is looked at again: a
// replacement at the name, and a change inotify cannot see, are found then.
constexpr int kWaitMilliseconds = 250;

} // namespace

#ifdef _WIN32
// A pipe or a terminal read on a thread of its own, a buffer ahead of its
// reader, so that whether bytes arrive within a time can be waited for
// (Windows cannot be asked so of every pipe: PeekNamedPipe fails on Wine's).
// The thread ends at the pipe's end; one still waiting when the tool ends
// is left to the process's exit, with the state it shares.
class FollowSource::PipeReader {
  public:
    explicit PipeReader(std::FILE *file) : shared_(std::make_shared<Shared>())
    {
        std::thread([file, shared = shared_] {
            for (;;) {
                std::unique_lock<std::mutex> lock(shared->mutex);
                shared->taken.wait(lock, [&] { return shared->pos == shared->len; });
                lock.unlock();
                int error = 0;
                const std::size_t got =
                    read_arrived(file, shared->bytes.data(), shared->bytes.size(), error);
                lock.lock();
                shared->pos = 0;
                shared->len = got;
                shared->error = error;
                shared->ended = got == 0;
                shared->came.notify_all();
                if (shared->ended) {
                    return;
                }
            }
        }).detach();
    }

    std::size_t read(unsigned char *buffer, std::size_t size, int &error)
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->came.wait(lock, [&] { return shared_->ready(); });
        const std::size_t n = std::min(size, shared_->len - shared_->pos);
        std::memcpy(buffer, shared_->bytes.data() + shared_->pos, n);
        shared_->pos += n;
        if (n == 0) {
            error = shared_->error;
        }
        shared_->taken.notify_all();
        return n;
    }

    bool arrives_within(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        return shared_->came.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                      [&] { return shared_->ready(); });
    }

  private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable came;  // bytes or the end
        std::condition_variable taken; // the bytes read were taken
        std::vector<unsigned char> bytes = std::vector<unsigned char>(std::size_t{1} << 16);
        std::size_t pos = 0;
        std::size_t len = 0;
        int error = 0;
        bool ended = false;

        bool ready() const
        {
            return pos < len || ended;
        }
    };
    std::shared_ptr<Shared> shared_;
};
#endif

void catch_interrupt()
{
    std::signal(SIGINT, &on_interrupt);
}

FollowSource::FollowSource(std::FILE *file, std::string path, Fill fill)
    : file_(file), path_(std::move(path)), fill_(fill)
{
    struct stat status {};
    regular_ = fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode);
#ifdef _WIN32
    if (!regular_ && fill_ == Fill::some) {
        pipe_ = std::make_unique<PipeReader>(file_);
    }
#endif
    const off_t at = ftello(file_);
    position_ = at > 0 ? static_cast<std::uint64_t>(at) : 0;
#ifdef __linux__
    if (regular_) {
        notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        watch();
    }
#endif
}

FollowSource::~FollowSource()
{
#ifdef __linux__
    if (notify_ >= 0) {
        close(notify_);
    }
#endif
    if (owned_) {
        std::fclose(file_);
    }
}

void FollowSource::watch()
{
#ifdef __linux__
    if (notify_ < 0) {
        return;
    }
    if (watch_ >= 0) {
        inotify_rm_watch(notify_, watch_);
    }
    // The open file by its name; a new file at the name is found by looking.
    const std::string name = path_.empty() ? "/proc/self/fd/0" : path_;
    watch_ = inotify_add_watch(notify_, name.c_str(),
                               IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
#endif
}

bool FollowSource::interrupted() const
{
    return interrupt_seen != 0;
}

std::size_t FollowSource::read(unsigned char *buffer, std::size_t size)
{
    restarted_ = nullptr;
    if (!regular_ && fill_ == Fill::some) {
        // A pipe is read as its bytes arrive, not until the buffer is full.
        if (!pipe_ready(0)) {
            std::fflush(stdout); // what was written reaches its reader while this one waits
        }
#ifdef _WIN32
        const std::size_t got = error_ == 0 ? pipe_->read(buffer, size, error_) : 0;
#else
        const std::size_t got = error_ == 0 ? read_arrived(file_, buffer, size, error_) : 0;
#endif
        position_ += got;
        return got;
    }
    std::size_t got = 0;
    while (error_ == 0 && got < size) {
        errno = 0;
        const std::size_t n = std::fread(buffer + got, 1, size - got, file_);
        got += n;
        position_ += n;
        if (got == size || (got > 0 && fill_ == Fill::some)) {
            break;
        }
        if (std::ferror(file_) != 0) {
            error_ = errno != 0 ? errno : EIO;
            break;
        }
        // At the end: a pipe's is final; a file's waits for more.
        std::clearerr(file_);
        if (!regular_ || !wait()) {
            if (restarted_ != nullptr) {
                return 0; // the bytes of a file gone
            }
            break;
        }
        // A seek forgets the end met: Windows runtimes keep their own mark
        // of it on the descriptor, which clearerr leaves, and read nothing
        // more until the file position is set.
        fseeko(file_, static_cast<off_t>(position_), SEEK_SET);
    }
    return got;
}

bool FollowSource::pipe_ready(int milliseconds)
{
#ifdef _WIN32
    return fill_ != Fill::some || pipe_->arrives_within(milliseconds);
#else
    return pipe_arrives_within(file_, milliseconds);
#endif
}

bool FollowSource::arrives_within(int milliseconds)
{
    if (error_ != 0 || interrupt_seen != 0) {
        return true; // a read comes short at once
    }
    if (!regular_) {
        if (pipe_ready(0)) {
            return true;
        }
        std::fflush(stdout);
        return pipe_ready(milliseconds);
    }
    if (const std::optional<FileState> open = open_file_state(file_);
        open && open->size == position_) {
        std::fflush(stdout);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const std::optional<FileState> open = open_file_state(file_);
        if (!open || open->size != position_) {
            return true;
        }
        if (!path_.empty()) {
            const std::optional<FileId> named = named_file_id(path_);
            if (named && *named != open->id) {
                return true; // a read finds the file at the name
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        const int step = static_cast<int>(std::min<std::int64_t>(left, 25));
#ifdef __linux__
        if (notify_ >= 0 && watch_ >= 0) {
            pollfd ready{notify_, POLLIN, 0};
            if (poll(&ready, 1, step) > 0) {
                char events[4096];
                while (::read(notify_, events, sizeof events) > 0) {
                }
            }
            continue;
        }
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
    }
}

bool FollowSource::wait()
{
    // What was written so far reaches its reader while this one waits.
    std::fflush(stdout);
    for (;;) {
        if (interrupt_seen != 0) {
            return false;
        }
        const std::optional<FileState> open = open_file_state(file_);
        if (open && open->size < position_) {
            std::fseek(file_, 0, SEEK_SET);
            position_ = 0;
            restarted_ = "truncated";
            return false;
        }
        // What the open file holds is read first, even when another file
        // has taken its name: what was written before a rotation is not lost.
        if (open && open->size > position_) {
            return true;
        }
        if (open && !path_.empty()) {
            const std::optional<FileId> named = named_file_id(path_);
            if (named && *named != open->id) {
                if (std::FILE *next = open_file(path_)) {
                    if (owned_) {
                        std::fclose(file_);
                    }
                    file_ = next;
                    owned_ = true;
                    position_ = 0;
                    watch();
                    restarted_ = "replaced";
                    return false;
                }
            }
        }
#ifdef __linux__
        if (notify_ >= 0 && watch_ >= 0) {
            pollfd ready{notify_, POLLIN, 0};
            if (poll(&ready, 1, kWaitMilliseconds) > 0) {
                char events[4096];
                while (::read(notify_, events, sizeof events) > 0) {
                }
            }
            continue;
        }
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMilliseconds));
    }
}

} // namespace qaxdbg
