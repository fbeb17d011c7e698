/*
 * Prints a frame from C into a captured stream, then checks the struct size C reported and parts
 * of the text.
 */
#include "support/capture.hpp"

#include <gtest/gtest.h>

extern "C" int c_api_print_frame(FILE *stream);

TEST(CApi, HeaderCompilesAsCAndCallsAnExport)
{
    int size = 0;
    const std::string out = qaxtest::capture([&](FILE *f) { size = c_api_print_frame(f); });
    EXPECT_EQ(size, 32);
    EXPECT_EQ(out.substr(0, 32), "Request ID      : 0xFFFFFFFF(-1)");
    // 0x0102 is 258: the 1 of its high byte shows as D, the 2 of its low byte as S.
    EXPECT_NE(out.find("dest STN        :     0x0102(258)(D:1 S:2)\n"), std::string::npos);
}
