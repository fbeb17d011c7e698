// The platform's null device, where the benchmarks send their output
// through a real FILE*.
#ifndef QAXDBG_BENCH_NULL_DEVICE_HPP
#define QAXDBG_BENCH_NULL_DEVICE_HPP

#ifdef _WIN32
inline constexpr const char *kNullDevice = "NUL";
#else
inline constexpr const char *kNullDevice = "/dev/null";
#endif

#endif // QAXDBG_BENCH_NULL_DEVICE_HPP
