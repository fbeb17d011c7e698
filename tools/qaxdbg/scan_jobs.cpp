#include "scan_jobs.hpp"

#include "host.hpp"
#include "input/dump_line.hpp"
#include "input/line_window.hpp"
#include "input/reader.hpp"
#include "input/text_source.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qaxdbg {

void ScanSteps::out(std::string_view bytes)
{
    text_ += bytes;
    pieces_.push_back({text_.size(), false});
}

void ScanSteps::note(std::string_view text)
{
    text_ += text;
    pieces_.push_back({text_.size(), true});
}

void ScanSteps::end_step(ScanStep step)
{
    step.end = pieces_.size();
    steps_.push_back(step);
}

void ScanSteps::clear()
{
    text_.clear();
    pieces_.clear();
    steps_.clear();
}

std::size_t ScanSteps::find(std::uint64_t line) const
{
    const auto at = std::lower_bound(steps_.begin(), steps_.end(), line,
                                     [](const ScanStep &s, std::uint64_t l) { return s.line < l; });
    return static_cast<std::size_t>(at - steps_.begin());
}

void ScanSteps::write(std::size_t first, std::size_t last) const
{
    if (first >= last) {
        return;
    }
    std::size_t piece = first == 0 ? 0 : steps_[first - 1].end;
    const std::size_t end = steps_[last - 1].end;
    std::size_t from = piece == 0 ? 0 : pieces_[piece - 1].end;
    const auto flush = [&](std::size_t to) {
        std::fwrite(text_.data() + from, 1, to - from, stdout);
        from = to;
    };
    for (; piece < end; ++piece) {
        if (pieces_[piece].message) {
            const std::size_t begin = piece == 0 ? 0 : pieces_[piece - 1].end;
            flush(begin);
            message_with(std::string_view(text_.data() + begin, pieces_[piece].end - begin), "%s",
                         "");
            from = pieces_[piece].end;
        }
    }
    flush(piece == 0 ? 0 : pieces_[piece - 1].end);
}

namespace {

struct StepContext {
    const qax::LogScanner &scanner;
    ScanRenderer &renderer;
    ScanSteps &steps;
    Carries carries;
    const std::function<bool(ScanSteps &)> &on_step;
    bool stopped = false;
};

void step_passed_over(void *context, std::uint64_t line, std::string_view text)
{
    auto &c = *static_cast<StepContext *>(context);
    if (c.stopped) {
        return;
    }
    c.renderer.passed_over(line, text, c.steps);
    ScanStep step;
    step.line = line;
    if (c.carries == Carries::noted) {
        step.carry = c.scanner.carry(line); // no block read since the last step
    }
    c.steps.end_step(step);
    c.stopped = !c.on_step(c.steps);
}

} // namespace

bool scan_steps(qax::LogScanner &scanner, ScanRenderer &renderer, ScanSteps &steps, Carries carries,
                const std::function<bool(ScanSteps &)> &on_step)
{
    StepContext context{scanner, renderer, steps, carries, on_step};
    const bool noted = carries == Carries::noted;
    scanner.on_passed_over(&step_passed_over, &context);
    // A block on the line of a time before it begins on the rest of it.
    bool after_time = false;
    std::uint64_t time_line = 0;
    qax::LogBlock block;
    for (;;) {
        // The carry into the next block's line, before the block: the line
        // a dump may go on at, or another.
        const std::uint64_t carried = scanner.carried_line();
        qax::LogScanner::Carry at_carried;
        qax::LogScanner::Carry elsewhere;
        if (noted) {
            at_carried = scanner.carry(carried);
            elsewhere = scanner.carry(carried + 1);
        }
        if (!scanner.next(block) || context.stopped) {
            break;
        }
        ScanStep step = renderer.block(block, steps);
        step.line = block.line;
        step.carry = block.line == carried ? at_carried : elsewhere;
        step.line_start = !(after_time && block.line == time_line);
        after_time = std::holds_alternative<qax::TimeBlock>(block.content);
        time_line = block.line;
        steps.end_step(step);
        if (!on_step(steps)) {
            return false;
        }
    }
    return !context.stopped;
}

int ScanTally::status(const Input &input) const
{
    if (!found) {
        message("%s: no block found", input.name());
        return kBadData;
    }
    return bad ? kBadData : kSuccess;
}

bool write_steps(const ScanSteps &steps, std::size_t first, std::size_t last, ScanTally &tally)
{
    steps.write(first, last);
    bool block = false;
    for (std::size_t i = first; i < last; ++i) {
        tally.count(steps[i]);
        block = block || steps[i].block;
    }
    return !(block && output_failed());
}

bool write_steps(ScanSteps &steps, ScanTally &tally)
{
    const bool written = write_steps(steps, 0, steps.size(), tally);
    steps.clear();
    return written;
}

#ifdef _WIN32

bool scans_on_threads(const Input &)
{
    return false; // the threads are the Linux tool's
}

int scan_on_threads(const Input &, unsigned, std::uint64_t, const ScanRendererFactory &, Progress &)
{
    return kBadUsage;
}

#else

namespace {

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// The bytes of a file from pos to end (kNone: its end), read with pread, so
// that threads read one file each at its own place.
class PreadSource final : public qax::ByteSource {
  public:
    PreadSource(int fd, std::uint64_t pos, std::uint64_t end) : fd_(fd), pos_(pos), end_(end)
    {
    }
    std::size_t read(unsigned char *buffer, std::size_t size) override
    {
        std::size_t n = 0;
        while (n < size && pos_ < end_) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(size - n, end_ - pos_));
            const ssize_t got = pread(fd_, buffer + n, want, static_cast<off_t>(pos_));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                error_ = errno;
                break;
            }
            if (got == 0) {
                break;
            }
            n += static_cast<std::size_t>(got);
            pos_ += static_cast<std::uint64_t>(got);
        }
        return n;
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
    int fd_;
    std::uint64_t pos_;
    std::uint64_t end_;
    int error_ = 0;
};

// The line ends of a file from a place on, one after another, and the text
// of the line each ends (when it is no longer than a block's line).
class LineEnds {
  public:
    LineEnds(int fd, std::uint64_t pos) : source_(fd, pos, kNone), pos_(pos), buffer_(1 << 16)
    {
    }
    // The place of the next "\n"; none at the end (or a failed read).
    std::optional<std::uint64_t> next()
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
            // The line begun is kept at the buffer's front while it may
            // still be a block's line.
            std::size_t keep = 0;
            if (line_ != kLong && len_ - line_ <= kKeep) {
                keep = len_ - line_;
                std::memmove(buffer_.data(), buffer_.data() + line_, keep);
                line_ = 0;
            } else {
                line_ = kLong;
            }
            pos_ += len_ - keep;
            at_ = keep;
            len_ = keep + source_.read(buffer_.data() + keep, buffer_.size() - keep);
            last_ = kLong;
            if (len_ == keep) {
                return std::nullopt;
            }
        }
    }
    // The text of the line the last next() ended, without its "\n"; none
    // when it was longer than a block's line may be.
    std::optional<std::string_view> line() const
    {
        if (last_ == kLong) {
            return std::nullopt;
        }
        return std::string_view(reinterpret_cast<const char *>(buffer_.data()) + last_,
                                last_end_ - last_);
    }
    int error() const
    {
        return source_.error();
    }

  private:
    static constexpr std::size_t kLong = std::numeric_limits<std::size_t>::max();
    // A block's longest line with its "\r" and a page prompt or two.
    static constexpr std::size_t kKeep = 2 * qax::kScanMaxLine;

    PreadSource source_;
    std::uint64_t pos_; // of buffer_[0]
    std::vector<unsigned char> buffer_;
    std::size_t at_ = 0;
    std::size_t len_ = 0;
    std::size_t line_ = 0;     // where the line begun stands (kLong: too long to keep)
    std::size_t last_ = kLong; // the line last ended, up to last_end_
    std::size_t last_end_ = 0;
};

// The address of text's dump line, if it is one as the scanner reads it (a
// line without its "\r" and page prompts).
std::optional<std::uint32_t> dump_line_address(std::string_view text)
{
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    if (text.size() > qax::kScanMaxLine) {
        return std::nullopt;
    }
    for (qax::DumpPromptRead prompt = qax::read_dump_prompt(text);
         prompt.kind != qax::DumpPrompt::none; prompt = qax::read_dump_prompt(text)) {
        text.remove_prefix(prompt.length);
    }
    if (!qax::starts_as_dump_line(text)) {
        return std::nullopt; // at once, as nearly every line of a log
    }
    const qax::DumpLineRead read = qax::read_dump_line(text);
    return read.ok ? std::optional<std::uint32_t>(read.line.address) : std::nullopt;
}

// A chunk: the lines that begin in its bytes, and its thread's scan of them
// and of the lines past them up to valid_end.
struct Chunk {
    // Where it stands, worked out by its thread.
    bool counted = false;
    bool empty = false;          // no line begins in it
    std::uint64_t start = 0;     // its first line's place
    std::uint64_t owned = 0;     // the lines that begin in it
    std::uint64_t valid = kNone; // its steps hold at lines from its first up to this many on
    std::uint64_t cut = kNone;   // its scan reads the file up to here
    std::optional<std::uint32_t> own_dump; // the address of its first dump line
    // The number of its first line, once the chunks before it are counted,
    // and the address of their first dump line (the first dump's address
    // its scan assumes).
    bool based = false;
    std::uint64_t base = 0;
    std::optional<std::uint32_t> first_dump;
    // Its scan.
    bool done = false;
    ScanSteps steps;
    std::size_t kept = 0; // the steps before valid
    int error = 0;        // of a failed read

    std::uint64_t next_base() const
    {
        return base + owned;
    }
    // The step of its scan that begins at the start of a line as other does
    // (with the same carry), if there is one.
    std::optional<std::size_t> meets(const ScanStep &other) const
    {
        const std::size_t p = steps.find(other.line);
        if (other.line_start && p < kept && steps[p].line == other.line && steps[p].line_start &&
            steps[p].carry == other.carry) {
            return p;
        }
        return std::nullopt;
    }
};

class ThreadedScan {
  public:
    ThreadedScan(const Input &input, std::uint64_t origin, std::uint64_t size, unsigned jobs,
                 std::uint64_t chunk_bytes, const ScanRendererFactory &renderers,
                 Progress &progress)
        : input_(input), progress_(progress), size_(size), fd_(fileno(input.file())),
          origin_(origin), chunk_bytes_(chunk_bytes),
          chunk_count_(std::max<std::uint64_t>(1, (size - origin + chunk_bytes - 1) / chunk_bytes)),
          renderers_(renderers), ring_(static_cast<std::size_t>(std::min<std::uint64_t>(
                                     chunk_count_, 2 * std::uint64_t{jobs})))
    {
        for (unsigned i = 0; i < jobs; ++i) {
            workers_.emplace_back([this] { work(); });
        }
    }
    ~ThreadedScan()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread &worker : workers_) {
            worker.join();
        }
    }
    ThreadedScan(const ThreadedScan &) = delete;
    ThreadedScan &operator=(const ThreadedScan &) = delete;

    int run();

  private:
    Chunk &slot(std::uint64_t k)
    {
        return ring_[static_cast<std::size_t>(k % ring_.size())];
    }
    void work();
    void lay_out(std::uint64_t k, Chunk &chunk) const;
    void scan(std::uint64_t k, Chunk &chunk);

    void dispatch();
    Chunk &wait_done(std::uint64_t k);
    void release(std::uint64_t k);
    // Steps first to last - 1 written and counted; false when the output
    // failed.
    bool write(const ScanSteps &steps, std::size_t first, std::size_t last);
    int read_error(int error) const;
    // Scans on from chunk k's start on this thread, past the written steps
    // of its scan, until a step meets one of a later chunk's; then k and i
    // are that chunk and step. The exit status when the scan ends first.
    // When no seam comes within kRescanChunks chunks, or more than that
    // many seams in a row needed a re-scan, it stops the threads and scans
    // the rest of the log alone.
    std::optional<int> rescan(std::uint64_t &k, std::size_t &i);
    void stop_threads();

    const Input &input_;
    Progress &progress_;
    const std::uint64_t size_;
    const int fd_;
    const std::uint64_t origin_;
    const std::uint64_t chunk_bytes_;
    const std::uint64_t chunk_count_;
    const ScanRendererFactory &renderers_;
    ScanTally tally_;

    std::mutex mutex_;
    std::condition_variable changed_; // a chunk handed out, counted, based or done, or stop
    std::vector<Chunk> ring_;         // chunk k is ring_[k % size]
    std::uint64_t released_ = 0;      // chunks written and given back
    std::uint64_t dispatched_ = 0;    // chunks handed to the threads
    std::uint64_t taken_ = 0;         // chunks a thread took
    std::uint64_t frontier_ = 0;      // the first chunk whose first line's number is unknown
    std::uint64_t frontier_base_ = 1; // that number
    std::optional<std::uint32_t> frontier_dump_; // the first dump line's address before it
    bool stop_ = false;
    std::uint64_t rescans_in_row_ = 0; // seams met only by a re-scan, one after another
    std::vector<std::thread> workers_; // last: they start once the rest is ready
};

// Where chunk k's lines begin and how many there are; how far past them its
// scan holds: up to kSeamLines lines into the next chunk, and no further
// than its end, and its source ends the scanner's window past that, so that
// every step before that line is the one the whole file gives from the
// chunk's first line on.
void ThreadedScan::lay_out(std::uint64_t k, Chunk &chunk) const
{
    const std::uint64_t begin = origin_ + k * chunk_bytes_;
    const std::uint64_t next_begin = begin + chunk_bytes_;
    const std::uint64_t after_next = next_begin + chunk_bytes_;
    LineEnds ends(fd_, k == 0 ? begin : begin - 1);
    chunk.start = begin;
    if (k != 0) {
        const std::optional<std::uint64_t> first = ends.next();
        if (!first || *first + 1 >= next_begin) {
            chunk.empty = true;
            chunk.error = ends.error();
            return;
        }
        chunk.start = *first + 1;
    }
    const std::uint64_t window = qax::LogScanner::window_lines();
    chunk.owned = 1;
    std::uint64_t line = 0; // of the line that begins after each line end, from the first
    bool in_next = false;
    std::uint64_t cut_line = kNone;
    while (const std::optional<std::uint64_t> end = ends.next()) {
        if (!chunk.own_dump && line < chunk.owned) {
            if (std::optional<std::string_view> text = ends.line()) {
                if (k == 0 && line == 0 && text->starts_with(qax::kUtf8Mark)) {
                    text->remove_prefix(qax::kUtf8Mark.size()); // the text source drops it
                }
                chunk.own_dump = dump_line_address(*text);
            }
        }
        const std::uint64_t begins = *end + 1;
        ++line;
        if (!in_next) {
            if (begins < next_begin) {
                chunk.owned = line + 1;
                continue;
            }
            in_next = true;
        }
        if (cut_line == kNone && (begins >= after_next || line >= chunk.owned + kSeamLines)) {
            chunk.valid = line;
            cut_line = line + window;
        }
        if (line == cut_line) {
            chunk.cut = begins;
            break;
        }
    }
    if (chunk.cut == kNone) {
        chunk.valid = kNone; // read to the end of the file: every step holds
    }
    chunk.error = ends.error();
}

void ThreadedScan::scan(std::uint64_t k, Chunk &chunk)
{
    PreadSource file(fd_, chunk.start, chunk.cut);
    // The first chunk starts the log, whose first bytes may be a byte-order
    // mark; later ones start after a line end.
    std::optional<qax::TextSource> text;
    qax::ByteSource *source = &file;
    if (k == 0) {
        source = &text.emplace(file);
    }
    qax::LogScanner scanner(*source, chunk.base);
    if (chunk.first_dump) {
        scanner.assume_first_dump(*chunk.first_dump);
    }
    const std::unique_ptr<ScanRenderer> renderer = renderers_();
    const std::uint64_t valid_end = chunk.valid == kNone ? kNone : chunk.base + chunk.valid;
    scan_steps(scanner, *renderer, chunk.steps, Carries::noted, [&](ScanSteps &steps) {
        if (steps[steps.size() - 1].line >= valid_end) {
            return false;
        }
        chunk.kept = steps.size();
        return true;
    });
    if (file.failed()) {
        chunk.error = file.error();
    }
}

void ThreadedScan::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || taken_ < dispatched_; });
        if (stop_) {
            return;
        }
        const std::uint64_t k = taken_++;
        Chunk &chunk = slot(k);
        lock.unlock();
        lay_out(k, chunk);
        lock.lock();
        chunk.counted = true;
        while (frontier_ < dispatched_ && slot(frontier_).counted) {
            Chunk &next = slot(frontier_);
            next.base = frontier_base_;
            next.first_dump = frontier_dump_;
            next.based = true;
            frontier_base_ += next.owned;
            if (!frontier_dump_) {
                frontier_dump_ = next.own_dump;
            }
            ++frontier_;
        }
        changed_.notify_all();
        changed_.wait(lock, [&] { return stop_ || chunk.based; });
        if (stop_) {
            return;
        }
        lock.unlock();
        if (!chunk.empty && chunk.error == 0) {
            scan(k, chunk);
        }
        lock.lock();
        chunk.done = true;
        changed_.notify_all();
    }
}

void ThreadedScan::dispatch()
{
    {
        const std::lock_guard lock(mutex_);
        while (dispatched_ < chunk_count_ && dispatched_ - released_ < ring_.size()) {
            Chunk &chunk = slot(dispatched_);
            ScanSteps steps = std::move(chunk.steps); // keeps its room
            steps.clear();
            chunk = Chunk{};
            chunk.steps = std::move(steps);
            ++dispatched_;
        }
    }
    changed_.notify_all();
}

Chunk &ThreadedScan::wait_done(std::uint64_t k)
{
    dispatch();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slot(k).done; });
    return slot(k);
}

void ThreadedScan::release(std::uint64_t k)
{
    {
        const std::lock_guard lock(mutex_);
        if (k == released_) {
            ++released_;
        }
    }
    // The meter counts the chunks written.
    const std::uint64_t begin = origin_ + k * chunk_bytes_;
    progress_.advance(begin >= size_ ? 0 : std::min(chunk_bytes_, size_ - begin));
    dispatch();
}

bool ThreadedScan::write(const ScanSteps &steps, std::size_t first, std::size_t last)
{
    return write_steps(steps, first, last, tally_);
}

int ThreadedScan::read_error(int error) const
{
    message("%s: read error: %s", input_.name(), std::strerror(error));
    return kBadData;
}

void ThreadedScan::stop_threads()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

std::optional<int> ThreadedScan::rescan(std::uint64_t &k, std::size_t &i)
{
    const Chunk &from = slot(k);
    PreadSource file(fd_, from.start, kNone);
    std::optional<qax::TextSource> text;
    qax::ByteSource *source = &file;
    if (k == 0) {
        source = &text.emplace(file);
    }
    // The scan of chunk k again (its first steps are written), then on.
    qax::LogScanner scanner(*source, from.base);
    if (from.first_dump) {
        scanner.assume_first_dump(*from.first_dump);
    }
    const std::unique_ptr<ScanRenderer> renderer = renderers_();
    const std::size_t written = i;
    release(k);
    std::uint64_t later = k + 1; // the chunk of the line scanned
    const std::uint64_t give_up = later + kRescanChunks;
    bool alone = false;           // the threads stopped: this scan goes on to the end
    std::uint64_t waited = kNone; // the later chunk known to be done
    if (++rescans_in_row_ > kRescanChunks) {
        stop_threads(); // seam after seam missed: the threads only compete
        alone = true;
    }
    std::size_t n = 0;
    std::optional<int> status;
    ScanSteps steps;
    const bool ended = scan_steps(scanner, *renderer, steps, Carries::noted, [&](ScanSteps &step) {
        const ScanStep &s = step[0];
        if (n++ < written) {
            step.clear();
            return true;
        }
        if (!alone && later >= give_up) {
            // No seam within a few chunks: the threads' scans start from
            // other state than this one (a log whose dumps are placed by its
            // first one), so they would only compete with it.
            stop_threads();
            alone = true;
        }
        while (!alone && later < chunk_count_) {
            // A chunk done stays as it is until released: waited for once,
            // not at every step (each wait wakes the threads).
            if (waited != later) {
                wait_done(later);
                waited = later;
            }
            const Chunk &chunk = slot(later);
            if (later + 1 < chunk_count_ && chunk.next_base() <= s.line) {
                release(later++);
                continue;
            }
            if (const std::optional<std::size_t> p = chunk.meets(s)) {
                k = later;
                i = *p;
                return false;
            }
            break;
        }
        if (!write(step, 0, 1)) {
            status = kBadData;
            return false;
        }
        step.clear();
        return true;
    });
    if (!ended) {
        return status;
    }
    if (file.failed()) {
        return read_error(file.error());
    }
    return tally_.status(input_);
}

int ThreadedScan::run()
{
    std::uint64_t k = 0; // the chunk whose steps are written
    std::size_t i = 0;   // its next step
    for (;;) {
        Chunk &chunk = wait_done(k);
        const bool last = k + 1 == chunk_count_;
        // The chunk's own steps at once.
        std::size_t own = i;
        while (own < chunk.kept && (last || chunk.steps[own].line < chunk.next_base())) {
            ++own;
        }
        if (!write(chunk.steps, i, own)) {
            return kBadData;
        }
        i = own;
        if (last) {
            return chunk.error != 0 ? read_error(chunk.error) : tally_.status(input_);
        }
        // Past its end, until a step begins at a line's start where the next
        // chunk's scan began one too.
        const Chunk &next = wait_done(k + 1);
        bool met = false;
        for (; i < chunk.kept; ++i) {
            if (const std::optional<std::size_t> p = next.meets(chunk.steps[i])) {
                release(k++);
                i = *p;
                met = true;
                break;
            }
            if (!write(chunk.steps, i, i + 1)) {
                return kBadData;
            }
        }
        if (met) {
            rescans_in_row_ = 0;
            continue;
        }
        if (chunk.error != 0) {
            return read_error(chunk.error);
        }
        if (chunk.valid == kNone) {
            return tally_.status(input_); // it was read to the end
        }
        if (const std::optional<int> status = rescan(k, i)) {
            return *status;
        }
    }
}

} // namespace

bool scans_on_threads(const Input &input)
{
    struct stat status {};
    const int fd = fileno(input.file());
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    const off_t origin = lseek(fd, 0, SEEK_CUR);
    unsigned char head[2] = {};
    if (origin < 0 || pread(fd, head, sizeof head, origin) < 0) {
        return false;
    }
    // UTF-16 text is decoded from its start (its byte-order mark).
    return !((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
}

int scan_on_threads(const Input &input, unsigned jobs, std::uint64_t chunk_bytes,
                    const ScanRendererFactory &renderers, Progress &progress)
{
    struct stat status {};
    const int fd = fileno(input.file());
    const off_t origin = lseek(fd, 0, SEEK_CUR);
    if (fstat(fd, &status) != 0 || origin < 0 || status.st_size < origin) {
        message("%s: read error: %s", input.name(), std::strerror(errno));
        return kBadData;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto start = static_cast<std::uint64_t>(origin);
    if (chunk_bytes == 0) {
        const std::uint64_t even = (size - start) / (kChunksPerJob * std::max(1U, jobs));
        chunk_bytes = std::clamp(even, kMinScanChunkBytes, kScanChunkBytes);
    }
    keep_large_buffers_in_heap();
    ThreadedScan scan(input, start, size, jobs, chunk_bytes, renderers, progress);
    return scan.run();
}

#endif // _WIN32

} // namespace qaxdbg
