// qaxdbg scan on several threads: a regular file's log cut into chunks
// (scan/chunk_scan.hpp), their scans run on the worker ring, what each of
// their steps writes kept in the chunk's slot until the chunks are joined
// into the steps of one scan and written in order.
//
// Memory: at most 2 x jobs chunks are held, each the output of its steps
// (about that of a chunk's bytes of log, and of the lines its scan reads
// past it) and a few dozen bytes a step (a step a line at most).
#ifndef QAXDBG_TOOL_SCAN_THREADS_HPP
#define QAXDBG_TOOL_SCAN_THREADS_HPP

#include "input_file.hpp"
#include "progress.hpp"
#include "scan/chunk_scan.hpp"
#include "scan_output.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace qaxdbg {

using RendererFactory = std::function<std::unique_ptr<StepRenderer>()>;

// Whether the log in input can be scanned on threads: a regular file (from
// where it stands), not compressed, that can be cut into chunks.
bool scans_on_threads(const Input &input);

// Scans the log of input on jobs threads, chunk_bytes a chunk (0: by the
// log's size), writing what one thread writes, the chunks written shown by
// progress, and counting the steps in tally: kSuccess when the log was read
// to its end, else after a message the exit status (a read or write error).
// With prefix, the log's lines without the logger's prefix they have.
int scan_on_threads(const Input &input, unsigned jobs, std::uint64_t chunk_bytes,
                    const RendererFactory &renderers, Progress &progress,
                    const qax::LinePrefix *prefix, ScanTally &tally);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_SCAN_THREADS_HPP
