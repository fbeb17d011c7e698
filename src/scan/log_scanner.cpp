#include "scan/log_scanner.hpp"

#include "com/coauthinfo.hpp"
#include "common/ascii_case.hpp"
#include "dump/dump.hpp"
#include "records/catalog.hpp"
#include "scan/line_shape.hpp"

#include <algorithm>

namespace qax {

// The window holds a dump piece, or a record cut short and one that begins
// among its lines.
LogScanner::LogScanner(ByteSource &text, std::uint64_t first_line, const LinePrefix *prefix)
    : window_(text, window_lines(), first_line, prefix), coauthinfo_(coauthinfo_descriptor)
{
}

std::size_t LogScanner::window_lines()
{
    return std::max(2 * longest_record_lines(),
                    kScanDumpPiece / kDumpBytesPerLine + kScanDumpGapLines) +
           2;
}

const RecordDescriptor *find_block_record_type(std::string_view name)
{
    if (ascii::equal_ignoring_case(name, coauthinfo_descriptor.name)) {
        return &coauthinfo_descriptor;
    }
    return find_record_type(name);
}

std::string_view LogScanner::line_text(std::uint64_t number) const
{
    if (number < window_.front_number()) {
        return {};
    }
    const LogLine *line = window_.peek(static_cast<std::size_t>(number - window_.front_number()));
    return line != nullptr ? std::string_view(line->text) : std::string_view();
}

namespace {

// The block of a record match read at the window's front: a headless one
// that reads on to its record's end broke at its head, its first line.
void take_record(LogBlock &block, const TypeMatch &match, std::span<const TypeMatch *const> also)
{
    block.lines = match.lines;
    if (!match.complete) {
        block.broke = match.first_line > 0 && match.ended ? block.line : block.line + match.lines;
    }
    block.content = RecordBlock{&match, also};
}

} // namespace

bool LogScanner::read_block(LogBlock &block)
{
    DumpBlock dump;
    if (const DumpRead read =
            read_dump_block(window_, dump_, dump_sequence_, block.line == dump_end_, dump);
        read.lines > 0 || read.broke) {
        block.lines = read.lines;
        block.broke = read.broke ? block.line + read.lines : 0;
        block.content = dump;
        dump_end_ = block.line + read.lines + dump.damaged;
        return true;
    }
    TimeBlock time;
    if (const std::size_t length = read_time_block(window_.at(0)->text, time); length != 0) {
        block.lines = 1;
        block.content = time;
        time_length_ = length;
        return true;
    }
    if (const TypeMatch *match = coauthinfo_.read(window_)) {
        take_record(block, *match, {});
        return true;
    }
    RecordBlock record;
    if (choice_.choose(window_, record)) {
        take_record(block, *record.match, record.also);
        return true;
    }
    return false;
}

bool LogScanner::next(LogBlock &block, Found &found)
{
    // What follows a time on its line may begin a block (a record printed
    // right after it); anything else there is the rest of the time's line,
    // not a line passed over.
    if (time_length_ != 0) {
        window_.erase_front(time_length_);
        time_length_ = 0;
        rest_ = true;
    } else {
        window_.drop(consumed_);
    }
    consumed_ = 0;
    for (;;) {
        const LogLine *line = window_.at(0);
        if (line == nullptr) {
            if (!window_.quiet()) {
                return false;
            }
            window_.settle(); // every block so far is out: wait for more
            continue;
        }
        // What a block read at the end of a quiet text changes, undone when
        // the block is read again once more text has come.
        const DumpSequence sequence = dump_sequence_;
        const std::uint64_t dump_end = dump_end_;
        block = LogBlock{};
        block.line = window_.front_number();
        block.prefix = line->prefix;
        found.passed = false;
        found.carry = carry(block.line);
        if (!line->overlong && read_block(block)) {
            if (window_.quiet()) {
                // The look ahead reads the lines again, over what the block
                // points into: it is read anew if it stands.
                const bool grows = could_grow(block);
                dump_sequence_ = sequence;
                dump_end_ = dump_end;
                time_length_ = 0;
                if (grows) {
                    window_.settle();
                    continue;
                }
                const LogBlock start = block;
                block = LogBlock{};
                block.line = start.line;
                block.prefix = start.prefix;
                read_block(block);
            }
            // The damaged dump lines that broke a dump are reported with it.
            const auto *dump = std::get_if<DumpBlock>(&block.content);
            const std::uint64_t lines = block.lines + (dump != nullptr ? dump->damaged : 0);
            consumed_ = static_cast<std::size_t>(std::max<std::uint64_t>(lines, 1));
            rest_ = false;
            return true;
        }
        if (!rest_) {
            found.passed = true;
            found.carry = carry(block.line); // as the line left it
            consumed_ = 1;
            return true;
        }
        rest_ = false;
        window_.drop(1);
    }
}

bool LogScanner::could_grow(const LogBlock &block)
{
    const std::size_t there = window_.lines_read();
    if (const auto *dump = std::get_if<DumpBlock>(&block.content)) {
        // An open dump goes on with a further line, or breaks at one after
        // the gap its damaged lines may fill.
        return dump_sequence_.open() &&
               block.lines + dump->damaged + kScanDumpGapLines + 1 >= there;
    }
    if (std::holds_alternative<TimeBlock>(block.content)) {
        return false; // read from its line alone
    }
    const auto &record = std::get<RecordBlock>(block.content);
    if (record.match->type == &coauthinfo_descriptor) {
        return !record.match->complete;
    }
    return choice_.could_grow(window_, record);
}

} // namespace qax
