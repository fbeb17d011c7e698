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
    return line != nullptr ? line->shown() : std::string_view();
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
    TimeReadings times;
    if (const std::size_t count = read_time_readings(window_.at(0)->text, times); count != 0) {
        const TimeReading &time = times[choose_time(times, count)];
        block.lines = 1;
        block.content = time.block;
        time_length_ = time.length;
        return true;
    }
    if (const TypeMatch *match = coauthinfo_.read(window_)) {
        take_record(block, *match, {});
        return true;
    }
    RecordBlock record;
    if (choice_.choose(window_, record) || labels_.read(window_.at(0)->text, record)) {
        take_record(block, *record.match, record.also);
        return true;
    }
    return false;
}

std::size_t LogScanner::choose_time(const TimeReadings &readings, std::size_t count)
{
    if (count == 1) {
        return 0;
    }
    whole_ = window_.at(0)->text;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (rest_begins_block(readings[i].length)) {
            chosen = i;
            break;
        }
    }
    window_.restore_front(whole_);
    return chosen;
}

bool LogScanner::rest_begins_block(std::size_t length)
{
    window_.restore_front(whole_);
    window_.erase_front(length);
    const std::string_view rest = window_.at(0)->text;
    if (rest.empty()) {
        return false;
    }
    // A whole dump line there begins a dump or goes on with the one before.
    TimeReadings times;
    if (read_time_readings(rest, times) != 0 || read_dump_line(rest).ok) {
        return true;
    }
    if (const TypeMatch *match = coauthinfo_.read(window_); match != nullptr && match->lines > 0) {
        return true;
    }
    RecordBlock record;
    return choice_.choose(window_, record) && record.match->lines > 0;
}

bool LogScanner::next(LogBlock &block, Found &found)
{
    // What follows a time on its line is read next, as a line of its own
    // that keeps the time's line number.
    if (time_length_ != 0) {
        window_.erase_front(time_length_);
        erased_ += time_length_;
        time_length_ = 0;
        rest_ = true;
    } else if (consumed_ != 0) {
        window_.drop(consumed_);
        erased_ = 0;
    }
    consumed_ = 0;
    while (const LogLine *line = window_.at(0)) {
        block = LogBlock{};
        block.line = window_.front_number();
        block.prefix = line->prefix;
        found.passed = false;
        found.column = 0;
        found.carry = carry(block.line);
        if (!line->overlong && read_block(block)) {
            // The damaged dump lines that broke a dump are reported with it.
            const auto *dump = std::get_if<DumpBlock>(&block.content);
            const std::uint64_t lines = block.lines + (dump != nullptr ? dump->damaged : 0);
            consumed_ = static_cast<std::size_t>(std::max<std::uint64_t>(lines, 1));
            rest_ = false;
            return true;
        }
        // The rest of a time's line that begins no block is text of the
        // program's, passed over from its column (nothing, at the line's end).
        if (!rest_ || !line->text.empty()) {
            found.passed = true;
            found.column = rest_ ? erased_ + 1 : 0;
            found.carry = carry(block.line); // as the line left it
            consumed_ = 1;
            rest_ = false;
            return true;
        }
        rest_ = false;
        window_.drop(1);
        erased_ = 0;
    }
    return false;
}

} // namespace qax
