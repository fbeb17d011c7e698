// Streams whose writes fail: a file on /dev/full (no space left) and a pipe
// whose reader has gone (broken pipe, SIGPIPE ignored). A printer or dump
// given such a stream goes through all its lines and returns as usual; it
// reads only its record, writes nothing but the stream, and the next call,
// on the same stream or a sound one, works as before.
//
// Linux only: /dev/full, pipes and guard pages are POSIX; the Windows build
// has no such device.
#ifndef _WIN32

#include "QaxDbg.h"
#include "support/capture.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Memory for records that ends where a no-access page begins, and that is
// itself read-only while the call runs: a read past the record or any write
// into it faults at once.
class GuardedBytes {
  public:
    explicit GuardedBytes(const std::vector<unsigned char> &bytes)
        : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
          data_pages_((bytes.size() + page_ - 1) / page_ + 1), size_(bytes.size())
    {
        const std::size_t total = (data_pages_ + 1) * page_;
        void *map =
            mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            throw std::runtime_error("mmap failed");
        }
        base_ = static_cast<unsigned char *>(map);
        std::memcpy(data(), bytes.data(), bytes.size());
        mprotect(base_, data_pages_ * page_, PROT_READ);
        mprotect(base_ + data_pages_ * page_, page_, PROT_NONE);
    }
    ~GuardedBytes()
    {
        munmap(base_, (data_pages_ + 1) * page_);
    }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    unsigned char *data() const
    {
        return base_ + data_pages_ * page_ - size_;
    }

  private:
    std::size_t page_;
    std::size_t data_pages_;
    std::size_t size_;
    unsigned char *base_ = nullptr;
};

template <typename Record> std::vector<unsigned char> pattern_bytes(unsigned char seed)
{
    std::vector<unsigned char> bytes(sizeof(Record));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(seed + i * 13);
    }
    return bytes;
}

// One call of the library on a stream, with its record in guarded memory.
struct Call {
    const char *name;
    std::vector<unsigned char> bytes;
    std::function<void(FILE *, const unsigned char *)> run;
};

std::vector<Call> calls()
{
    std::vector<Call> all;
    all.push_back({"V_SINF", pattern_bytes<V_SINF>(0x80), [](FILE *out, const unsigned char *b) {
                       fPrint_V_SINF(out, reinterpret_cast<const V_SINF *>(b));
                   }});
    for (std::int32_t type : {1, 3, 4, 7, 5}) {
        // An envelope given only as many bytes as its printer reads.
        std::vector<unsigned char> bytes = pattern_bytes<V_READ>(0x11);
        std::memcpy(bytes.data(), &type, sizeof type);
        const std::size_t read_size = type == 1   ? 40
                                      : type == 3 ? 24
                                      : type == 4 ? 48
                                      : type == 7 ? 16
                                                  : 8;
        bytes.resize(read_size);
        all.push_back({"V_READ", bytes, [](FILE *out, const unsigned char *b) {
                           fPrint_V_READ(out, reinterpret_cast<const V_READ *>(b));
                       }});
    }
    std::vector<unsigned char> dump(16 * 40 + 3);
    for (std::size_t i = 0; i < dump.size(); ++i) {
        dump[i] = static_cast<unsigned char>(i);
    }
    all.push_back({"dump", dump, [size = dump.size()](FILE *out, const unsigned char *b) {
                       fDumpData(out, b, 0xFFFFFF00u, static_cast<std::int32_t>(size), 1);
                   }});
    all.push_back({"V_FRAME", pattern_bytes<V_FRAME>(0xF0), [](FILE *out, const unsigned char *b) {
                       fPrint_V_FRAME(out, reinterpret_cast<const V_FRAME *>(b));
                   }});
    // Every member at its widest: the longest text the calendar printers make.
    all.push_back({"SYSTEMTIME", std::vector<unsigned char>(sizeof(SYSTEMTIME), 0xFF),
                   [](FILE *out, const unsigned char *b) {
                       const auto *time = reinterpret_cast<const SYSTEMTIME *>(b);
                       PrintSystemTime(out, time);
                       PrintSystemTime_Date(out, time);
                       PrintSystemTime_Time(out, time);
                   }});
    return all;
}

class FailingStream : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override
    {
        old_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override
    {
        std::signal(SIGPIPE, old_sigpipe_);
    }

    // /dev/full, or the write end of a pipe whose read end is closed.
    static FILE *open_failing(bool pipe_stream, int &expected_errno)
    {
        if (!pipe_stream) {
            expected_errno = ENOSPC;
            return std::fopen("/dev/full", "wb");
        }
        expected_errno = EPIPE;
        int fds[2];
        if (pipe(fds) != 0) {
            return nullptr;
        }
        close(fds[0]);
        return fdopen(fds[1], "wb");
    }

  private:
    void (*old_sigpipe_)(int) = SIG_DFL;
};

// Unbuffered, every write of the library fails itself; with the stream's
// own buffer, the writes fail whenever the buffer fills. Either way each call
// goes through all its lines and returns.
TEST_P(FailingStream, EveryCallReturnsAndTheNextCallWorks)
{
    for (const Call &call : calls()) {
        SCOPED_TRACE(call.name);
        GuardedBytes record(call.bytes);
        const std::string expected =
            qaxtest::capture([&](FILE *out) { call.run(out, record.data()); });
        ASSERT_FALSE(expected.empty());

        for (const bool buffered : {false, true}) {
            SCOPED_TRACE(buffered ? "buffered" : "unbuffered");
            int expected_errno = 0;
            FILE *failing = open_failing(GetParam(), expected_errno);
            ASSERT_NE(failing, nullptr);
            if (!buffered) {
                std::setvbuf(failing, nullptr, _IONBF, 0);
            }
            errno = 0;
            call.run(failing, record.data());
            if (!buffered) {
                EXPECT_NE(std::ferror(failing), 0);
                EXPECT_EQ(errno, expected_errno);
            }
            // The same stream again, its error still standing, and once cleared.
            call.run(failing, record.data());
            std::clearerr(failing);
            call.run(failing, record.data());
            // What is still buffered cannot be written either.
            EXPECT_TRUE(std::fflush(failing) != 0 || std::ferror(failing) != 0);
            std::fclose(failing);
        }

        // Nothing is left over: a sound stream gets exactly the usual bytes.
        EXPECT_EQ(qaxtest::capture([&](FILE *out) { call.run(out, record.data()); }), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, FailingStream, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "BrokenPipe" : "DevFull";
                         });

} // namespace

#endif // _WIN32
