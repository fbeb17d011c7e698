#include "input/record_block.hpp"

#include "input/format_scan.hpp"
#include "output/lines.hpp"
#include "records/catalog.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qax {
namespace {

// The 32-bit value a member's conversion gets: its bytes at offset, widened
// by its declared type.
std::uint32_t widened_at(const unsigned char *record, const LineArg &arg)
{
    switch (arg.width) {
    case 1: {
        std::uint8_t v = 0;
        std::memcpy(&v, record + arg.offset, sizeof v);
        return arg.is_signed ? static_cast<std::uint32_t>(static_cast<std::int8_t>(v)) : v;
    }
    case 2: {
        std::uint16_t v = 0;
        std::memcpy(&v, record + arg.offset, sizeof v);
        return arg.is_signed ? static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) : v;
    }
    default: {
        std::uint32_t v = 0;
        std::memcpy(&v, record + arg.offset, sizeof v);
        return v;
    }
    }
}

// The line's arguments again, from the record as it stands now.
void refresh(Line &line, const unsigned char *record)
{
    for (std::uint32_t a = 0; a < line.count; ++a) {
        LineArg &arg = line.args[a];
        switch (arg.kind) {
        case ArgKind::member:
            arg.value = widened_at(record, arg);
            break;
        case ArgKind::high:
            arg.value = (widened_at(record, arg) >> 8) & 0xFFu;
            break;
        case ArgKind::low:
            arg.value = widened_at(record, arg) & 0xFFu;
            break;
        case ArgKind::count:
            break;
        }
    }
}

// Fits text to line: stores the numbers its conversions read into their
// members' slots in record, and is good when printing the line again gives
// text. What a line that does not fit stored is taken back.
Fit fit_line(Line &line, std::string_view text, unsigned char *record)
{
    if (line.count == 0) {
        return is_line_text(text, line) ? Fit::good : Fit::none;
    }
    std::int64_t values[kMaxLineArgs] = {};
    const Scanned scanned = scan_format(line.format, text, values, kMaxLineArgs);
    if (scanned.fit != Fit::good) {
        return scanned.fit;
    }
    if (scanned.count != line.count) {
        return Fit::bad;
    }
    // The slots as they were, to take back.
    std::uint32_t kept[kMaxLineArgs] = {};
    for (std::uint32_t a = 0; a < line.count; ++a) {
        const LineArg &arg = line.args[a];
        if (arg.kind == ArgKind::member) {
            std::memcpy(&kept[a], record + arg.offset, arg.width);
        }
    }
    bool fits = true;
    for (std::uint32_t a = 0; a < line.count && fits; ++a) {
        const LineArg &arg = line.args[a];
        fits = values[a] >= INT32_MIN && values[a] <= UINT32_MAX;
        if (fits && arg.kind == ArgKind::member) {
            const auto low = static_cast<std::uint32_t>(values[a]);
            std::memcpy(record + arg.offset, &low, arg.width); // little-endian: the low bytes
        }
    }
    if (fits) {
        refresh(line, record);
        char rendered[256];
        fits = same_line(rendered, format_line(rendered, sizeof rendered, line), text, true);
    }
    if (!fits) {
        for (std::uint32_t a = line.count; a-- > 0;) {
            const LineArg &arg = line.args[a];
            if (arg.kind == ArgKind::member) {
                std::memcpy(record + arg.offset, &kept[a], arg.width);
            }
        }
        return Fit::bad;
    }
    return Fit::good;
}

// The index of row among rows, or rows.size() when it is none of them.
std::size_t index_of(const FieldRow *row, std::span<const FieldRow> rows)
{
    const auto at =
        std::find_if(rows.begin(), rows.end(), [row](const FieldRow &r) { return &r == row; });
    return static_cast<std::size_t>(at - rows.begin());
}

// Counts, from the lines read, the rows of a record read in full, and of the
// record it carries: the rows before the one a line that broke belongs to.
class RowsRead {
  public:
    RowsRead(const RecordDescriptor &type, const unsigned char *record)
        : type_(type), record_(record)
    {
    }

    void read(const Line &line)
    {
        if (line.row == nullptr) {
            return;
        }
        if (const std::size_t r = index_of(line.row, type_.rows); r < type_.rows.size()) {
            top_ = r;
            in_carried_ = false;
        } else if (const std::size_t c = carried_index(*line.row); c != kNone) {
            carried_ = c;
            in_carried_ = true;
        }
        // Else a line of a record embedded in the row last seen.
    }

    // The counts into match, where broke is the line that broke (null: none).
    void set(const Line *broke, TypeMatch &match) const
    {
        const auto all = static_cast<std::uint32_t>(type_.rows.size());
        match.rows = all;
        match.carried_rows = 0;
        Carried carried{};
        if (broke == nullptr) {
            if (carried_by(type_, record_, carried) && carried.type != nullptr) {
                match.carried_rows = static_cast<std::uint32_t>(carried.type->rows.size());
            }
            return;
        }
        if (broke->row == nullptr) {
            // A line of the record's own layout: the rows seen before it are read.
            match.rows = top_ == kNone ? 0 : static_cast<std::uint32_t>(top_ + 1);
        } else if (const std::size_t r = index_of(broke->row, type_.rows); r < all) {
            match.rows = static_cast<std::uint32_t>(r);
        } else if (const std::size_t c = carried_index(*broke->row); c != kNone) {
            match.carried_rows = static_cast<std::uint32_t>(c);
        } else if (in_carried_) {
            match.carried_rows = static_cast<std::uint32_t>(carried_);
        } else {
            match.rows = top_ == kNone ? 0 : static_cast<std::uint32_t>(top_);
        }
    }

  private:
    static constexpr std::size_t kNone = SIZE_MAX;

    // The index of row among the carried record's rows, else kNone.
    std::size_t carried_index(const FieldRow &row) const
    {
        Carried carried{};
        if (!carried_by(type_, record_, carried) || carried.type == nullptr) {
            return kNone;
        }
        const std::size_t c = index_of(&row, carried.type->rows);
        return c < carried.type->rows.size() ? c : kNone;
    }

    const RecordDescriptor &type_;
    const unsigned char *record_;
    std::size_t top_ = kNone; // the last row of the type a line was read of
    std::size_t carried_ = 0; // the same of the carried record
    bool in_carried_ = false;
};

// The lines the record of type takes, zero bytes in it.
std::size_t line_count(const RecordDescriptor &type)
{
    std::vector<unsigned char> zero(type.size);
    LineCursor lines(type, zero.data());
    Line line{};
    std::size_t count = 0;
    while (lines.next(line)) {
        ++count;
    }
    return count;
}

} // namespace

void read_record(LineWindow &window, std::size_t start, std::size_t end, TypeMatch &match,
                 unsigned char *record)
{
    const RecordDescriptor &type = *match.type;
    std::memset(record, 0, type.size);
    match.lines = 0;
    match.complete = false;
    match.started = false;
    LineCursor lines(type, record);
    RowsRead rows(type, record);
    Line line{};
    std::size_t at = start;
    bool broke = false;
    while (lines.next(line)) {
        const LogLine *text = at < end ? window.at(at) : nullptr;
        const Fit fit =
            text != nullptr && !text->overlong ? fit_line(line, text->text, record) : Fit::none;
        if (at == start && fit != Fit::none) {
            match.started = true;
        }
        if (fit != Fit::good) {
            broke = true;
            break;
        }
        rows.read(line);
        ++at;
    }
    match.lines = static_cast<std::uint32_t>(at - start);
    match.complete = !broke;
    rows.set(broke ? &line : nullptr, match);
}

std::size_t longest_record_lines()
{
    // A carrier's lines: its own, and those of the longest record it may carry.
    std::size_t longest = 0;
    for (const RecordDescriptor *type : record_types()) {
        longest = std::max(longest, line_count(*type));
    }
    std::size_t most = longest;
    for (const RecordDescriptor *type : record_types()) {
        Carried carried{};
        std::vector<unsigned char> zero(type->size);
        if (carried_by(*type, zero.data(), carried)) {
            most = std::max(most, line_count(*type) + longest);
        }
    }
    return most;
}

bool is_line_text(std::string_view text, const Line &line)
{
    std::string_view written = line.format;
    if (!written.empty() && written.back() == '\n') {
        written.remove_suffix(1);
    }
    if (text == written) {
        return true;
    }
    // The UTF-8 form: the same text around the parentheses.
    const std::size_t open = written.find('(');
    const std::size_t close = written.rfind(')');
    if (line.utf8.empty() || open == std::string_view::npos || close < open) {
        return false;
    }
    const std::string_view before = written.substr(0, open + 1);
    const std::string_view after = written.substr(close);
    return text.size() == before.size() + line.utf8.size() + after.size() &&
           text.starts_with(before) && text.ends_with(after) &&
           text.substr(before.size(), line.utf8.size()) == line.utf8;
}

} // namespace qax
