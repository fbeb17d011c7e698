// The log scanner. Every layout it reads comes from the printers' own
// formats: a line is taken apart along the literal text and conversions of
// a format, and accepted only when printing the values read gives the line
// again, byte for byte.
#include "log_scan.hpp"

#include "com/coauthinfo.hpp"
#include "com/principal_name.hpp"
#include "common/hex_digits.hpp"
#include "dump/dump.hpp"
#include "output/output.h"
#include "time/system_time.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qax {

// The lines from the current scan position on, read as they are asked for.
class LogScanner::Window {
  public:
    Window(ByteSource &source, std::size_t capacity) : source_(source), ring_(capacity)
    {
    }

    // The line k places after the front; null past the end of the text (or
    // past the window's capacity, which no block needs).
    const Line *at(std::size_t k)
    {
        if (k >= ring_.size()) {
            return nullptr;
        }
        while (size_ <= k) {
            if (!read_line(ring_[(head_ + size_) % ring_.size()])) {
                return nullptr;
            }
            ++size_;
        }
        return &ring_[(head_ + k) % ring_.size()];
    }

    const Line *peek(std::size_t k) const
    {
        return k < size_ ? &ring_[(head_ + k) % ring_.size()] : nullptr;
    }

    // Drops the first n characters of the front line.
    void erase_front(std::size_t n)
    {
        ring_[head_].text.erase(0, n);
    }

    void drop(std::size_t k)
    {
        k = std::min(k, size_);
        head_ = (head_ + k) % ring_.size();
        size_ -= k;
        front_number_ += k;
    }

    std::uint64_t front_number() const
    {
        return front_number_;
    }

    bool failed() const
    {
        return source_.failed();
    }

  private:
    bool fill()
    {
        if (ended_) {
            return false;
        }
        pos_ = 0;
        len_ = source_.read(buffer_, sizeof buffer_);
        if (len_ == 0) {
            ended_ = true;
        }
        return len_ != 0;
    }

    bool read_line(Line &line)
    {
        line.text.clear();
        line.overlong = false;
        bool any = false;
        for (;;) {
            if (pos_ == len_ && !fill()) {
                break;
            }
            any = true;
            const unsigned char *start = buffer_ + pos_;
            const auto *end =
                static_cast<const unsigned char *>(std::memchr(start, '\n', len_ - pos_));
            const std::size_t n =
                end != nullptr ? static_cast<std::size_t>(end - start) : len_ - pos_;
            // One byte past the limit is kept, so that a "\r" there can go.
            const std::size_t room =
                kScanMaxLine + 1 - std::min(line.text.size(), kScanMaxLine + 1);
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
        if (!any) {
            return false;
        }
        normalise(line);
        return true;
    }

    static void normalise(Line &line)
    {
        std::string &text = line.text;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.size() > kScanMaxLine) {
            line.overlong = true;
        }
        // A paged dump leaves its prompt in front of the next line: with the
        // "\r" a key other than q writes, or alone where the reader quit at
        // it and the program wrote on.
        const std::string_view prompt(kDumpPrompt);
        while (std::string_view(text).starts_with(prompt)) {
            const bool key = text.size() > prompt.size() && text[prompt.size()] == '\r';
            text.erase(0, prompt.size() + (key ? 1 : 0));
        }
    }

    ByteSource &source_;
    std::vector<Line> ring_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::uint64_t front_number_ = 1;
    unsigned char buffer_[65536];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool ended_ = false;
};

namespace {

enum class Fit : std::uint8_t {
    none, // the line is not of this layout
    bad,  // it is, but its values do not agree or do not fit
    good,
};

struct Scanned {
    Fit fit = Fit::none;
    std::size_t count = 0; // numbers read
    std::string_view text; // what a %s conversion took
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Takes line apart along format: its literal characters must stand in the
// line as they are; each conversion (%X, %d, %u with a zero flag and a
// width, and one %s: a weekday) reads a number into values. A final "\n"
// in the format is the end of the line; a format without one matches the
// start of the line. A number with more digits than any 32-bit value has
// makes the fit bad.
Scanned scan_format(const char *format, std::string_view line, std::int64_t *values,
                    std::size_t max)
{
    Scanned out;
    std::size_t p = 0;
    bool too_wide = false;
    for (const char *f = format; *f != '\0';) {
        if (*f == '\n' && f[1] == '\0') {
            if (p != line.size()) {
                return out;
            }
            break;
        }
        if (*f != '%') {
            if (p >= line.size() || line[p] != *f) {
                return out;
            }
            ++p;
            ++f;
            continue;
        }
        ++f;
        const bool zero = *f == '0';
        int width = 0;
        while (is_digit(*f)) {
            width = width * 10 + (*f - '0');
            ++f;
        }
        const char conv = *f++;
        if (!zero) {
            for (int i = 1; i < width && p < line.size() && line[p] == ' '; ++i) {
                ++p;
            }
        }
        if (conv == 's') {
            // A weekday: three letters, or "(?N)".
            const std::size_t start = p;
            if (line.substr(p, 2) == "(?") {
                const std::size_t close = line.find(')', p);
                if (close == std::string_view::npos) {
                    return out;
                }
                p = close + 1;
            } else {
                if (line.size() - p < 3) {
                    return out;
                }
                p += 3;
            }
            out.text = line.substr(start, p - start);
            continue;
        }
        if (out.count == max) {
            return out;
        }
        bool negative = false;
        if (conv == 'd' && p < line.size() && line[p] == '-') {
            negative = true;
            ++p;
        }
        std::int64_t value = 0;
        std::size_t digits = 0;
        const int base = conv == 'X' ? 16 : 10;
        for (; p < line.size(); ++p, ++digits) {
            const int d = base == 16 ? hex::upper_digit_value(line[p])
                                     : (is_digit(line[p]) ? line[p] - '0' : -1);
            if (d < 0) {
                break;
            }
            if (value <= (std::int64_t{1} << 40)) {
                value = value * base + d;
            } else {
                too_wide = true;
            }
        }
        if (digits == 0) {
            return out;
        }
        values[out.count++] = negative ? -value : value;
    }
    out.fit = too_wide ? Fit::bad : Fit::good;
    return out;
}

bool same_line(const char *rendered, int length, std::string_view line, bool line_end)
{
    if (length < 0) {
        return false;
    }
    const auto n = static_cast<std::size_t>(length);
    if (line_end) {
        return n == line.size() + 1 && rendered[line.size()] == '\n' &&
               std::memcmp(rendered, line.data(), line.size()) == 0;
    }
    return n <= line.size() && std::memcmp(rendered, line.data(), n) == 0;
}

// True when widened is what a member of row's width and signedness widens to.
bool fits_member(const FieldRow &row, std::int64_t widened)
{
    if (widened < 0 || widened > 0xFFFFFFFF) {
        return false;
    }
    const auto w = static_cast<std::uint32_t>(widened);
    switch (row.width) {
    case 1:
        return row.is_signed ? static_cast<std::uint32_t>(static_cast<std::int8_t>(w)) == w
                             : w <= 0xFF;
    case 2:
        return row.is_signed ? static_cast<std::uint32_t>(static_cast<std::int16_t>(w)) == w
                             : w <= 0xFFFF;
    default:
        return true;
    }
}

// The position of the hexadecimal conversion among a row kind's arguments.
std::size_t hex_argument(RowKind kind)
{
    return kind == RowKind::array ? 1 : 0;
}

// Fits line to the line row writes for element index; the widened value in
// widened when it does.
Fit fit_row(const FieldRow &row, std::uint32_t index, std::string_view line, std::uint32_t &widened)
{
    std::int64_t values[4] = {};
    const Scanned scanned = scan_format(row.format, line, values, 4);
    if (scanned.fit != Fit::good) {
        return scanned.fit;
    }
    std::int64_t value = 0;
    if (row.kind != RowKind::records) {
        value = values[hex_argument(row.kind)];
        if (!fits_member(row, value)) {
            return Fit::bad;
        }
    }
    widened = static_cast<std::uint32_t>(value);
    char text[128];
    const int n = format_row_line(text, sizeof text, row, index, widened);
    return same_line(text, n, line, true) ? Fit::good : Fit::bad;
}

void store(unsigned char *at, std::uint32_t width, std::uint32_t widened)
{
    switch (width) {
    case 1: {
        const auto v = static_cast<std::uint8_t>(widened);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case 2: {
        const auto v = static_cast<std::uint16_t>(widened);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    default:
        std::memcpy(at, &widened, sizeof widened);
        break;
    }
}

// Reads lines from a start line on, one at a time, up to an end line.
struct Cursor {
    LogScanner::Window &window;
    std::size_t at;       // the next line, from the window's front
    bool started = false; // the first line is of the layout (even if bad)
    std::size_t first;
    std::size_t end; // the first line not to read

    Cursor(LogScanner::Window &w, std::size_t start, std::size_t stop)
        : window(w), at(start), first(start), end(stop)
    {
    }

    const LogScanner::Line *line()
    {
        const LogScanner::Line *l = at < end ? window.at(at) : nullptr;
        return l != nullptr && !l->overlong ? l : nullptr;
    }
    std::uint32_t read() const
    {
        return static_cast<std::uint32_t>(at - first);
    }
};

bool read_line(Cursor &cursor, const FieldRow &row, std::uint32_t index, unsigned char *record)
{
    const LogScanner::Line *line = cursor.line();
    if (line == nullptr) {
        return false;
    }
    std::uint32_t widened = 0;
    const Fit fit = fit_row(row, index, line->text, widened);
    if (fit != Fit::none) {
        cursor.started = true;
    }
    if (fit != Fit::good) {
        return false;
    }
    if (row.kind != RowKind::records) {
        store(record + row.offset + static_cast<std::size_t>(index) * row.width, row.width,
              widened);
    }
    ++cursor.at;
    return true;
}

// Reads the lines of rows into record; true when all were there. rows_read
// counts the rows read in full.
bool read_rows(Cursor &cursor, std::span<const FieldRow> rows, unsigned char *record,
               std::uint32_t &rows_read)
{
    for (const FieldRow &row : rows) {
        switch (row.kind) {
        case RowKind::value:
        case RowKind::station:
            if (!read_line(cursor, row, 0, record)) {
                return false;
            }
            break;
        case RowKind::array:
            for (std::uint32_t i = 0; i < row.count; ++i) {
                if (!read_line(cursor, row, i, record)) {
                    return false;
                }
            }
            break;
        case RowKind::records:
            for (std::uint32_t i = 0; i < row.count; ++i) {
                if (!read_line(cursor, row, i, record)) {
                    return false;
                }
                std::uint32_t inner = 0;
                if (!read_rows(cursor, row.element->rows,
                               record + row.offset + static_cast<std::size_t>(i) * row.width,
                               inner)) {
                    return false;
                }
            }
            break;
        }
        ++rows_read;
    }
    return true;
}

} // namespace

bool is_caption(std::string_view line, const ReadCaption &caption)
{
    std::string_view written = caption.line;
    if (!written.empty() && written.back() == '\n') {
        written.remove_suffix(1);
    }
    if (line == written) {
        return true;
    }
    const std::size_t open = written.find('(');
    if (open == std::string_view::npos || line.size() != open + 1 + caption.utf8.size() + 1) {
        return false;
    }
    return line.substr(0, open + 1) == written.substr(0, open + 1) &&
           line.substr(open + 1, caption.utf8.size()) == caption.utf8 &&
           line.back() == written.back();
}

namespace {

void read_envelope(Cursor &cursor, TypeMatch &match, unsigned char *record)
{
    const std::span<const FieldRow> head = match.type->rows;
    if (!read_line(cursor, head[0], 0, record)) {
        return;
    }
    match.rows = 1;
    // The data type read so far decides the caption and the carried record.
    const Envelope envelope = envelope_of(record);
    const LogScanner::Line *caption = cursor.line();
    if (caption == nullptr || !is_caption(caption->text, envelope.caption)) {
        return;
    }
    ++cursor.at;
    if (!read_line(cursor, head[1], 0, record)) {
        return;
    }
    match.rows = 2;
    match.complete = envelope.carried == nullptr ||
                     read_rows(cursor, envelope.carried->rows, record + offsetof(V_READ, read_data),
                               match.carried_rows);
}

// The TDR grid: each line four entries of the array row, numbered from 1.
void read_tdr(Cursor &cursor, TypeMatch &match, unsigned char *record)
{
    const FieldRow &row = match.type->rows[0];
    for (std::uint32_t l = 0; l < kTdrLines; ++l) {
        const LogScanner::Line *line = cursor.line();
        if (line == nullptr) {
            return;
        }
        std::int64_t v[3 * kTdrColumns] = {};
        const Scanned scanned = scan_format(QAX_TDR_LINE_FORMAT, line->text, v, std::size(v));
        if (scanned.fit == Fit::none) {
            return;
        }
        cursor.started = true;
        std::uint32_t value[kTdrColumns] = {};
        bool fits = scanned.fit == Fit::good;
        for (std::uint32_t c = 0; c < kTdrColumns && fits; ++c) {
            fits = fits_member(row, v[3 * c + 1]);
            value[c] = static_cast<std::uint32_t>(v[3 * c + 1]);
        }
        char text[128];
        const auto number = [l](std::uint32_t c) {
            return static_cast<int>(l + c * kTdrLines + 1);
        };
        if (!fits ||
            !same_line(text,
                       qax_snprintf(text, sizeof text, QAX_TDR_LINE_FORMAT, number(0), value[0],
                                    value[0], number(1), value[1], value[1], number(2), value[2],
                                    value[2], number(3), value[3], value[3]),
                       line->text, true)) {
            return;
        }
        for (std::uint32_t c = 0; c < kTdrColumns; ++c) {
            store(record + row.offset + std::size_t{l + c * kTdrLines} * row.width, row.width,
                  value[c]);
        }
        ++cursor.at;
    }
    match.rows = 1;
    match.complete = true;
}

// Reads match's type from window line start on, up to line end.
void read_type(LogScanner::Window &window, std::size_t start, std::size_t end, TypeMatch &match,
               unsigned char *record, bool &started)
{
    Cursor cursor(window, start, end);
    match.lines = 0;
    match.complete = false;
    match.rows = 0;
    match.carried_rows = 0;
    std::memset(record, 0, match.type->size);
    if (match.type == &v_read_descriptor) {
        read_envelope(cursor, match, record);
    } else if (match.type == &qax_v_tdr_descriptor) {
        read_tdr(cursor, match, record);
    } else {
        match.complete = read_rows(cursor, match.type->rows, record, match.rows);
    }
    match.lines = cursor.read();
    started = cursor.started;
}

// The number of lines the field lines of rows take.
std::size_t line_count(std::span<const FieldRow> rows)
{
    std::size_t lines = 0;
    for (const FieldRow &row : rows) {
        lines += row.kind == RowKind::records ? row.count * (1 + line_count(row.element->rows))
                                              : row.count;
    }
    return lines;
}

// The number of lines the longest record takes.
std::size_t longest_record()
{
    std::size_t longest = kTdrLines;
    for (const RecordDescriptor *type : record_types()) {
        longest = std::max(longest, line_count(type->rows));
    }
    // An envelope: its head of three lines, then the record it carries.
    return longest + 3;
}

// No end line: as far as the text goes.
constexpr std::size_t kToTheEnd = SIZE_MAX;

// Reads a dump line: its address and 1 to 16 bytes; false when line is not
// one that render_dump_line writes.
std::size_t read_dump_line(std::string_view line, unsigned char (&bytes)[kDumpBytesPerLine],
                           std::uint32_t &address)
{
    if (line.size() < kDumpAddressDigits + 2 || line[kDumpAddressDigits] != ' ') {
        return 0;
    }
    address = 0;
    for (std::size_t i = 0; i < kDumpAddressDigits; ++i) {
        const int d = hex::upper_digit_value(line[i]);
        if (d < 0) {
            return 0;
        }
        address = address << 4 | static_cast<std::uint32_t>(d);
    }
    // The hex area: groups of one or two digit pairs, one or two spaces
    // apart; the characters stand further off. Printing the bytes again
    // settles where the hex area ends.
    std::size_t p = kDumpAddressDigits;
    std::size_t count = 0;
    while (count < kDumpBytesPerLine) {
        std::size_t spaces = 0;
        while (p < line.size() && line[p] == ' ') {
            ++p;
            ++spaces;
        }
        if (spaces == 0 || (count > 0 && spaces > 2)) {
            break;
        }
        std::size_t pairs = 0;
        while (pairs < 2 && count < kDumpBytesPerLine && p + 1 < line.size() &&
               hex::upper_digit_value(line[p]) >= 0 && hex::upper_digit_value(line[p + 1]) >= 0) {
            bytes[count++] = static_cast<unsigned char>(hex::upper_digit_value(line[p]) << 4 |
                                                        hex::upper_digit_value(line[p + 1]));
            p += 2;
            ++pairs;
        }
        if (pairs == 0) {
            break;
        }
    }
    // The characters column is ambiguous with the hex area for a short line
    // of digit characters; try every count from the most bytes down.
    char text[kDumpLineBufferSize];
    for (std::size_t n = count; n > 0; --n) {
        if (same_line(text, static_cast<int>(render_dump_line(text, bytes, n, address)), line,
                      true)) {
            return n;
        }
    }
    return 0;
}

} // namespace

const char *time_layout_name(TimeLayout layout)
{
    switch (layout) {
    case TimeLayout::date_and_time:
        return "date and time";
    case TimeLayout::date:
        return "date";
    case TimeLayout::time_of_day:
        return "time";
    }
    return "";
}

// The window holds a dump piece, or a record cut short and one that begins
// among its lines.
LogScanner::LogScanner(ByteSource &text)
    : window_(std::make_unique<Window>(
          text, std::max(2 * longest_record(), kScanDumpPiece / kDumpBytesPerLine) + 2))
{
    const std::span<const RecordDescriptor *const> types = record_types();
    matches_.resize(types.size());
    images_.resize(types.size());
    started_.resize(types.size());
    also_.reserve(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        images_[i].resize(types[i]->size);
        matches_[i].type = types[i];
        matches_[i].bytes = images_[i];
    }
}

LogScanner::~LogScanner() = default;

bool LogScanner::failed() const
{
    return window_->failed();
}

std::string_view LogScanner::line_text(std::uint64_t number) const
{
    if (number < window_->front_number()) {
        return {};
    }
    const Line *line = window_->peek(static_cast<std::size_t>(number - window_->front_number()));
    return line != nullptr ? std::string_view(line->text) : std::string_view();
}

bool LogScanner::next(LogBlock &block)
{
    // What follows a time on its line may begin a block (a record printed
    // right after it); anything else there is the rest of the time's line,
    // not a line passed over.
    bool rest = time_length_ != 0;
    if (rest) {
        window_->erase_front(time_length_);
        time_length_ = 0;
    } else {
        window_->drop(consumed_);
    }
    consumed_ = 0;
    while (const Line *line = window_->at(0)) {
        block = LogBlock{};
        block.line = window_->front_number();
        if (!line->overlong && (scan_dump(block) || scan_time(block) || scan_coauthinfo(block) ||
                                scan_records(block))) {
            consumed_ = static_cast<std::size_t>(
                block.partial ? std::max<std::uint64_t>(block.broke - block.line, 1) : block.lines);
            return true;
        }
        if (passed_over_ != nullptr && !rest) {
            passed_over_(passed_over_context_, window_->front_number(), line->text);
        }
        rest = false;
        window_->drop(1);
    }
    return false;
}

bool LogScanner::scan_dump(LogBlock &block)
{
    unsigned char bytes[kDumpBytesPerLine];
    std::uint32_t address = 0;
    std::size_t length = 0;
    std::size_t k = 0;
    for (; length < kScanDumpPiece; ++k) {
        const Line *line = window_->at(k);
        if (line == nullptr || line->overlong) {
            break;
        }
        std::uint32_t at = 0;
        const std::size_t count = read_dump_line(line->text, bytes, at);
        if (count == 0 || (k > 0 && at != address + static_cast<std::uint32_t>(length))) {
            break;
        }
        if (k == 0) {
            address = at;
        }
        std::memcpy(dump_ + length, bytes, count);
        length += count;
        if (count < kDumpBytesPerLine) {
            ++k;
            break;
        }
    }
    if (k == 0) {
        return false;
    }
    block.kind = BlockKind::dump;
    block.lines = k;
    block.address = address;
    block.bytes = std::span<const unsigned char>(dump_, length);
    return true;
}

bool LogScanner::scan_time(LogBlock &block)
{
    const std::string_view line = window_->at(0)->text;
    if (line.empty() || !is_digit(line[0])) {
        return false;
    }
    struct Layout {
        TimeLayout layout;
        const char *format;
    };
    constexpr Layout kLayouts[] = {
        {TimeLayout::date_and_time, QAX_SYSTEM_TIME_FORMAT},
        {TimeLayout::date, QAX_DATE_FORMAT},
        {TimeLayout::time_of_day, QAX_TIME_OF_DAY_FORMAT},
    };
    for (const Layout &layout : kLayouts) {
        std::int64_t v[6] = {};
        const Scanned scanned = scan_format(layout.format, line, v, std::size(v));
        if (scanned.fit != Fit::good ||
            std::any_of(v, v + scanned.count, [](std::int64_t x) { return x < 0 || x > 0xFFFF; })) {
            continue;
        }
        SYSTEMTIME t{};
        char text[64];
        int n = -1;
        const auto w = [&v](std::size_t i) { return static_cast<WORD>(v[i]); };
        if (layout.layout == TimeLayout::time_of_day) {
            t.wHour = w(0);
            t.wMinute = w(1);
            t.wSecond = w(2);
            t.wMilliseconds = w(3);
            n = qax_snprintf(text, sizeof text, QAX_TIME_OF_DAY_FORMAT, t.wHour, t.wMinute,
                             t.wSecond, t.wMilliseconds);
        } else {
            // The weekday: the table's names, or "(?N)" from 7 up.
            const std::string_view day = scanned.text;
            bool known = false;
            WeekdayScratch scratch;
            if (day.size() > 3) {
                WORD number = 0;
                for (const char c : day.substr(2, day.size() - 3)) {
                    number = static_cast<WORD>(number * 10 + (c - '0'));
                }
                known = is_digit(day[2]) && day.size() <= 8 && weekday_text(number, scratch) == day;
                t.wDayOfWeek = number;
            } else {
                for (WORD d = 0; d < 7 && !known; ++d) {
                    known = day == weekday_text(d, scratch);
                    t.wDayOfWeek = d;
                }
            }
            if (!known) {
                continue;
            }
            t.wYear = w(0);
            t.wMonth = w(1);
            t.wDay = w(2);
            if (layout.layout == TimeLayout::date_and_time) {
                t.wHour = w(3);
                t.wMinute = w(4);
                t.wSecond = w(5);
                n = qax_snprintf(text, sizeof text, QAX_SYSTEM_TIME_FORMAT, t.wYear, t.wMonth,
                                 t.wDay, weekday_text(t.wDayOfWeek, scratch), t.wHour, t.wMinute,
                                 t.wSecond);
            } else {
                n = qax_snprintf(text, sizeof text, QAX_DATE_FORMAT, t.wYear, t.wMonth, t.wDay,
                                 weekday_text(t.wDayOfWeek, scratch));
            }
        }
        if (!same_line(text, n, line, false)) {
            continue;
        }
        block.kind = BlockKind::time;
        block.lines = 1;
        time_length_ = static_cast<std::size_t>(n);
        block.layout = layout.layout;
        block.time = t;
        return true;
    }
    return false;
}

bool LogScanner::scan_coauthinfo(LogBlock &block)
{
    COAUTHINFO record{};
    std::size_t read = 0;
    for (; read < kCoauthinfoLines; ++read) {
        const Line *line = window_->at(read);
        const std::string_view label = coauthinfo_label(read);
        if (line == nullptr || line->overlong || line->text.compare(0, label.size(), label) != 0) {
            break;
        }
        // The value's digits, behind a placeholder or "0x" where the line has
        // them; printing the value again settles the rest.
        const std::string_view text = line->text;
        std::size_t p = label.size();
        for (const std::string_view skip : {"???????? ", "0x"}) {
            if (text.substr(p, skip.size()) == skip) {
                p += skip.size();
            }
        }
        std::uint64_t value = 0;
        std::size_t digits = 0;
        for (; p < text.size() && hex::upper_digit_value(text[p]) >= 0 && digits <= 16;
             ++p, ++digits) {
            value = value << 4 | static_cast<std::uint64_t>(hex::upper_digit_value(text[p]));
        }
        if (digits == 0 || digits > 16 || value > UINTPTR_MAX) {
            break;
        }
        set_coauthinfo_value(record, read, static_cast<std::uintptr_t>(value));
        char rendered[256];
        if (read == kCoauthinfoPrincipalLine) {
            const int n = format_principal_head(rendered, sizeof rendered, label.data(),
                                                record.pwszServerPrincName);
            if (record.pwszServerPrincName == nullptr) {
                if (!same_line(rendered, n, text, true)) {
                    break;
                }
                block.has_name = false;
                continue;
            }
            // The head, the name, the closing quote.
            const std::string_view end(kPrincipalNameEnd, std::size(kPrincipalNameEnd) - 2);
            if (n < 0 || text.size() < static_cast<std::size_t>(n) + end.size() ||
                text.compare(0, static_cast<std::size_t>(n), rendered) != 0 ||
                text.substr(text.size() - end.size()) != end) {
                break;
            }
            block.has_name = true;
            block.principal_name =
                text.substr(static_cast<std::size_t>(n),
                            text.size() - end.size() - static_cast<std::size_t>(n));
            continue;
        }
        if (!same_line(rendered, format_coauthinfo_line(rendered, sizeof rendered, read, record),
                       text, true)) {
            break;
        }
    }
    if (read == 0 && (window_->at(0)->text.compare(0, std::strlen(coauthinfo_label(0)),
                                                   coauthinfo_label(0)) != 0)) {
        return false;
    }
    block.kind = BlockKind::coauthinfo;
    block.lines = read;
    block.partial = read < kCoauthinfoLines;
    block.broke = block.partial ? block.line + read : 0;
    block.coauthinfo = record;
    return true;
}

void LogScanner::read_types(std::size_t start, std::size_t end)
{
    for (std::size_t i = 0; i < matches_.size(); ++i) {
        bool s = false;
        read_type(*window_, start, end, matches_[i], images_[i].data(), s);
        started_[i] = s ? 1 : 0;
    }
}

const TypeMatch *LogScanner::best_match() const
{
    const TypeMatch *best = nullptr;
    for (std::size_t i = 0; i < matches_.size(); ++i) {
        const TypeMatch &m = matches_[i];
        if (started_[i] != 0 &&
            (best == nullptr ||
             (m.complete != best->complete ? m.complete : m.lines > best->lines))) {
            best = &m;
        }
    }
    return best;
}

const TypeMatch *LogScanner::longest_cut(const TypeMatch &best) const
{
    const TypeMatch *cut = nullptr;
    for (std::size_t i = 0; i < matches_.size(); ++i) {
        const TypeMatch &m = matches_[i];
        if (started_[i] != 0 && !m.complete && m.lines > best.lines &&
            (cut == nullptr || m.lines > cut->lines)) {
            cut = &m;
        }
    }
    return cut;
}

bool LogScanner::scan_records(LogBlock &block)
{
    read_types(0, kToTheEnd);
    const TypeMatch *best = best_match();
    if (best == nullptr) {
        return false;
    }
    // A record cut short ends where a whole record begins among its lines
    // and goes on past the last of them (a V_VTIME cut after npoint, then a
    // V_VTC, whose flag line the V_VTIME reads as its own and breaks on the
    // next): that record is no part of it.
    const TypeMatch *cut = best->complete ? longest_cut(*best) : best;
    const std::size_t from = best->complete ? best->lines : 1;
    if (cut != nullptr && from < cut->lines) {
        const std::size_t cut_lines = cut->lines;
        std::size_t end = kToTheEnd;
        for (std::size_t k = from; k < cut_lines && end == kToTheEnd; ++k) {
            read_types(k, kToTheEnd);
            for (std::size_t i = 0; i < matches_.size(); ++i) {
                if (started_[i] != 0 && matches_[i].complete && k + matches_[i].lines > cut_lines) {
                    end = k;
                }
            }
        }
        read_types(0, end);
        best = best_match();
    }
    also_.clear();
    block.cut = best->complete ? longest_cut(*best) : nullptr;
    for (std::size_t i = 0; i < matches_.size(); ++i) {
        const TypeMatch &m = matches_[i];
        if (&m != best && started_[i] != 0 &&
            (best->complete ? m.complete : !m.complete && m.lines == best->lines)) {
            also_.push_back(&m);
        }
    }
    block.kind = BlockKind::record;
    block.match = best;
    block.also = also_;
    block.lines = best->lines;
    block.partial = !best->complete;
    block.broke = block.partial ? block.line + best->lines : 0;
    return true;
}

} // namespace qax
