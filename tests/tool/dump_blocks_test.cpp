// qaxdbg dump's block writer gives the bytes of one fDumpData call over the
// whole range, whatever the length, the address and the chunks it comes in.
#include "QaxDbg.h"
#include "dump_blocks.hpp"
#include "support/capture.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// The generator starts from the same fixed seed on each call, so a mismatch can be reproduced, and
// a shorter result is the beginning of a longer one.
std::vector<unsigned char> random_bytes(std::size_t size)
{
    std::mt19937 rng(17);
    std::vector<unsigned char> bytes(size);
    for (unsigned char &b : bytes) {
        b = static_cast<unsigned char>(rng());
    }
    return bytes;
}

// The range through DumpBlocks in chunks of chunk bytes (a multiple of 16),
// as qaxdbg dump streams a file.
std::string blocks(const std::vector<unsigned char> &bytes, std::size_t skip, std::size_t length,
                   std::uint32_t address, std::size_t chunk)
{
    return qaxtest::capture([&](std::FILE *out) {
        // One writer serves the whole range, so anything it carried over from one chunk into the
        // next would show in the text.
        qaxdbg::DumpBlocks writer(chunk);
        // A length of 0 writes nothing at all. Length 33 in chunks of 16 gives offsets 0, 16 and
        // 32, and the last write gets min(16, 1) = 1 byte.
        for (std::size_t offset = 0; offset < length; offset += chunk) {
            // The address wraps in 32 bits: from 0xFFFFFFF8, the chunk at offset 16 has address 8.
            // A failed assertion returns from the lambda only, which therefore has to return void.
            ASSERT_TRUE(writer.write(out, bytes.data() + skip + offset,
                                     std::min(chunk, length - offset),
                                     address + static_cast<std::uint32_t>(offset)));
        }
    });
}

std::string reference(const std::vector<unsigned char> &bytes, std::size_t skip, std::size_t length,
                      std::uint32_t address)
{
    return qaxtest::capture([&](std::FILE *out) {
        fDumpData(out, bytes.data() + skip, address, static_cast<int32_t>(length), 0);
    });
}

TEST(ToolDumpBlocks, EqualOneDumpCallOverLengthsAddressesSkipsAndChunks)
{
    // The size must cover the largest skip plus the largest length, 16 + 69,000 = 69,016; larger
    // entries below would read past the end.
    const std::vector<unsigned char> bytes = random_bytes(70'000);
    // Lengths on and beside the chunk sizes make the last chunk full, nearly full or tiny: 4097
    // bytes in chunks of 4096 end with a write of 1 byte.
    const std::size_t lengths[] = {0,   1,    15,   16,   17,   31,    32,    33,    255,
                                   256, 4095, 4096, 4097, 8191, 65535, 65536, 65537, 69'000};
    // With the last two addresses, ranges longer than 8 bytes and 1 byte run past 0xFFFFFFFF and
    // go on from 0.
    const std::uint32_t addresses[] = {0, 7, 0x00401000, 0xFFFFFFF8, 0xFFFFFFFF};
    const std::size_t skips[] = {0, 1, 13, 16};
    const std::size_t chunks[] = {16, 48, 4096, 65536};
    for (const std::size_t length : lengths) {
        for (const std::uint32_t address : addresses) {
            for (const std::size_t skip : skips) {
                const std::string want = reference(bytes, skip, length, address);
                for (const std::size_t chunk : chunks) {
                    ASSERT_EQ(blocks(bytes, skip, length, address, chunk), want)
                        << "length " << length << ", address " << address << ", skip " << skip
                        << ", chunks of " << chunk;
                }
            }
        }
    }
}

TEST(ToolDumpBlocks, ShowsEveryByteValueAsTheLibraryDoes)
{
    std::vector<unsigned char> bytes(256);
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        bytes[b] = static_cast<unsigned char>(b);
    }
    // The range crosses from 0x7FFFFFFF to 0x80000000 after 16 bytes, so addresses with the top
    // bit set are shown too.
    EXPECT_EQ(blocks(bytes, 0, bytes.size(), 0x7FFFFFF0, 256),
              reference(bytes, 0, bytes.size(), 0x7FFFFFF0));
}

TEST(ToolDumpBlocks, ReportsAFailedWrite)
{
    std::FILE *full = std::fopen("/dev/full", "wb");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Without a buffer the device's refusal reaches the write itself; otherwise the text could
    // wait in the stream and fail only at fclose, after the result was checked.
    std::setvbuf(full, nullptr, _IONBF, 0);
    const std::vector<unsigned char> bytes = random_bytes(64);
    qaxdbg::DumpBlocks writer(64);
    EXPECT_FALSE(writer.write(full, bytes.data(), bytes.size(), 0));
    std::fclose(full);
}

// A stream that takes the first 100 bytes and then fails, as a disk that
// fills up in the middle of a write.
TEST(ToolDumpBlocks, ReportsAWriteCutShort)
{
#if defined(__GLIBC__)
    int calls = 0;
    cookie_io_functions_t io{};
    // The lambda captures nothing because it must convert to a plain function pointer; the count
    // of calls reaches it through the cookie, so calls has to outlive the stream.
    io.write = [](void *cookie, const char *, std::size_t size) -> ssize_t {
        if ((*static_cast<int *>(cookie))++ == 0) {
            return static_cast<ssize_t>(std::min<std::size_t>(size, 100));
        }
        errno = ENOSPC;
        return -1;
    };
    std::FILE *stream = fopencookie(&calls, "w", io);
    ASSERT_NE(stream, nullptr);
    std::setvbuf(stream, nullptr, _IONBF, 0);
    const std::vector<unsigned char> bytes = random_bytes(64);
    qaxdbg::DumpBlocks writer(64);
    EXPECT_FALSE(writer.write(stream, bytes.data(), bytes.size(), 0));
    std::fclose(stream);
#else
    GTEST_SKIP() << "a stream of one's own needs glibc";
#endif
}

} // namespace
