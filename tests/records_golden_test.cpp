// The long records, V_SINF (352 lines) and V_LOG (47 lines), against
// committed golden files: a zero record, all bytes 0xFF, and a byte ramp
// (byte k holds k mod 256, so every line shows the bytes of its own field).
#include "QaxDbg.h"
#include "support/capture.hpp"
#include "support/files.hpp"
#include "support/records.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

enum class Fill { zero, all_ff, ramp };

template <typename R> R make(Fill fill)
{
    return fill == Fill::zero   ? qaxtest::filled<R>(0)
           : fill == Fill::ramp ? qaxtest::ramp<R>()
                                : qaxtest::filled<R>(0xFF);
}

// Prints a record of type R, filled as asked, with its exported printer.
template <typename R, void(QAXDBG_CALL *Print)(FILE *, const R *)> std::string print(Fill fill)
{
    const R record = make<R>(fill);
    return qaxtest::capture([&](FILE *out) { Print(out, &record); });
}

struct GoldenCase {
    const char *file;
    std::string (*print)(Fill);
    Fill fill;
    std::size_t lines;
};

std::size_t lines_of(const std::string &text)
{
    std::size_t n = 0;
    for (const char c : text) {
        n += c == '\n' ? 1 : 0;
    }
    return n;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesFile)
{
    const std::string out = GetParam().print(GetParam().fill);
    EXPECT_EQ(lines_of(out), GetParam().lines);
    EXPECT_EQ(out, qaxtest::golden(GetParam().file));
}

constexpr auto print_sinf = print<V_SINF, fPrint_V_SINF>;
constexpr auto print_log = print<V_LOG, fPrint_V_LOG>;

const GoldenCase kCases[] = {
    {"v_sinf_zero.txt", print_sinf, Fill::zero, 352},
    {"v_sinf_ff.txt", print_sinf, Fill::all_ff, 352},
    {"v_sinf_ramp.txt", print_sinf, Fill::ramp, 352},
    {"v_log_zero.txt", print_log, Fill::zero, 47},
    {"v_log_ff.txt", print_log, Fill::all_ff, 47},
    {"v_log_ramp.txt", print_log, Fill::ramp, 47},
};

INSTANTIATE_TEST_SUITE_P(Records, Golden, ::testing::ValuesIn(kCases), [](const auto &info) {
    const std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

} // namespace
