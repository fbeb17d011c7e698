// Dump lines written in large blocks, for output that cannot page (a file or
// a pipe): the lines of a chunk are rendered back to back by the library's
// line renderer and go out in one write, the bytes of fDumpData without
// paging.
#ifndef QAXDBG_TOOL_DUMP_BLOCKS_HPP
#define QAXDBG_TOOL_DUMP_BLOCKS_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace qaxdbg {

class DumpBlocks {
  public:
    // For chunks of at most chunk_bytes bytes.
    explicit DumpBlocks(std::size_t chunk_bytes);

    // Room for a chunk of chunk_bytes bytes, placed beside the text on
    // purpose (see the constructor): read the chunk there.
    unsigned char *chunk() noexcept
    {
        return chunk_;
    }

    // Writes the lines of length bytes (at most chunk_bytes), the first
    // shown at address, to stream. A chunk followed by another holds a
    // multiple of 16 bytes (see qax::dump_lines). False when the write failed.
    bool write(std::FILE *stream, const unsigned char *bytes, std::size_t length,
               std::uint32_t address);

  private:
    std::size_t chunk_bytes_;
    std::unique_ptr<unsigned char[]> storage_;
    unsigned char *chunk_ = nullptr;
    char *text_ = nullptr;
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_DUMP_BLOCKS_HPP
