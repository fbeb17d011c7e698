// Threads printing records to one stream, each call with the stream's lock
// held around it as README shows, so that a record's lines stay together:
//   locked_threads THREADS RECORDS
// Each of THREADS threads prints RECORDS pairs of a V_ERR and a V_FRAME to
// standard output, their values telling thread and record apart.
#include <QaxDbg.h>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void lock(std::FILE *stream)
{
#ifdef _WIN32
    _lock_file(stream);
#else
    flockfile(stream);
#endif
}

void unlock(std::FILE *stream)
{
#ifdef _WIN32
    _unlock_file(stream);
#else
    funlockfile(stream);
#endif
}

void print_records(int thread, int records)
{
    for (int i = 0; i < records; ++i) {
        V_ERR err{};
        err.error_stn = static_cast<uint16_t>(thread);
        err.rqid = thread * 100000 + i;
        V_FRAME frame{};
        frame.request_id = thread * 100000 + i;
        frame.src_stn = static_cast<uint16_t>(thread);
        lock(stdout);
        fPrint_V_ERR(stdout, &err);
        unlock(stdout);
        lock(stdout);
        fPrint_V_FRAME(stdout, &frame);
        unlock(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: locked_threads THREADS RECORDS\n", stderr);
        return 2;
    }
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY); // the bytes the printers write, as on Linux
#endif
    const int threads = std::atoi(argv[1]);
    const int records = std::atoi(argv[2]);
    std::vector<std::thread> running;
    running.reserve(static_cast<std::size_t>(threads > 0 ? threads : 0));
    for (int t = 0; t < threads; ++t) {
        running.emplace_back(print_records, t, records);
    }
    for (std::thread &thread : running) {
        thread.join();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
