#include "scan/chunk_scan.hpp"

#include "common/byte_order_mark.hpp"
#include "input/dump_line.hpp"
#include "input/text_source.hpp"
#include "scan/line_ends.hpp"

#include <algorithm>
#include <string_view>

namespace qax {
namespace {

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// The address of a dump line as the scanner reads it, if raw is one.
std::optional<std::uint32_t> dump_line_address(std::string_view raw, const LinePrefix *prefix,
                                               std::string &scratch)
{
    const NormalLine line = normal_line(raw, prefix, scratch);
    if (line.overlong || !starts_as_dump_line(line.text)) {
        return std::nullopt; // at once, as nearly every line of a log
    }
    const DumpLineRead read = read_dump_line(line.text);
    return read.ok ? std::optional<std::uint32_t>(read.line.address) : std::nullopt;
}

} // namespace

ChunkPlan ChunkPlan::even(std::uint64_t origin, std::uint64_t size, unsigned jobs,
                          std::uint64_t chunk_bytes)
{
    ChunkPlan plan;
    plan.origin = origin;
    plan.size = size;
    if (chunk_bytes == 0) {
        const std::uint64_t even = (size - origin) / (kChunksPerJob * std::max(1U, jobs));
        chunk_bytes = std::clamp(even, kMinChunkBytes, kDefaultChunkBytes);
    }
    plan.chunk_bytes = chunk_bytes;
    return plan;
}

std::uint64_t ChunkPlan::chunks() const
{
    if (!cuts.empty()) {
        return cuts.size() + 1;
    }
    return std::max<std::uint64_t>(1, (size - origin + chunk_bytes - 1) / chunk_bytes);
}

std::uint64_t ChunkPlan::begin(std::uint64_t k) const
{
    if (k == 0) {
        return origin;
    }
    if (!cuts.empty()) {
        return k <= cuts.size() ? cuts[k - 1] : size;
    }
    return k >= chunks() ? size : origin + k * chunk_bytes;
}

bool can_cut_into_chunks(const PositionedSource &source, std::uint64_t origin)
{
    unsigned char head[bom::kMaxSize] = {};
    int error = 0;
    const std::size_t got = source.read_at(origin, head, sizeof head, error);
    const bom::Mark mark = bom::classify(head, got).mark;
    return error == 0 && mark != bom::Mark::utf16le && mark != bom::Mark::utf16be;
}

std::optional<std::size_t> ChunkState::meets(const Mark &other) const
{
    const auto at = std::lower_bound(marks_.begin(), marks_.end(), other.line,
                                     [](const Mark &m, std::uint64_t l) { return m.line < l; });
    const auto p = static_cast<std::size_t>(at - marks_.begin());
    if (other.line_start && p < marks_.size() && marks_[p].line == other.line &&
        marks_[p].line_start && marks_[p].carry == other.carry) {
        return p;
    }
    return std::nullopt;
}

ChunkScan::ChunkScan(const PositionedSource &source, ChunkPlan plan, std::size_t in_flight,
                     const LinePrefix *prefix)
    : source_(source), plan_(std::move(plan)), prefix_(prefix), chunks_(plan_.chunks()),
      counts_(std::max<std::size_t>(in_flight, 1))
{
}

// Up to seam_lines lines into the next chunk, and no further than its end,
// and the scan's source ends the scanner's window past that, so that every
// step before that line is the one the whole log gives from the chunk's
// first line on.
void ChunkScan::lay_out(std::uint64_t k, ChunkState &chunk) const
{
    const std::uint64_t begin = plan_.begin(k);
    const std::uint64_t next_begin = plan_.begin(k + 1);
    const std::uint64_t after_next = plan_.begin(k + 2);
    LineEnds ends(source_, k == 0 ? begin : begin - 1);
    chunk.start_ = begin;
    if (k != 0) {
        const std::optional<std::uint64_t> first = ends.next();
        if (!first || *first + 1 >= next_begin) {
            chunk.empty_ = true;
            chunk.error_ = ends.error();
            return;
        }
        chunk.start_ = *first + 1;
    }
    const std::uint64_t window = LogScanner::window_lines();
    std::string scratch; // a line with its tabs expanded
    chunk.owned_ = 1;
    std::uint64_t line = 0; // of the line that begins after each line end, from the first
    bool in_next = false;
    std::uint64_t cut_line = kNone;
    while (const std::optional<std::uint64_t> end = ends.next()) {
        if (!chunk.own_dump_ && line < chunk.owned_) {
            if (std::optional<std::string_view> text = ends.line()) {
                if (k == 0 && line == 0) {
                    // The text source drops a UTF-8 byte-order mark.
                    const auto *head = reinterpret_cast<const unsigned char *>(text->data());
                    text->remove_prefix(bom::classify(head, text->size()).size);
                }
                chunk.own_dump_ = dump_line_address(*text, prefix_, scratch);
            }
        }
        const std::uint64_t begins = *end + 1;
        ++line;
        if (!in_next) {
            if (begins < next_begin) {
                chunk.owned_ = line + 1;
                continue;
            }
            in_next = true;
        }
        if (cut_line == kNone &&
            (begins >= after_next || line >= chunk.owned_ + plan_.seam_lines)) {
            chunk.valid_ = line;
            cut_line = line + window;
        }
        if (line == cut_line) {
            chunk.cut_ = begins;
            break;
        }
    }
    if (chunk.cut_ == kNone) {
        chunk.valid_ = kNone; // read to the end of the log: every step holds
    }
    chunk.error_ = ends.error();
}

bool ChunkScan::count(std::uint64_t k, ChunkState &chunk)
{
    std::unique_lock lock(mutex_);
    Count &own = counts_[k % counts_.size()];
    own.counted = true;
    own.owned = chunk.owned_;
    own.own_dump = chunk.own_dump_;
    while (frontier_ < chunks_ && counts_[frontier_ % counts_.size()].counted) {
        Count &next = counts_[frontier_ % counts_.size()];
        next.counted = false;
        next.base = frontier_base_;
        next.first_dump = frontier_dump_;
        frontier_base_ += next.owned;
        if (!frontier_dump_) {
            frontier_dump_ = next.own_dump;
        }
        ++frontier_;
    }
    counted_.notify_all();
    counted_.wait(lock, [&] { return stopped_ || frontier_ > k; });
    if (stopped_) {
        return false;
    }
    chunk.base_ = own.base;
    chunk.first_dump_ = own.first_dump;
    return true;
}

void ChunkScan::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    counted_.notify_all();
}

// The scan of the log from a chunk's first line on: the first chunk's
// bytes are a text's start (a byte-order mark dropped), a later one's
// follow a line end.
struct ChunkScan::Part {
    Part(const PositionedSource &source, std::uint64_t k, std::uint64_t start, std::uint64_t end,
         std::uint64_t base, std::optional<std::uint32_t> first_dump, const LinePrefix *prefix)
        : range(source, start, end), text(range),
          scanner(k == 0 ? static_cast<ByteSource &>(text) : range, base, prefix)
    {
        if (first_dump) {
            scanner.assume_first_dump(*first_dump);
        }
    }

    PositionedRange range;
    TextSource text;
    LogScanner scanner;
};

void ChunkScan::scan(std::uint64_t k, ChunkState &state, ScanSink &sink)
{
    // Anew, the marks' room kept.
    std::vector<Mark> marks = std::move(state.marks_);
    marks.clear();
    state = ChunkState{};
    state.marks_ = std::move(marks);
    lay_out(k, state);
    if (!count(k, state) || state.empty_ || state.error_ != 0) {
        return;
    }
    Part part(source_, k, state.start_, state.cut_, state.base_, state.first_dump_, prefix_);
    const std::uint64_t valid_end = state.valid_ == kNone ? kNone : state.base_ + state.valid_;
    part.scanner.run(sink,
                     [&](std::uint64_t line, bool line_start, const LogScanner::Carry &carry) {
                         if (line >= valid_end) {
                             return false;
                         }
                         state.marks_.push_back({line, line_start, carry});
                         return true;
                     });
    if (part.range.failed()) {
        state.error_ = part.range.error();
    }
}

// join()'s own scan of the log from a chunk's start on: the steps its chunk's
// scan wrote are dropped, each later one is written until one meets a step
// of a later chunk's scan, from which join() goes on.
class ChunkScan::OwnScan final : public ScanSink {
  public:
    OwnScan(ChunkScan &chunks, ChunkJoiner &joiner, std::uint64_t k, std::size_t written)
        : chunks_(chunks), joiner_(joiner), written_(written), later_(k + 1),
          give_up_(k + 1 + chunks.plan_.rescan_chunks)
    {
        const ChunkState &from = joiner.wait(k);
        part_.emplace(chunks.source_, k, from.start_, kNone, from.base_, from.first_dump_,
                      chunks.prefix_);
        joiner.release(k);
        if (++chunks.rescans_in_row_ > chunks.plan_.rescan_chunks) {
            go_alone(); // seam after seam missed: the chunks' scans only compete
        }
    }

    // Scans to where it meets a later chunk's scan (then k and i are that
    // chunk and step, and nothing is returned) or to the log's end.
    std::optional<Joined> run(std::uint64_t &k, std::size_t &i)
    {
        const bool ended = part_->scanner.run(
            *this, [&](std::uint64_t line, bool line_start, const LogScanner::Carry &carry) {
                return decide({line, line_start, carry}, k, i);
            });
        if (failed_) {
            return Joined{End::output_failed, 0};
        }
        if (!ended) {
            return std::nullopt;
        }
        if (part_->range.failed()) {
            return Joined{End::read_error, part_->range.error()};
        }
        return Joined{};
    }

    // Each step to the joiner's sink, then written or dropped as decide()
    // said.
    bool block(const LogBlock &block) override
    {
        joiner_.held().block(block);
        return settle();
    }
    bool passed_over(std::uint64_t line, std::string_view text) override
    {
        joiner_.held().passed_over(line, text);
        return settle();
    }
    bool rest_passed_over(std::uint64_t line, std::size_t column, std::string_view text) override
    {
        joiner_.held().rest_passed_over(line, column, text);
        return settle();
    }

  private:
    // What becomes of the step at mark: dropped (its chunk's scan wrote
    // it), the end of this scan (it meets a later chunk's; false), or
    // written.
    bool decide(const Mark &mark, std::uint64_t &k, std::size_t &i)
    {
        write_ = steps_++ >= written_;
        if (!write_) {
            return true;
        }
        if (!alone_ && later_ >= give_up_) {
            // No seam within a few chunks: the chunks' scans start from other
            // state than this one (a log whose dumps are placed by its first
            // one), so they would only compete with it.
            go_alone();
        }
        if (const std::optional<std::size_t> p = meets_later(mark)) {
            k = later_;
            i = *p;
            return false;
        }
        return true;
    }

    // The step of the later chunk's scan that mark meets, if any: chunks
    // whose lines are all before it are passed.
    std::optional<std::size_t> meets_later(const Mark &mark)
    {
        while (!alone_ && later_ < chunks_.chunks_) {
            const ChunkState &chunk = joiner_.wait(later_);
            if (later_ + 1 < chunks_.chunks_ && chunk.next_base() <= mark.line) {
                joiner_.release(later_++);
                continue;
            }
            return chunk.meets(mark);
        }
        return std::nullopt;
    }

    void go_alone()
    {
        joiner_.stop();
        chunks_.stop();
        alone_ = true;
    }

    bool settle()
    {
        if (!write_) {
            joiner_.drop_held();
            return true;
        }
        failed_ = !joiner_.write_held();
        return !failed_;
    }

    ChunkScan &chunks_;
    ChunkJoiner &joiner_;
    std::optional<Part> part_;
    const std::size_t written_; // the steps of its chunk's scan written
    std::size_t steps_ = 0;     // the steps scanned
    std::uint64_t later_;       // the chunk of the line scanned
    const std::uint64_t give_up_;
    bool alone_ = false;  // the chunks' scans stopped: this one goes on to the end
    bool write_ = false;  // the step being scanned is written
    bool failed_ = false; // the output failed
};

std::optional<ChunkScan::Joined> ChunkScan::rescan(ChunkJoiner &joiner, std::uint64_t &k,
                                                   std::size_t &i)
{
    OwnScan own(*this, joiner, k, i);
    return own.run(k, i);
}

ChunkScan::Joined ChunkScan::join(ChunkJoiner &joiner)
{
    std::uint64_t k = 0; // the chunk whose steps are written
    std::size_t i = 0;   // its next step
    for (;;) {
        const ChunkState &chunk = joiner.wait(k);
        const bool last = k + 1 == chunks_;
        // The chunk's own steps at once.
        std::size_t own = i;
        while (own < chunk.marks_.size() && (last || chunk.marks_[own].line < chunk.next_base())) {
            ++own;
        }
        if (!joiner.write(k, i, own)) {
            return {End::output_failed, 0};
        }
        i = own;
        if (last) {
            return chunk.error_ != 0 ? Joined{End::read_error, chunk.error_} : Joined{};
        }
        // Past its end, until a step begins at a line's start where the next
        // chunk's scan began one too.
        const ChunkState &next = joiner.wait(k + 1);
        bool met = false;
        for (; i < chunk.marks_.size(); ++i) {
            if (const std::optional<std::size_t> p = next.meets(chunk.marks_[i])) {
                joiner.release(k++);
                i = *p;
                met = true;
                break;
            }
            if (!joiner.write(k, i, i + 1)) {
                return {End::output_failed, 0};
            }
        }
        if (met) {
            rescans_in_row_ = 0;
            continue;
        }
        if (chunk.error_ != 0) {
            return {End::read_error, chunk.error_};
        }
        if (chunk.valid_ == kNone) {
            return {}; // it was read to the end
        }
        if (const std::optional<Joined> ended = rescan(joiner, k, i)) {
            return *ended;
        }
    }
}

} // namespace qax
