// Threads printing records to one stream at once, without a lock around the
// calls, so that their lines interleave (each line whole: the stream takes
// its own lock for each write):
//   unlocked_threads KINDS THREADS RECORDS [locked]
// Each of THREADS threads prints RECORDS records to standard output, their
// values telling thread and record apart: with KINDS "kinds", thread t
// prints V_ERR, V_STATUS or V_TIME by t % 3; with "same", every thread
// prints V_ERR. The threads print their records in step (all their i-th
// records, then all their i + 1-th), so that no thread's record waits for
// more than the others' one record each. With "locked", each call holds the
// stream's lock: the same records, each one's lines together.
#include <QaxDbg.h>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool locked = false;

// Holds each thread until all have come (a std::barrier of the mingw
// build never let its threads go under Wine).
class Step {
  public:
    explicit Step(int threads) : threads_(threads)
    {
    }
    void arrive_and_wait()
    {
        std::unique_lock lock(mutex_);
        const unsigned long round = round_;
        if (++arrived_ == threads_) {
            arrived_ = 0;
            ++round_;
            all_.notify_all();
            return;
        }
        all_.wait(lock, [&] { return round_ != round; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable all_;
    int threads_;
    int arrived_ = 0;
    unsigned long round_ = 0;
};

void lock(std::FILE *stream)
{
    if (locked) {
#ifdef _WIN32
        _lock_file(stream);
#else
        flockfile(stream);
#endif
    }
}

void unlock(std::FILE *stream)
{
    if (locked) {
#ifdef _WIN32
        _unlock_file(stream);
#else
        funlockfile(stream);
#endif
    }
}

void print_records(int kind, int thread, int records, Step &step)
{
    for (int i = 0; i < records; ++i) {
        const int id = thread * 100000 + i;
        lock(stdout);
        if (kind == 0) {
            V_ERR err{};
            err.error_stn = static_cast<uint16_t>(thread);
            err.rqid = id;
            fPrint_V_ERR(stdout, &err);
        } else if (kind == 1) {
            V_STATUS status{};
            status.src_stn = static_cast<uint16_t>(thread);
            status.cpu_sts1 = id;
            fPrint_V_STATUS(stdout, &status);
        } else {
            V_TIME time{};
            time.sec = static_cast<uint32_t>(id);
            time.master_stn = static_cast<uint16_t>(thread);
            fPrint_V_TIME(stdout, &time);
        }
        unlock(stdout);
        step.arrive_and_wait();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if ((argc != 4 && argc != 5) ||
        (std::strcmp(argv[1], "kinds") != 0 && std::strcmp(argv[1], "same") != 0) ||
        (argc == 5 && std::strcmp(argv[4], "locked") != 0)) {
        std::fputs("usage: unlocked_threads kinds|same THREADS RECORDS [locked]\n", stderr);
        return 2;
    }
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY); // the bytes the printers write, as on Linux
#endif
    const bool kinds = std::strcmp(argv[1], "kinds") == 0;
    const int threads = std::atoi(argv[2]);
    const int records = std::atoi(argv[3]);
    locked = argc == 5;
    Step step(threads > 0 ? threads : 1);
    std::vector<std::thread> running;
    running.reserve(static_cast<std::size_t>(threads > 0 ? threads : 0));
    for (int t = 0; t < threads; ++t) {
        running.emplace_back(print_records, kinds ? t % 3 : 0, t, records, std::ref(step));
    }
    for (std::thread &thread : running) {
        thread.join();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
