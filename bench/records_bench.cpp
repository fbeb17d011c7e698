// The record printers' cost against the bare formatted writes they make.
//
// For every type of the record catalog two benchmarks run side by side:
//
//   print/TYPE     the exported fPrint_TYPE into the null device through a
//                  real FILE*;
//   baseline/TYPE  the same fprintf calls with the same formats and values,
//                  worked out beforehand from the type's lines (the line
//                  model) and replayed straight to the same FILE*.
//
// Their ratio is what the library adds to the runtime's formatted output
// (bench/compare_dumps.sh reports it). Before timing, each pair's output is
// compared byte for byte, so the baseline is known to make exactly the
// printer's writes. Counters: records and field lines per second.
//
// fPrint_QAX_V_TDR writes to standard output, so while a benchmark runs file
// descriptor 1 points at the same null device (the benchmark's own report
// is written between runs, when it is restored).
#include "QaxDbg.h"
#include "null_device.hpp"
#include "output/lines.hpp"
#include "records/catalog.hpp"
#include "support/exported_printers.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define qax_dup _dup
#define qax_dup2 _dup2
#define qax_close _close
#define qax_fileno _fileno
#else
#include <unistd.h>
#define qax_dup dup
#define qax_dup2 dup2
#define qax_close close
#define qax_fileno fileno
#endif

namespace {

// ---- The exported printers, by type name ----

using Printer = void (*)(std::FILE *stream, const void *record);

Printer exported_printer(std::string_view name)
{
    for (const qaxtest::ExportedPrinter &e : qaxtest::kExportedPrinters) {
        if (name == e.name) {
            return e.print;
        }
    }
    return nullptr;
}

// ---- The baseline: a record's writes, worked out beforehand ----

// One formatted write: its format and its arguments, all computed.
struct Write {
    const char *format;
    unsigned count; // arguments used
    unsigned args[qax::kMaxLineArgs];
    bool to_stdout;
};

// The writes the type's printer makes for record: one per line of the line
// model.
void plan_record(std::vector<Write> &plan, const qax::RecordDescriptor &type, const void *record)
{
    qax::LineCursor lines(type, record);
    qax::Line line;
    while (lines.next(line)) {
        Write w{line.format, line.count, {}, line.to_stdout};
        for (unsigned a = 0; a < line.count; ++a) {
            w.args[a] = line.args[a].value;
        }
        plan.push_back(w);
    }
}

// The formats come from the catalog's lines, whose conversions are checked at
// compile time against these very arguments (a text line has none); hence
// no literal format here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
void replay(std::FILE *stream, const std::vector<Write> &plan)
{
    for (const Write &w : plan) {
        std::FILE *out = w.to_stdout ? stdout : stream;
        const unsigned *a = w.args;
        switch (w.count) {
        case 0:
            std::fprintf(out, w.format);
            break;
        case 1:
            std::fprintf(out, w.format, a[0]);
            break;
        case 2:
            std::fprintf(out, w.format, a[0], a[1]);
            break;
        case 3:
            std::fprintf(out, w.format, a[0], a[1], a[2]);
            break;
        case 4:
            std::fprintf(out, w.format, a[0], a[1], a[2], a[3]);
            break;
        default:
            std::fprintf(out, w.format, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                         a[10], a[11]);
            break;
        }
    }
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// ---- Streams ----

// Points file descriptor 1 at target's file while it lives.
class StdoutTo {
  public:
    explicit StdoutTo(std::FILE *target)
    {
        std::fflush(stdout);
        saved_ = qax_dup(1);
        qax_dup2(qax_fileno(target), 1);
    }
    ~StdoutTo()
    {
        std::fflush(stdout);
        qax_dup2(saved_, 1);
        qax_close(saved_);
    }
    StdoutTo(const StdoutTo &) = delete;
    StdoutTo &operator=(const StdoutTo &) = delete;

  private:
    int saved_;
};

// Everything that write puts on a stream or on standard output.
template <typename Write> std::string output_of(Write write)
{
    std::FILE *file = std::tmpfile();
    if (file == nullptr) {
        return {};
    }
    {
        const StdoutTo redirect(file);
        write(file);
        std::fflush(file);
    }
    std::string bytes;
    std::rewind(file);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
    }
    std::fclose(file);
    return bytes;
}

// ---- One benchmark case per record type ----

struct Case {
    std::vector<std::uint64_t> storage; // the record, eight-byte aligned
    const unsigned char *record = nullptr;
    Printer print = nullptr;
    std::vector<Write> plan;
    std::size_t lines = 0; // of one record's output
    std::size_t bytes = 0;
    const char *error = nullptr;
};

// A record of random bytes (the same every run); an envelope carries a frame.
Case make_case(const qax::RecordDescriptor &type)
{
    Case c;
    c.storage.resize((type.size + 7) / 8);
    std::mt19937_64 generator(20240601u);
    for (std::uint64_t &word : c.storage) {
        word = generator();
    }
    auto *record = reinterpret_cast<unsigned char *>(c.storage.data());
    c.record = record;
    // A carrier carries the first type it can (an envelope a frame): its
    // head's first member is the selector, tried from 1 up.
    qax::Carried carried{};
    for (std::int32_t selector = 1;
         qax::carried_by(type, record, carried) && carried.type == nullptr && selector < 16;
         ++selector) {
        const qax::FieldRow &head = type.rows[0];
        std::memcpy(record + head.offset, &selector,
                    std::min<std::size_t>(head.width, sizeof selector));
    }
    c.print = exported_printer(type.name);
    if (c.print == nullptr) {
        c.error = "no exported printer of that name";
        return c;
    }
    plan_record(c.plan, type, record);
    const std::string printed = output_of([&](std::FILE *f) { c.print(f, c.record); });
    const std::string replayed = output_of([&](std::FILE *f) { replay(f, c.plan); });
    if (printed.empty() || printed != replayed) {
        c.error = "the baseline's output differs from the printer's";
        return c;
    }
    for (const char ch : printed) {
        c.lines += ch == '\n' ? 1 : 0;
    }
    c.bytes = printed.size();
    return c;
}

// Runs body(state, sink, c) with the case of type and the null device as sink
// (and as standard output).
template <typename Body>
void with_case(benchmark::State &state, const qax::RecordDescriptor *type, Body body)
{
    const Case c = make_case(*type);
    if (c.error != nullptr) {
        state.SkipWithError(c.error);
        return;
    }
    std::FILE *sink = std::fopen(kNullDevice, "w");
    if (sink == nullptr) {
        state.SkipWithError("cannot open the null device");
        return;
    }
    {
        const StdoutTo redirect(sink);
        body(state, sink, c);
        std::fflush(sink);
    }
    std::fclose(sink);
}

void set_rates(benchmark::State &state, const Case &c)
{
    const auto records = static_cast<double>(state.iterations());
    state.counters["records"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
    state.counters["lines"] =
        benchmark::Counter(records * static_cast<double>(c.lines), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.bytes));
}

void BM_Print(benchmark::State &state, const qax::RecordDescriptor *type)
{
    with_case(state, type, [](benchmark::State &s, std::FILE *sink, const Case &c) {
        for (auto _ : s) {
            c.print(sink, c.record);
        }
        set_rates(s, c);
    });
}

void BM_Baseline(benchmark::State &state, const qax::RecordDescriptor *type)
{
    with_case(state, type, [](benchmark::State &s, std::FILE *sink, const Case &c) {
        for (auto _ : s) {
            replay(sink, c.plan);
        }
        set_rates(s, c);
    });
}

// The printer's time over the baseline's, measured in pairs: each iteration
// times a batch of records through the printer and the same batch through
// the baseline, in alternating order, and the counter "ratio" is the median
// of the pairs' ratios. Both halves of a pair meet the same machine, so the
// ratio holds steady on a busy one where the separate runs above drift.
void BM_Overhead(benchmark::State &state, const qax::RecordDescriptor *type)
{
    with_case(state, type, [](benchmark::State &s, std::FILE *sink, const Case &c) {
        using Clock = std::chrono::steady_clock;
        // About 64 lines a batch, so that reading the clock costs nothing.
        const std::size_t batch = std::max<std::size_t>(1, 64 / c.lines);
        const auto timed = [&](auto write) {
            const Clock::time_point start = Clock::now();
            for (std::size_t i = 0; i < batch; ++i) {
                write();
            }
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        const auto printer = [&] { c.print(sink, c.record); };
        const auto baseline = [&] { replay(sink, c.plan); };
        std::vector<double> ratios;
        double printer_seconds = 0;
        double baseline_seconds = 0;
        bool printer_first = true;
        for (auto _ : s) {
            double p = 0;
            double b = 0;
            if (printer_first) {
                p = timed(printer);
                b = timed(baseline);
            } else {
                b = timed(baseline);
                p = timed(printer);
            }
            printer_first = !printer_first;
            printer_seconds += p;
            baseline_seconds += b;
            ratios.push_back(b > 0 ? p / b : 1.0);
        }
        if (ratios.empty()) {
            return;
        }
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        const double records = static_cast<double>(s.iterations() * batch);
        s.counters["ratio"] = *middle;
        s.counters["print_ns"] = 1e9 * printer_seconds / records;
        s.counters["baseline_ns"] = 1e9 * baseline_seconds / records;
    });
}

// print/TYPE, baseline/TYPE and overhead/TYPE together, in catalog order.
const bool registered = [] {
    for (const qax::RecordDescriptor *type : qax::record_types()) {
        const std::string name = type->name;
        benchmark::RegisterBenchmark(("print/" + name).c_str(), BM_Print, type);
        benchmark::RegisterBenchmark(("baseline/" + name).c_str(), BM_Baseline, type);
        benchmark::RegisterBenchmark(("overhead/" + name).c_str(), BM_Overhead, type);
    }
    return true;
}();

} // namespace
