#include "scan/log_scanner.hpp"

#include "com/coauthinfo.hpp"
#include "common/ascii_case.hpp"
#include "dump/dump.hpp"
#include "records/catalog.hpp"
#include "scan/line_shape.hpp"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace qax {

// The window holds a dump piece, or a record cut short and one that begins
// among its lines.
LogScanner::LogScanner(ByteSource &text, std::uint64_t first_line, const LinePrefix *prefix)
    : window_(text, window_lines(), first_line, prefix), coauthinfo_(coauthinfo_descriptor)
{
}

// And the lines a record may pass over.
std::size_t LogScanner::window_lines()
{
    return std::max(2 * longest_record_lines(),
                    kScanDumpPiece / kDumpBytesPerLine + kScanDumpGapLines) +
           2 + 2 * kScanWaitLines;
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
void take_record(LogBlock &block, const TypeMatch &match, std::span<const TypeMatch *const> also,
                 const LineWindow &window)
{
    block.lines = match.lines;
    block.broke = 0;
    if (!match.complete) {
        block.broke =
            match.first_line > 0 && match.ended ? block.line : window.number_of(match.lines);
    }
    block.content = RecordBlock{&match, also};
}

} // namespace

void LogScanner::reread(std::size_t n)
{
    trial_.assign(own_.begin(), own_.begin() + static_cast<std::ptrdiff_t>(n));
    window_.show(trial_);
    read_record(window_, 0, n, spread_, spread_image_.data(), &plans_);
    window_.show_all();
}

namespace {

// The most lines the reads of one block read beyond its own: a block read
// past many lines of a type whose lines are not fixed (each trial reads
// its lines again) gives up there, partial.
constexpr std::size_t kReadBudget = std::size_t{1} << 16;

} // namespace

LogScanner::Starts &LogScanner::starts_of(const RecordDescriptor &type)
{
    for (const std::unique_ptr<Starts> &starts : starts_) {
        if (starts->type == &type) {
            return *starts;
        }
    }
    auto starts = std::make_unique<Starts>();
    starts->type = &type;
    starts->fixed = has_fixed_lines(type);
    starts->image.resize(type.size);
    starts->lines = line_starts(type, starts->image.data());
    starts->first = first_line_shape(type);
    starts->match.type = &type;
    starts->match.bytes = starts->image;
    starts_.push_back(std::move(starts));
    return *starts_.back();
}

bool LogScanner::reads_as(std::size_t k, std::span<const std::size_t> lines, bool *ended)
{
    Starts &starts = starts_of(*spread_.type);
    if (starts.fixed && k > 0 && k <= starts.lines.size()) {
        window_.show(lines);
        read_record_from(window_, 0, lines.size(), starts.lines[k - 1], starts.match,
                         starts.image.data(), &plans_);
    } else {
        if (budget_ < k + lines.size()) {
            budget_ = 0;
            return false;
        }
        budget_ -= k + lines.size();
        trial_.assign(own_.begin(), own_.begin() + static_cast<std::ptrdiff_t>(k));
        trial_.insert(trial_.end(), lines.begin(), lines.end());
        window_.show(trial_);
        read_record(window_, 0, trial_.size(), starts.match, starts.image.data(), &plans_);
    }
    window_.show_all();
    const bool read =
        starts.match.lines == (starts.fixed && k > 0 ? lines.size() : k + lines.size());
    if (ended != nullptr) {
        *ended = read && starts.match.ended;
    }
    return read;
}

bool LogScanner::covered(std::size_t j)
{
    if (covers_.size() <= j) {
        covers_.resize(j + 1, 0);
    }
    for (std::size_t b = 1, o = 1; b < j; ++b) {
        if (o < own_.size() && own_[o] == b) {
            ++o;
            continue;
        }
        if (covers_[b] == 0) {
            covers_[b] = choice_.complete_at(window_, b) + 1;
        }
        if (j < b + covers_[b] - 1) {
            return true;
        }
    }
    return false;
}

bool LogScanner::read_spread(const RecordDescriptor &type)
{
    spread_image_.resize(type.size);
    spread_.type = &type;
    spread_.bytes = spread_image_;
    own_.assign(1, 0);
    covers_.clear();
    budget_ = kReadBudget;
    const Starts &starts = starts_of(type);
    for (;;) {
        const std::size_t last = own_.back();
        const std::uint64_t last_number = window_.number_of(last);
        bool found = false;
        bool ended = false;
        for (std::size_t j = last + 1; window_.number_of(j) - last_number <= kScanWaitLines + 1;
             ++j) {
            const LogLine *line = window_.at(j);
            if (line == nullptr) {
                break;
            }
            if (!line->overlong && starts.may_be(own_.size(), line->text) &&
                reads_as(own_.size(), std::span(&j, 1), &ended) && !covered(j)) {
                own_.push_back(j);
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
        if (ended) {
            reread(own_.size());
            return spread_.complete;
        }
    }
}

std::size_t LogScanner::first_doubt(bool mark)
{
    const std::size_t n = own_.size();
    std::size_t doubt = n;
    for (std::size_t i = 1; i < n && doubt == n; ++i) {
        if (window_.marked(window_.number_of(own_[i]), LineWindow::Mark::contested) ||
            window_.marked(window_.number_of(own_[i - 1]), LineWindow::Mark::open)) {
            doubt = i;
        }
    }
    if (!mark) {
        return doubt;
    }
    // A line passed over before line i that reads as the line before it in
    // a record like this one (its lines before i - 1 the same): the record
    // of that line could have line i.
    const Starts &starts = starts_of(*spread_.type);
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t p = own_[i];
        for (std::size_t s = 1, o = 1; s < p; ++s) {
            if (o < n && own_[o] == s) {
                ++o;
                continue;
            }
            const LogLine *line = window_.at(s);
            if (line == nullptr || line->overlong || !starts.may_be(i - 1, line->text)) {
                continue;
            }
            const std::size_t pair[] = {s, p};
            if (reads_as(i - 1, pair) || budget_ == 0) {
                window_.mark(window_.number_of(s), LineWindow::Mark::open);
                window_.mark(window_.number_of(p), LineWindow::Mark::contested);
                doubt = std::min(doubt, i);
            }
        }
    }
    return doubt;
}

void LogScanner::mark_waiting(std::size_t k)
{
    // Cut before its line k, the record could have had any later line that
    // reads as its line k, in the wait from its line k - 1: a block that
    // takes one of them, even with its line k - 1 right before it, could
    // hold another record's line.
    const Starts &starts = starts_of(*spread_.type);
    const std::size_t last = own_[k - 1];
    const std::uint64_t last_number = window_.number_of(last);
    for (std::size_t j = last + 1; window_.number_of(j) - last_number <= kScanWaitLines + 1; ++j) {
        const LogLine *line = window_.at(j);
        if (line == nullptr || budget_ == 0) {
            break;
        }
        if (line->overlong || !starts.may_be(k, line->text) || !reads_as(k, std::span(&j, 1))) {
            continue;
        }
        window_.mark(window_.number_of(j), LineWindow::Mark::contested);
    }
}

void LogScanner::take_doubt(LogBlock &block, bool spread)
{
    const std::size_t doubt = first_doubt(spread);
    const bool any =
        doubt < own_.size() || window_.marked(window_.number_of(0), LineWindow::Mark::contested);
    if (!any) {
        if (spread) {
            reread(own_.size());
        }
        return;
    }
    block.ambiguous = true;
    const auto *record = std::get_if<RecordBlock>(&block.content);
    if (record == nullptr || (!spread && !record->match->complete)) {
        return;
    }
    if (doubt == own_.size()) {
        // Its first line could be another's: it broke at its head.
        block.broke = block.line;
        return;
    }
    if (!spread) {
        spread_image_.resize(record->match->type->size);
        spread_.type = record->match->type;
        spread_.bytes = spread_image_;
        budget_ = kReadBudget;
    }
    mark_waiting(doubt);
    reread(doubt);
    block.broke = window_.number_of(own_[doubt]);
    own_.resize(doubt);
    block.lines = doubt;
    block.content = RecordBlock{&spread_, {}};
}

bool LogScanner::read_block(LogBlock &block)
{
    DumpBlock dump;
    if (const DumpRead read =
            read_dump_block(window_, dump_, dump_sequence_, block.line == dump_end_, dump);
        read.lines > 0 || read.broke) {
        block.lines = read.lines;
        block.broke = read.broke ? window_.number_of(read.lines) : 0;
        block.content = dump;
        dump_end_ = window_.number_of(read.lines + dump.damaged);
        return true;
    }
    if (const std::size_t count = read_time_readings(window_.at(0)->text, times_); count != 0) {
        const TimeReading &time = times_[choose_time(times_, count)];
        block.lines = 1;
        block.content = time.block;
        time_length_ = time.length;
        return true;
    }
    if (const TypeMatch *match = coauthinfo_.read(window_)) {
        take_record(block, *match, {}, window_);
        own_.resize(block.lines);
        std::iota(own_.begin(), own_.end(), std::size_t{0});
        take_doubt(block, false);
        return true;
    }
    RecordBlock record;
    if (!choice_.choose(window_, record)) {
        // A line that begins as a record's first label but reads as nothing
        // else: that record, broken there.
        if (!labels_.read(window_.at(0)->text, record)) {
            return false;
        }
        take_record(block, *record.match, record.also, window_);
        return true;
    }
    // A record cut short by lines that are not its own: read on past them.
    if (const TypeMatch &cut = *record.match; !cut.complete && cut.started && cut.first_line == 0) {
        if (read_spread(*cut.type)) {
            block.lines = spread_.lines;
            block.content = RecordBlock{&spread_, {}};
            spread_taken_ = true;
            take_doubt(block, true);
            return true;
        }
        choice_.choose(window_, record); // read_spread read over its matches
    }
    take_record(block, *record.match, record.also, window_);
    own_.resize(block.lines);
    std::iota(own_.begin(), own_.end(), std::size_t{0});
    take_doubt(block, false);
    return true;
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
        found.column = 0;
        found.carry = carry(block.line);
        own_.clear();
        spread_taken_ = false;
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
            if (own_.empty()) {
                own_.resize(block.lines);
                std::iota(own_.begin(), own_.end(), std::size_t{0});
            }
            numbers_.clear();
            for (const std::size_t place : own_) {
                numbers_.push_back(window_.number_of(place));
            }
            block.numbers = numbers_;
            // Lines read past others leave the window; the first is dropped.
            if (spread_taken_) {
                for (std::size_t i = 1; i < numbers_.size(); ++i) {
                    window_.take(numbers_[i]);
                }
                consumed_ = 1;
            }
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
