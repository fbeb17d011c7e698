// The log scanner on threads over arbitrary text: the log cut into chunks
// at places the input chooses, each chunk's scan run and the chunks joined
// at their seams (or scanned on across them), gives exactly the steps of one
// scan of the whole log, every block with all it holds and every line
// passed over, in order. The chunks' scans run one after another here, each
// when the join first waits for it, which is one order the threads may run
// them in.
//
// Input: 1 byte, the number of cuts (mod 16); 2 bytes each, the cuts (little
// endian, taken modulo the text's size); 1 byte, the lines a chunk's scan
// reads past its chunk (1 to 32); 1 byte, the chunks the join's own scan may
// pass before it scans on alone (1 to 3); then the text.
#include "common.hpp"
#include "input/text_source.hpp"
#include "scan/chunk_scan.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace {

// A step as text: what it is and all it holds, so that two scans' steps
// compare whole.
std::string describe(const qax::LogBlock &block)
{
    char head[96];
    std::snprintf(head, sizeof head, "block %" PRIu64 " %" PRIu64 " %" PRIu64, block.line,
                  block.lines, block.broke);
    std::string text = head;
    const auto bytes = [&text](const void *data, std::size_t size) {
        const auto *at = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i) {
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02x", at[i]);
            text += pair;
        }
    };
    if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
        text += " dump ";
        bytes(&dump->address, sizeof dump->address);
        text += dump->damaged != 0 ? " damaged " + std::to_string(dump->damaged) + " " : " ";
        bytes(dump->bytes.data(), dump->bytes.size());
    } else if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
        text += " time ";
        text += qax::time_layout_name(time->layout);
        text += " ";
        bytes(&time->time, sizeof time->time);
    } else {
        const auto &record = std::get<qax::RecordBlock>(block.content);
        const qax::TypeMatch &match = *record.match;
        char shape[96];
        std::snprintf(shape, sizeof shape, " %s %u %u %d%d%d %u-%u %u ", match.type->name,
                      match.first_line, match.lines, match.ended, match.complete, match.started,
                      match.row_from, match.rows, match.carried_rows);
        text += shape;
        // The bytes read, but of a text view (a COAUTHINFO's principal name
        // as the log showed it) its text, not where it stands.
        std::vector<unsigned char> image(match.bytes.begin(), match.bytes.end());
        for (const qax::FieldRow &row : match.type->rows) {
            if (row.kind == qax::RowKind::pointer_text) {
                text += " text ";
                text += qax::pointer_text(row, image.data());
                std::fill_n(image.begin() + row.forms->text_at, sizeof(std::string_view), 0);
            }
        }
        bytes(image.data(), image.size());
        for (const qax::TypeMatch *other : record.also) {
            text += " also ";
            text += other->type->name;
        }
    }
    return text;
}

// Each step handed to it, described, into steps.
class Recorder final : public qax::ScanSink {
  public:
    explicit Recorder(std::vector<std::string> &steps) : steps_(steps)
    {
    }
    bool block(const qax::LogBlock &block) override
    {
        steps_.push_back(describe(block));
        return true;
    }
    bool passed_over(std::uint64_t line, std::string_view text) override
    {
        steps_.push_back("passed " + std::to_string(line) + " " + std::string(text));
        return true;
    }

  private:
    std::vector<std::string> &steps_;
};

// The chunks' scans one after another, each as the join first waits for
// it, and what the join writes.
class InTurn final : public qax::ChunkJoiner {
  public:
    InTurn(qax::ChunkScan &scan, std::uint64_t chunks)
        : scan_(scan), states_(chunks), steps_(chunks), held_sink_(held_)
    {
    }
    const qax::ChunkState &wait(std::uint64_t k) override
    {
        QAXFUZZ_CHECK(k < states_.size() && !stopped_);
        for (; scanned_ <= k; ++scanned_) {
            Recorder recorder(steps_[scanned_]);
            scan_.scan(scanned_, states_[scanned_], recorder);
            QAXFUZZ_CHECK(states_[scanned_].steps() == steps_[scanned_].size());
        }
        return states_[k];
    }
    bool write(std::uint64_t k, std::size_t first, std::size_t last) override
    {
        QAXFUZZ_CHECK(k < scanned_ && first <= last && last <= steps_[k].size());
        written.insert(written.end(), steps_[k].begin() + static_cast<std::ptrdiff_t>(first),
                       steps_[k].begin() + static_cast<std::ptrdiff_t>(last));
        return true;
    }
    void release(std::uint64_t k) override
    {
        QAXFUZZ_CHECK(k < scanned_);
    }
    void stop() override
    {
        stopped_ = true;
    }
    qax::ScanSink &held() override
    {
        return held_sink_;
    }
    bool write_held() override
    {
        QAXFUZZ_CHECK(held_.size() == 1);
        written.push_back(held_.front());
        held_.clear();
        return true;
    }
    void drop_held() override
    {
        QAXFUZZ_CHECK(held_.size() == 1);
        held_.clear();
    }

    std::vector<std::string> written;

  private:
    qax::ChunkScan &scan_;
    std::vector<qax::ChunkState> states_;
    std::vector<std::vector<std::string>> steps_;
    std::uint64_t scanned_ = 0;
    bool stopped_ = false;
    std::vector<std::string> held_;
    Recorder held_sink_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qaxfuzz::Input input(data, size);
    const std::size_t cuts = input.byte() % 16;
    std::vector<std::uint16_t> places;
    for (std::size_t c = 0; c < cuts; ++c) {
        places.push_back(static_cast<std::uint16_t>(input.byte() | input.byte() << 8));
    }
    qax::ChunkPlan plan;
    plan.seam_lines = 1 + input.byte() % 32;
    plan.rescan_chunks = 1 + input.byte() % 3;
    const std::span<const unsigned char> text(input.rest(), input.rest_size());
    plan.size = text.size();
    for (const std::uint16_t place : places) {
        if (text.size() > 1) {
            plan.cuts.push_back(1 + place % (text.size() - 1));
        }
    }
    std::sort(plan.cuts.begin(), plan.cuts.end());
    plan.cuts.erase(std::unique(plan.cuts.begin(), plan.cuts.end()), plan.cuts.end());

    // One scan of the whole log.
    qax::MemorySource whole(text);
    qax::TextSource decoded(whole);
    qax::LogScanner scanner(decoded);
    std::vector<std::string> once;
    Recorder recorder(once);
    QAXFUZZ_CHECK(scanner.scan(recorder));

    const qax::MemoryPositions positions(text);
    if (!qax::can_cut_into_chunks(positions, 0) || decoded.failed()) {
        return 0; // UTF-16: scanned on one thread
    }
    qax::ChunkScan chunks(positions, plan, static_cast<std::size_t>(plan.chunks()));
    InTurn joiner(chunks, plan.chunks());
    const qax::ChunkScan::Joined joined = chunks.join(joiner);
    QAXFUZZ_CHECK(joined.end == qax::ChunkScan::End::done);
    QAXFUZZ_CHECK(joiner.written == once);
    return 0;
}
