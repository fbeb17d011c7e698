// Bytes read at any place of an input, by several threads at once: what a
// log scanned in chunks is read from (each chunk's scan reads its own range).
#ifndef QAXDBG_SCAN_POSITIONED_SOURCE_HPP
#define QAXDBG_SCAN_POSITIONED_SOURCE_HPP

#include "input/reader.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace qax {

class PositionedSource {
  public:
    virtual ~PositionedSource() = default;
    // Reads up to size bytes from offset pos into buffer and returns how
    // many it read: fewer than size only at the end of the input, or when
    // the read failed (error then holds its errno). Safe to call from
    // several threads at once.
    virtual std::size_t read_at(std::uint64_t pos, unsigned char *buffer, std::size_t size,
                                int &error) const = 0;

  protected:
    PositionedSource() = default;
    PositionedSource(const PositionedSource &) = default;
    PositionedSource &operator=(const PositionedSource &) = default;
};

// Bytes in memory.
class MemoryPositions final : public PositionedSource {
  public:
    explicit MemoryPositions(std::span<const unsigned char> bytes) : bytes_(bytes)
    {
    }
    std::size_t read_at(std::uint64_t pos, unsigned char *buffer, std::size_t size,
                        int & /*error*/) const override
    {
        if (pos >= bytes_.size()) {
            return 0;
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - pos));
        std::memcpy(buffer, bytes_.data() + pos, n);
        return n;
    }

  private:
    std::span<const unsigned char> bytes_;
};

// The bytes of a positioned source from pos up to end (kToItsEnd: its end),
// read front to back.
class PositionedRange final : public ByteSource {
  public:
    static constexpr std::uint64_t kToItsEnd = std::numeric_limits<std::uint64_t>::max();

    PositionedRange(const PositionedSource &source, std::uint64_t pos, std::uint64_t end)
        : source_(source), pos_(pos), end_(end)
    {
    }
    std::size_t read(unsigned char *buffer, std::size_t size) override
    {
        if (error_ != 0 || pos_ >= end_) {
            return 0;
        }
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - pos_));
        const std::size_t got = source_.read_at(pos_, buffer, want, error_);
        pos_ += got;
        return got;
    }
    bool failed() const override
    {
        return error_ != 0;
    }
    int error() const
    {
        return error_;
    }

  private:
    const PositionedSource &source_;
    std::uint64_t pos_;
    std::uint64_t end_;
    int error_ = 0;
};

} // namespace qax

#endif // QAXDBG_SCAN_POSITIONED_SOURCE_HPP
