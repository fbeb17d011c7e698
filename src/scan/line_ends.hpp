// The line ends of a log from a place on, one after another, found where a
// log is cut into chunks: each "\n", and the text of the line it ends while
// that line may still be a block's (normal_line reads it as the window does).
#ifndef QAXDBG_SCAN_LINE_ENDS_HPP
#define QAXDBG_SCAN_LINE_ENDS_HPP

#include "scan/line_window.hpp"
#include "scan/positioned_source.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace qax {

class LineEnds {
  public:
    LineEnds(const PositionedSource &source, std::uint64_t pos);

    // The place of the next "\n"; none at the end (or a failed read).
    std::optional<std::uint64_t> next();
    // The text of the line the last next() ended, without its "\n"; none
    // when it is longer than a block's line may be with a "\r" and prompts.
    std::optional<std::string_view> line() const;
    int error() const
    {
        return source_.error();
    }

  private:
    static constexpr std::size_t kLong = std::numeric_limits<std::size_t>::max();
    // A block's longest line with its "\r" and a page prompt or two.
    static constexpr std::size_t kKeep = 2 * kScanMaxLine;

    PositionedRange source_;
    std::uint64_t pos_; // of buffer_[0]
    std::vector<unsigned char> buffer_;
    std::size_t at_ = 0;
    std::size_t len_ = 0;
    std::size_t line_ = 0;     // where the line begun stands (kLong: too long to keep)
    std::size_t last_ = kLong; // the line last ended, up to last_end_
    std::size_t last_end_ = 0;
};

} // namespace qax

#endif // QAXDBG_SCAN_LINE_ENDS_HPP
