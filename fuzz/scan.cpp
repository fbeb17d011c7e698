// The log scanner of `qaxdbg scan` over arbitrary text: every block it
// reports prints back, through the library's own printers, to the very
// lines it was read from (a partial block: to the lines before its break),
// and the blocks and the lines passed over account for every line once, in
// order (a block may begin on a time's line, after the time, whose rest is
// read as a block or passed over from its column, whole; a record read
// past lines that are not its own takes its later lines out of turn, each
// within kScanWaitLines of the one before, and only an ambiguous block
// breaks anywhere but at the line after its own).
//
// Input: the text itself.
#include "common.hpp"
#include "dump/dump.hpp"
#include "output/lines.hpp"
#include "records/catalog.hpp"
#include "scan/line_shape.hpp"
#include "scan/log_scanner.hpp"
#include "time/system_time.hpp"

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace {

// A record's lines, as its printer writes them (to its stream or, where the
// line model says so, to standard output), from the line the match began at.
std::string record_text(const qax::TypeMatch &match)
{
    std::string text;
    qax::LineCursor lines(*match.type, match.bytes.data());
    qax::Line line{};
    for (std::uint32_t k = 0; k < match.first_line; ++k) {
        QAXFUZZ_CHECK(lines.next(line));
    }
    while (lines.next(line)) {
        // A pointer's text makes a line as long as a log's line may be.
        char rendered[qax::kScanMaxLine + 64];
        const int length = qax::format_line(rendered, sizeof rendered, line);
        QAXFUZZ_CHECK(length > 0);
        text.append(rendered, static_cast<std::size_t>(length));
    }
    return text;
}

std::string printed(const qax::LogBlock &block)
{
    if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
        return qaxfuzz::capture([&](std::FILE *out) {
            qax::dump_lines(out, dump->bytes.data(), dump->bytes.size(), dump->address, 0, false);
        });
    }
    if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
        return qaxfuzz::capture([&](std::FILE *out) {
            switch (time->layout) {
            case qax::TimeLayout::date_and_time:
                qax::print_system_time(out, &time->time);
                break;
            case qax::TimeLayout::date:
                qax::print_system_date(out, &time->time);
                break;
            case qax::TimeLayout::time_of_day:
                qax::print_time_of_day(out, &time->time);
                break;
            }
        });
    }
    return record_text(*std::get<qax::RecordBlock>(block.content).match);
}

// Checks each step of the scan as it comes.
class Checks final : public qax::ScanSink {
  public:
    explicit Checks(const qax::LogScanner &scanner) : scanner_(scanner)
    {
    }
    bool passed_over(std::uint64_t line, std::string_view /*text*/) override
    {
        QAXFUZZ_CHECK(line == untaken(next_) && rest_.empty());
        next_ = line + 1;
        time_ = 0;
        return true;
    }
    bool rest_passed_over(std::uint64_t line, std::size_t column, std::string_view text) override
    {
        // The whole rest of the time's line, from where the time ended.
        QAXFUZZ_CHECK(line == time_ && column == column_ && text == rest_ && !text.empty());
        QAXFUZZ_CHECK(scanner_.line_text(line) == text);
        rest_.clear();
        time_ = 0;
        return true;
    }
    bool block(const qax::LogBlock &block) override;
    // At the end of the scan: the rest of the last time's line was accounted for.
    void finish() const
    {
        QAXFUZZ_CHECK(rest_.empty());
    }

  private:
    // The first line from line on that no block before took.
    std::uint64_t untaken(std::uint64_t line) const
    {
        while (taken_.count(line) != 0) {
            ++line;
        }
        return line;
    }

    const qax::LogScanner &scanner_;
    std::set<std::uint64_t> taken_; // the lines of the blocks so far, from next_ on
    std::uint64_t next_ = 1;        // the line the next block or passed-over line must start at
    std::uint64_t time_ = 0;        // the line of a time block just before: a block may begin on it
    std::string rest_;              // the rest of its line, not read yet
    std::size_t column_ = 0;        // and the rest's column
};

bool Checks::block(const qax::LogBlock &block)
{
    QAXFUZZ_CHECK(block.line == untaken(next_) || block.line == time_);
    const bool on_rest = time_ != 0 && block.line == time_;
    if (on_rest) {
        // The block begins where the time ended, with the rest of its line.
        QAXFUZZ_CHECK(scanner_.line_text(block.line) == rest_);
    } else {
        QAXFUZZ_CHECK(rest_.empty());
    }
    const std::size_t column = on_rest ? column_ : 1;
    rest_.clear();
    // Its lines: ascending from its first, none another block's, none
    // further than the wait from the one before.
    QAXFUZZ_CHECK(block.numbers.size() == block.lines);
    for (std::size_t k = 0; k < block.numbers.size(); ++k) {
        QAXFUZZ_CHECK(k == 0 ? block.numbers[k] == block.line
                             : block.numbers[k] > block.numbers[k - 1] &&
                                   block.numbers[k] - block.numbers[k - 1] <=
                                       qax::kScanWaitLines + 1 &&
                                   taken_.count(block.numbers[k]) == 0);
    }
    QAXFUZZ_CHECK(!block.ambiguous || block.partial());
    const auto *record = std::get_if<qax::RecordBlock>(&block.content);
    const bool time = std::holds_alternative<qax::TimeBlock>(block.content);
    time_ = time ? block.line : 0;
    const std::string text = printed(block);
    if (time) {
        const std::string_view line = scanner_.line_text(block.line);
        QAXFUZZ_CHECK(line.size() >= text.size());
        rest_ = line.substr(text.size());
        column_ = column + text.size();
    }
    // The lines read, one by one, against the printed lines.
    std::size_t at = 0;
    for (std::uint64_t k = 0; k < block.lines; ++k) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line = scanner_.line_text(block.numbers[k]);
        if (time) {
            // No line end: the time is the start of its line.
            QAXFUZZ_CHECK(line.substr(0, text.size()) == text);
            break;
        }
        QAXFUZZ_CHECK(end != std::string::npos);
        const std::string_view want = std::string_view(text).substr(at, end - at);
        if (want != line) {
            // A line the log may hold in UTF-8 (a caption printed in code
            // page 932): the record's line k in that form.
            QAXFUZZ_CHECK(record != nullptr);
            qax::LineCursor lines(*record->match->type, record->match->bytes.data());
            qax::Line model{};
            for (std::uint64_t skip = 0; skip <= record->match->first_line + k; ++skip) {
                QAXFUZZ_CHECK(lines.next(model));
            }
            QAXFUZZ_CHECK(!model.utf8.empty() && qax::is_line_text(line, model));
        }
        at = end + 1;
    }
    if (block.partial()) {
        // Where it broke: at the line after its lines that no block before
        // took, or for a headless block that read on to its record's end,
        // at its head; an ambiguous one, at its head or a line after its own.
        const std::uint64_t after =
            block.numbers.empty() ? block.line : untaken(block.numbers.back() + 1);
        QAXFUZZ_CHECK(block.broke == after ||
                      (record != nullptr && record->match->first_line > 0 && record->match->ended &&
                       block.broke == block.line) ||
                      (block.ambiguous && (block.broke == block.line || block.broke >= after)));
        const auto *dump = std::get_if<qax::DumpBlock>(&block.content);
        if (dump != nullptr && dump->damaged != 0) {
            // The damaged lines from the break on are reported with it.
            std::uint64_t line = block.broke;
            for (std::uint32_t d = 0; d < dump->damaged; ++d) {
                line = untaken(line) + 1;
            }
            next_ = line;
        } else {
            next_ = block.line + 1;
        }
    } else {
        QAXFUZZ_CHECK(block.lines > 0);
        if (!time) {
            QAXFUZZ_CHECK(at == text.size()); // every line of the block
        }
        if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
            QAXFUZZ_CHECK(dump->bytes.size() <= qax::kScanDumpPiece);
        }
        next_ = block.line + 1;
    }
    taken_.insert(block.numbers.begin(), block.numbers.end());
    taken_.erase(taken_.begin(), taken_.lower_bound(next_));
    if (record == nullptr) {
        return true;
    }
    // A line broken at a record's first label, not of its layout (a type of
    // the catalog's; a COAUTHINFO is read by its labels): it begins with the
    // label of each type named.
    const auto begins_with_label = [&](const qax::TypeMatch &match) {
        const qax::LineShape shape = qax::first_line_shape(*match.type);
        return !shape.prefix.empty() && scanner_.line_text(block.line).starts_with(shape.prefix);
    };
    const bool at_label = block.lines == 0 && record->match->first_line == 0 &&
                          !record->match->started &&
                          qax::find_record_type(record->match->type->name) == record->match->type;
    if (at_label) {
        QAXFUZZ_CHECK(block.broke == block.line && begins_with_label(*record->match));
    }
    // The others read the very same lines completely, or share the label.
    for (const qax::TypeMatch *other : record->also) {
        if (at_label) {
            QAXFUZZ_CHECK(other->lines == 0 && begins_with_label(*other));
        } else {
            QAXFUZZ_CHECK(record->match->complete && other->complete);
            QAXFUZZ_CHECK(other->lines == record->match->lines);
        }
        QAXFUZZ_CHECK(other->type != record->match->type);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qax::MemorySource source(std::span(data, size));
    qax::LogScanner scanner(source);
    Checks checks(scanner);
    QAXFUZZ_CHECK(scanner.scan(checks));
    checks.finish();
    return 0;
}
