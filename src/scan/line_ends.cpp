/*
 * Searches a buffered log for each "\n" and gives its place in the log, keeping enough of the line
 * begun for line() to show its text. next() moves at_ through the buffer and refills it; line()
 * views what the last next() found.
 */
#include "scan/line_ends.hpp"

#include <cstring>

namespace qax {

LineEnds::LineEnds(const PositionedSource &source, std::uint64_t pos)
    : source_(source, pos, PositionedRange::kToItsEnd), pos_(pos), buffer_(std::size_t{1} << 16)
{
}

std::optional<std::uint64_t> LineEnds::next()
{
    for (;;) {
        if (at_ < len_) {
            const auto *start = buffer_.data() + at_;
            const auto *end =
                static_cast<const unsigned char *>(std::memchr(start, '\n', len_ - at_));
            if (end != nullptr) {
                const auto e = static_cast<std::size_t>(end - buffer_.data());
                last_ = line_;
                last_end_ = e;
                line_ = e + 1;
                at_ = e + 1;
                return pos_ + e;
            }
        }
        // The line begun is kept at the buffer's front while it may still
        // be a block's line.
        std::size_t keep = 0;
        // A longer tail is let go: line_ stays kLong until its "\n" is found, whose place is still
        // given, without a text.
        if (line_ != kLong && len_ - line_ <= kKeep) {
            keep = len_ - line_;
            std::memmove(buffer_.data(), buffer_.data() + line_, keep);
            line_ = 0;
        } else {
            line_ = kLong;
        }
        // pos_ stays the place of buffer_[0]: with 65536 bytes held and 100 kept, it grows by
        // 65436.
        pos_ += len_ - keep;
        at_ = keep;
        len_ = keep + source_.read(buffer_.data() + keep, buffer_.size() - keep);
        last_ = kLong;
        if (len_ == keep) {
            return std::nullopt;
        }
    }
}

// The view points into buffer_, so it holds only until next() is called again.
std::optional<std::string_view> LineEnds::line() const
{
    if (last_ == kLong) {
        return std::nullopt;
    }
    return std::string_view(reinterpret_cast<const char *>(buffer_.data()) + last_,
                            last_end_ - last_);
}

} // namespace qax
