#include "dump_blocks.hpp"

#include "dump/dump.hpp"

#include <algorithm>

namespace qaxdbg {
namespace {

// Both buffers start on a cache line. The text starts 2 KiB and a cache
// line past a 4 KiB distance from the chunk: the line being written and the
// bytes read next are then far apart in the low 12 address bits, where the
// processor compares a load with the stores before it (a load that seems to
// hit a store waits for it). Left to the allocator the distance is whatever
// the heap's state makes it, and the dump's speed with it.
constexpr std::size_t kAlignment = 64;
constexpr std::size_t kTextOffset = 2048 + kAlignment;

std::size_t round_up(std::size_t size)
{
    return (size + 4095) / 4096 * 4096;
}

} // namespace

DumpBlocks::DumpBlocks(std::size_t chunk_bytes)
    : chunk_bytes_(chunk_bytes),
      storage_(new unsigned char[kAlignment + round_up(chunk_bytes) + kTextOffset +
                                 qax::dump_text_capacity(chunk_bytes)])
{
    const auto start = reinterpret_cast<std::uintptr_t>(storage_.get());
    chunk_ = storage_.get() + (kAlignment - start % kAlignment) % kAlignment;
    text_ = reinterpret_cast<char *>(chunk_ + round_up(chunk_bytes) + kTextOffset);
}

bool DumpBlocks::write(std::FILE *stream, const unsigned char *bytes, std::size_t length,
                       std::uint32_t address)
{
    length = std::min(length, chunk_bytes_);
    const std::size_t size = qax::render_dump_lines(text_, bytes, length, address);
    return std::fwrite(text_, 1, size, stream) == size;
}

} // namespace qaxdbg
