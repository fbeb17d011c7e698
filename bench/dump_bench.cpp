// The hex dump's speed: fDumpData into the null device through a real FILE*,
// and the line renderer alone. Bytes per second of input.
#include "QaxDbg.h"
#include "dump/dump.hpp"
#include "null_device.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Both benchmarks take their input from one fixed-seed generator before their timed loops start,
// so each run formats the same bytes and generating them adds nothing to the measured time.
std::vector<unsigned char> random_bytes(std::size_t size)
{
    std::mt19937 generator(20240601u);
    std::vector<unsigned char> data(size);
    for (unsigned char &byte : data) {
        byte = static_cast<unsigned char>(generator());
    }
    return data;
}

void BM_DumpData(benchmark::State &state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<unsigned char> data = random_bytes(size);
    std::FILE *sink = std::fopen(kNullDevice, "wb");
    if (sink == nullptr) {
        state.SkipWithError("cannot open the null device");
        return;
    }
    for (auto _ : state) {
        // The final 0 turns paging off; the length is an int32_t, which the largest size below,
        // 1048576, fits.
        fDumpData(sink, data.data(), 0x00401000u, static_cast<int32_t>(size), 0);
    }
    std::fclose(sink);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}
// At 16 bytes a line these are dumps of 1, 256 and 65536 lines, so the smallest shows the cost per
// call.
BENCHMARK(BM_DumpData)->Arg(16)->Arg(4 << 10)->Arg(1 << 20);

void BM_RenderDumpLine(benchmark::State &state)
{
    const std::vector<unsigned char> data = random_bytes(16);
    char line[qax::kDumpLineBufferSize];
    std::uint32_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qax::render_dump_line(line, data.data(), 16, address));
        // Nothing here reads the rendered line, so this keeps its writes from being optimised
        // away.
        benchmark::ClobberMemory();
        // Stepping the address varies the digits rendered; being unsigned, it wraps from
        // 0xFFFFFFF0 to 0.
        address += 16;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 16);
}
BENCHMARK(BM_RenderDumpLine);

} // namespace
