#include "scan/line_window.hpp"

#include "input/dump_line.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace qax {

NormalLine normal_line(std::string_view raw, const LinePrefix *prefix, std::string &scratch)
{
    if (prefix == nullptr) {
        return normal_line(raw);
    }
    const std::string_view line = expand_tabs(raw, scratch);
    const std::optional<PrefixMatch> match = prefix->match(line);
    const std::size_t length = match ? match->length : 0;
    NormalLine normal = normal_line(line.substr(length));
    normal.prefix = line.substr(0, length);
    if (match) {
        normal.writer = line.substr(match->writer_begin, match->writer_length);
    }
    return normal;
}

NormalLine normal_line(std::string_view raw)
{
    NormalLine line{raw, false, false};
    std::string_view &text = line.text;
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    line.overlong = text.size() > kScanMaxLine;
    for (DumpPromptRead prompt = read_dump_prompt(text); prompt.kind != DumpPrompt::none;
         prompt = read_dump_prompt(text)) {
        line.after_quit = line.after_quit || prompt.kind == DumpPrompt::quit;
        text.remove_prefix(prompt.length);
    }
    return line;
}

namespace {

// The line's text as normal_line reads it.
void normalise(LogLine &line)
{
    const NormalLine normal = normal_line(line.text);
    const auto front = static_cast<std::size_t>(normal.text.data() - line.text.data());
    line.text.resize(front + normal.text.size());
    line.text.erase(0, front);
    line.overlong = line.overlong || normal.overlong;
    line.after_quit = normal.after_quit;
}

} // namespace

LineWindow::LineWindow(ByteSource &source, std::size_t capacity, std::uint64_t first_line,
                       const LinePrefix *prefix)
    : source_(source), ring_(std::bit_ceil(std::max<std::size_t>(capacity, 1))),
      mask_(ring_.size() - 1), capacity_(capacity), front_number_(first_line),
      buffer_(std::size_t{1} << 16), live_(source.comes_short()), prefix_(prefix)
{
    foreign_.overlong = true;
}

const LogLine *LineWindow::read_to(std::size_t k)
{
    if (k >= capacity_) {
        return nullptr;
    }
    while (size_ <= k) {
        if (!read_line(ring_[(head_ + size_) & mask_])) {
            return nullptr;
        }
        ++size_;
    }
    return &ring_[(head_ + k) & mask_];
}

void LineWindow::erase_front(std::size_t n)
{
    ring_[head_].text.erase(0, n);
}

void LineWindow::drop(std::size_t k)
{
    k = std::min(k, size_);
    head_ = (head_ + k) & mask_;
    size_ -= k;
    front_number_ += k;
}

bool LineWindow::fill()
{
    if (ended_) {
        return false;
    }
    pos_ = 0;
    len_ = source_.read(buffer_.data(), buffer_.size());
    if (len_ == 0) {
        ended_ = true;
    }
    return len_ != 0;
}

bool LineWindow::whole_line_buffered()
{
    for (;;) {
        const std::size_t held = len_ - pos_;
        if (ended_ || held == buffer_.size() ||
            std::memchr(buffer_.data() + pos_, '\n', held) != nullptr) {
            return true;
        }
        if (!patient_ && !source_.arrives_within(kQuietMilliseconds)) {
            quiet_ = true;
            return false;
        }
        // The line begun stays, and what comes is put after it.
        std::memmove(buffer_.data(), buffer_.data() + pos_, held);
        pos_ = 0;
        len_ = held;
        const std::size_t got = source_.read(buffer_.data() + held, buffer_.size() - held);
        if (got == 0) {
            ended_ = true;
        }
        len_ += got;
        patient_ = patient_ && got == 0;
    }
}

bool LineWindow::read_line(LogLine &line)
{
    if (live_ && (quiet_ || !whole_line_buffered())) {
        return false;
    }
    line.text.clear();
    line.overlong = false;
    line.after_quit = false;
    bool any = false;
    for (;;) {
        if (pos_ == len_ && !fill()) {
            break;
        }
        any = true;
        const unsigned char *start = buffer_.data() + pos_;
        const auto *end = static_cast<const unsigned char *>(std::memchr(start, '\n', len_ - pos_));
        const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - start) : len_ - pos_;
        // One byte past the limit is kept, so that a "\r" there can go.
        const std::size_t keep = prefix_ != nullptr ? kScanMaxPrefixedLine : kScanMaxLine + 1;
        const std::size_t room = keep - std::min(line.text.size(), keep);
        line.text.append(reinterpret_cast<const char *>(start), std::min(n, room));
        if (n > room) {
            line.overlong = true;
        }
        pos_ += n;
        if (end != nullptr) {
            ++pos_;
            break;
        }
    }
    if (!any) {
        return false;
    }
    if (prefix_ != nullptr) {
        take_prefix(line);
    } else {
        normalise(line);
    }
    return true;
}

void LineWindow::take_prefix(LogLine &line)
{
    raw_.swap(line.text);
    const NormalLine normal = normal_line(raw_, prefix_, scratch_);
    line.text.assign(normal.text);
    line.prefix.assign(normal.prefix);
    line.overlong = line.overlong || normal.overlong;
    line.after_quit = normal.after_quit;
    // A line without the prefix names no writer (an empty one: a prefix's
    // writer never is), and is foreign to the lines of every writer.
    if (prefix_->names_writer() && normal.writer != writer_) {
        writer_.assign(normal.writer);
        run_ += 1;
    }
    line.run = run_;
}

} // namespace qax
