// What a stream opened in text mode stores on Windows. The library writes
// "\n" alone; the C runtime turns each one into "\r\n" on its way into a
// text-mode file, and back when the file is read in text mode. Every other
// test opens its streams in binary mode, so that the bytes are the library's.
#include "QaxDbg.h"
#include "support/capture.hpp"
#include "support/files.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(WindowsTextMode, StoresEachLineEndAsCarriageReturnLineFeed)
{
    V_FRAME frame{};
    frame.request_id = 42;
    const std::string written = qaxtest::capture([&](FILE *out) { fPrint_V_FRAME(out, &frame); });
    ASSERT_EQ(written.substr(0, 33), "Request ID      : 0x0000002A(42)\n");

    const std::string path = qaxtest::temp_path("text");
    std::FILE *text = std::fopen(path.c_str(), "w");
    ASSERT_NE(text, nullptr);
    fPrint_V_FRAME(text, &frame);
    std::fclose(text);

    const std::string stored = qaxtest::read_file(path, "rb");
    EXPECT_EQ(stored.substr(0, 34), "Request ID      : 0x0000002A(42)\r\n");
    EXPECT_EQ(stored, qaxtest::with_crlf(written));
    EXPECT_EQ(qaxtest::read_file(path, "r"), written);
    std::remove(path.c_str());
}

} // namespace
