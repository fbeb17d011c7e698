/*
 * Renders a chunk of dump lines into one reused buffer and sends it with a single fwrite.
 */
#include "dump_blocks.hpp"

#include "dump/dump.hpp"

#include <algorithm>

namespace qaxdbg {

DumpBlocks::DumpBlocks(std::size_t chunk_bytes)
    : chunk_bytes_(chunk_bytes), text_(qax::dump_text_capacity(chunk_bytes))
{
}

bool DumpBlocks::write(std::FILE *stream, const unsigned char *bytes, std::size_t length,
                       std::uint32_t address)
{
    // text_ is sized for one chunk, so bytes beyond chunk_bytes_ are left out.
    length = std::min(length, chunk_bytes_);
    const std::size_t size = qax::render_dump_lines(text_.data(), bytes, length, address);
    return std::fwrite(text_.data(), 1, size, stream) == size;
}

} // namespace qaxdbg
