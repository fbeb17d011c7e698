// What the first bytes of an input look like when they are no text a log
// would hold: compressed data, UTF-16 text without a byte-order mark, or
// binary data. scan says so when it finds no block.
#ifndef QAXDBG_TOOL_INPUT_KIND_HPP
#define QAXDBG_TOOL_INPUT_KIND_HPP

#include <span>

namespace qaxdbg {

// "gzip-compressed data", "UTF-16LE text without a byte-order mark",
// "binary data", ...; null for text, or for too few bytes to tell.
const char *input_looks_like(std::span<const unsigned char> head);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_INPUT_KIND_HPP
