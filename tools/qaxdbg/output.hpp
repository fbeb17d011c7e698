// The tool's standard output: a large buffer when it is not a terminal.
#ifndef QAXDBG_TOOL_OUTPUT_HPP
#define QAXDBG_TOOL_OUTPUT_HPP

#include <cstddef>

namespace qaxdbg {

// The stream buffer of standard output when it is a file or a pipe: one
// write(2) per 64 KiB rather than per 4 KiB.
inline constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;

// Gives standard output its large buffer unless it is a terminal, where
// lines and page prompts keep appearing as they are written. Call before
// anything is written.
void buffer_output();

} // namespace qaxdbg

#endif // QAXDBG_TOOL_OUTPUT_HPP
