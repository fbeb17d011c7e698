#include "input/log_scan.hpp"

#include "com/coauthinfo.hpp"
#include "dump/dump.hpp"
#include "input/line_shape.hpp"

#include <algorithm>
#include <optional>

namespace qax {

// The window holds a dump piece, or a record cut short and one that begins
// among its lines.
LogScanner::LogScanner(ByteSource &text, std::uint64_t first_line)
    : window_(text, window_lines(), first_line)
{
}

std::size_t LogScanner::window_lines()
{
    return std::max(2 * longest_record_lines(), kScanDumpPiece / kDumpBytesPerLine) + 2;
}

std::string_view LogScanner::line_text(std::uint64_t number) const
{
    if (number < window_.front_number()) {
        return {};
    }
    const LogLine *line = window_.peek(static_cast<std::size_t>(number - window_.front_number()));
    return line != nullptr ? std::string_view(line->text) : std::string_view();
}

bool LogScanner::read_block(LogBlock &block)
{
    DumpBlock dump;
    if (const DumpRead read =
            read_dump_block(window_, dump_, dump_sequence_, block.line == dump_end_, dump);
        read.lines > 0 || read.broke) {
        block.lines = read.lines;
        block.broke = read.broke ? block.line + read.lines : 0;
        block.content = dump;
        dump_end_ = block.line + read.lines + (dump.damaged ? 1 : 0);
        return true;
    }
    TimeBlock time;
    if (const std::size_t length = read_time_block(window_.at(0)->text, time); length != 0) {
        block.lines = 1;
        block.content = time;
        time_length_ = length;
        return true;
    }
    CoauthinfoBlock coauthinfo;
    if (const std::optional<std::size_t> lines = read_coauthinfo_block(window_, coauthinfo)) {
        block.lines = *lines;
        // As of a record: a headless block that reads on to the end broke
        // at its first line.
        if (coauthinfo.first_line + *lines < kCoauthinfoLines) {
            block.broke = block.line + *lines;
        } else if (coauthinfo.first_line > 0) {
            block.broke = block.line;
        }
        block.content = coauthinfo;
        return true;
    }
    RecordBlock record;
    if (choice_.choose(window_, record)) {
        const TypeMatch &match = *record.match;
        block.lines = match.lines;
        if (!match.complete) {
            // A headless block that reads on to its record's end broke at its
            // head: its first line.
            block.broke =
                match.first_line > 0 && match.ended ? block.line : block.line + match.lines;
        }
        block.content = record;
        return true;
    }
    return false;
}

bool LogScanner::next(LogBlock &block)
{
    // What follows a time on its line may begin a block (a record printed
    // right after it); anything else there is the rest of the time's line,
    // not a line passed over.
    bool rest = time_length_ != 0;
    if (rest) {
        window_.erase_front(time_length_);
        time_length_ = 0;
    } else {
        window_.drop(consumed_);
    }
    consumed_ = 0;
    while (const LogLine *line = window_.at(0)) {
        block = LogBlock{};
        block.line = window_.front_number();
        if (!line->overlong && read_block(block)) {
            // A damaged dump line that broke a dump is reported with it.
            const auto *dump = std::get_if<DumpBlock>(&block.content);
            const std::uint64_t lines = block.lines + (dump != nullptr && dump->damaged ? 1 : 0);
            consumed_ = static_cast<std::size_t>(std::max<std::uint64_t>(lines, 1));
            return true;
        }
        if (passed_over_ != nullptr && !rest) {
            passed_over_(passed_over_context_, window_.front_number(), line->text);
        }
        rest = false;
        window_.drop(1);
    }
    return false;
}

} // namespace qax
