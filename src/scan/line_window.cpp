/*
 * Reads a byte source into a ring of cleaned log lines that a caller can look ahead in, edit at
 * the front and drop. read_to pulls lines through read_line, which cuts them from buffer_, limits
 * their length, expands tabs and removes prompts and a prefix. Lines are known by numbers running
 * from front_number_: take and mark record numbers, place steps over the taken ones, and drop
 * moves the front and forgets the records behind it. A live source's line is consumed only once
 * its end is buffered, the buffer is full or the source has ended.
 */
#include "scan/line_window.hpp"

#include "input/dump_line.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace qax {

namespace {

// A line with its tabs expanded and without its prefix, read as the scanner
// reads it: without its "\r" and prompts.
NormalLine without_prompts(std::string_view raw)
{
    NormalLine line{raw, false, false};
    std::string_view &text = line.text;
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    // Measured after the "\r" goes but before the prompts do, so prompts count toward
    // kScanMaxLine.
    line.overlong = text.size() > kScanMaxLine;
    for (DumpPromptRead prompt = read_dump_prompt(text); prompt.kind != DumpPrompt::none;
         prompt = read_dump_prompt(text)) {
        line.after_quit = line.after_quit || prompt.kind == DumpPrompt::quit;
        text.remove_prefix(prompt.length);
    }
    return line;
}

} // namespace

// The views in the result point into the expanded line, so raw and scratch must outlive it
// unchanged.
NormalLine normal_line(std::string_view raw, const LinePrefix *prefix, std::string &scratch)
{
    // Tabs count their columns from the start of the line as written: an
    // editor saw the prompts and a logger's prefix too.
    const std::string_view line = expand_tabs(raw, scratch);
    if (prefix == nullptr) {
        return without_prompts(line);
    }
    const std::optional<PrefixMatch> match = prefix->match(line);
    // Without a match the whole line is text, and prefix and writer stay empty.
    const std::size_t length = match ? match->length : 0;
    NormalLine normal = without_prompts(line.substr(length));
    normal.prefix = line.substr(0, length);
    if (match) {
        normal.writer = line.substr(match->writer_begin, match->writer_length);
    }
    return normal;
}

namespace {

// The line's text as normal_line reads it.
void normalise(LogLine &line, std::string &scratch)
{
    const std::string_view expanded = expand_tabs(line.text, scratch);
    if (expanded.data() != line.text.data()) {
        // The line held a tab: it is read expanded, and shown as written.
        line.written.assign(without_prompts(line.text).text);
        line.text.assign(expanded);
    }
    const NormalLine normal = without_prompts(line.text);
    // normal.text is a view into line.text, so the difference is the length of the prompts. It is
    // taken before line.text changes, and the end is cut first, while front still counts from the
    // old start.
    const auto front = static_cast<std::size_t>(normal.text.data() - line.text.data());
    line.text.resize(front + normal.text.size());
    line.text.erase(0, front);
    line.overlong = line.overlong || normal.overlong;
    line.after_quit = normal.after_quit;
}

} // namespace

// The ring is rounded up to a power of two so that a mask can wrap its indexes, but capacity still
// limits the look-ahead: 100 gives 128 slots and a mask of 127, and read_to refuses k = 100.
LineWindow::LineWindow(ByteSource &source, std::size_t capacity, std::uint64_t first_line,
                       const LinePrefix *prefix)
    : source_(source), ring_(std::bit_ceil(std::max<std::size_t>(capacity, 1))),
      mask_(ring_.size() - 1), capacity_(capacity), front_number_(first_line),
      buffer_(std::size_t{1} << 16), live_(source.comes_short()), prefix_(prefix)
{
    foreign_.overlong = true;
}

// Here k counts taken lines too. A slot enters size_ only once its line is read, and k below
// capacity_ keeps a read from overwriting a line still held.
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

void LineWindow::restore_front(std::string_view text)
{
    ring_[head_].text.assign(text);
}

void LineWindow::drop(std::size_t k)
{
    if (k == 0) {
        return;
    }
    k = std::min(taken_.empty() ? k : place(k - 1) + 1, size_);
    head_ = (head_ + k) & mask_;
    size_ -= k;
    front_number_ += k;
    // A line taken at the front is a block's already: passed by.
    std::size_t gone = 0;
    while (gone < taken_.size() && taken_[gone] <= front_number_) {
        if (taken_[gone] == front_number_ && size_ > 0) {
            head_ = (head_ + 1) & mask_;
            --size_;
            ++front_number_;
        }
        ++gone;
    }
    taken_.erase(taken_.begin(), taken_.begin() + static_cast<std::ptrdiff_t>(gone));
    std::erase_if(marks_, [this](const auto &m) { return m.first < front_number_; });
}

std::size_t LineWindow::place(std::size_t k) const
{
    std::size_t r = k;
    for (;;) {
        const auto taken = static_cast<std::size_t>(
            std::upper_bound(taken_.begin(), taken_.end(), front_number_ + r) - taken_.begin());
        if (k + taken == r) {
            return r;
        }
        r = k + taken;
    }
}

// Inserted in order, as the binary search in place and the scan in drop need. Each entry counts,
// so a number is to be taken once.
void LineWindow::take(std::uint64_t number)
{
    taken_.insert(std::upper_bound(taken_.begin(), taken_.end(), number), number);
}

// A number has one entry with its flags joined, so the order of marking does not change
// marks_digest.
void LineWindow::mark(std::uint64_t number, Mark mark)
{
    for (auto &[at, marks] : marks_) {
        if (at == number) {
            marks = static_cast<std::uint8_t>(marks | static_cast<std::uint8_t>(mark));
            return;
        }
    }
    marks_.emplace_back(number, static_cast<std::uint8_t>(mark));
}

bool LineWindow::marked(std::uint64_t number, Mark mark) const
{
    return std::any_of(marks_.begin(), marks_.end(), [&](const auto &m) {
        return m.first == number && (m.second & static_cast<std::uint8_t>(mark)) != 0;
    });
}

std::uint64_t LineWindow::marks_digest() const
{
    if (taken_.empty() && marks_.empty()) {
        return 0;
    }
    // FNV-1a over the numbers taken, then the marks in number order.
    std::uint64_t digest = 0xcbf29ce484222325U;
    const auto add = [&digest](std::uint64_t value) {
        for (int b = 0; b < 8; ++b) {
            digest = (digest ^ ((value >> (8 * b)) & 0xFF)) * 0x100000001b3U;
        }
    };
    for (const std::uint64_t number : taken_) {
        add(number);
    }
    // Separates the two lists, so that a number taken and a number marked do not run together.
    add(0);
    auto marks = marks_;
    std::sort(marks.begin(), marks.end());
    for (const auto &[number, flags] : marks) {
        add(number);
        add(flags);
    }
    // 0 is kept for a window with nothing taken or marked.
    return digest == 0 ? 1 : digest;
}

// Overwrites buffer_ from its start, so the bytes held must all be consumed first. An empty read
// sets ended_, and the source is not read again.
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

// False means the source went quiet in mid-line or before one. A full buffer without a "\n" passes
// as well, since no more could be put after it. While patient_ holds, the read is made without
// asking arrives_within; the first bytes to come end that.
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
    // Tested before anything is consumed, so a line still arriving stays in buffer_.
    if (live_ && (quiet_ || !whole_line_buffered())) {
        return false;
    }
    line.text.clear();
    line.written.clear();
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
        // Bytes beyond room are passed over, not stored, so the next call still begins after this
        // line's "\n".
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
    // An empty line counts, and so does a last line without "\n"; only an end with no bytes before
    // it is no line.
    if (!any) {
        return false;
    }
    if (prefix_ != nullptr) {
        take_prefix(line);
    } else {
        normalise(line, scratch_);
    }
    return true;
}

void LineWindow::take_prefix(LogLine &line)
{
    // The views in normal may point into raw_, so the line is moved there before line.text is
    // written again.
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
