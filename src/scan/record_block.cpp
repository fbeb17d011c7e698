#include "scan/record_block.hpp"

#include "common/hex_digits.hpp"
#include "output/lines.hpp"
#include "scan/format_scan.hpp"
#include "scan/line_shape.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qax {
namespace {

// Copies a member's width bytes: the usual widths with copies of a fixed
// size, which need no call.
void copy_member(void *to, const void *from, std::size_t width)
{
    switch (width) {
    case 1:
        std::memcpy(to, from, 1);
        break;
    case 2:
        std::memcpy(to, from, 2);
        break;
    case 4:
        std::memcpy(to, from, 4);
        break;
    default:
        std::memcpy(to, from, width);
        break;
    }
}

// Fits text to line: stores the numbers its conversions read into their
// members' slots in record, and is good when printing the line again gives
// text. What a line that does not fit stored is taken back. With plans, the
// line's format is scanned by its plan if it has one.
Fit fit_line(Line &line, std::string_view text, unsigned char *record, FormatPlans *plans)
{
    if (line.count == 0) {
        return is_line_text(text, line) ? Fit::good : Fit::none;
    }
    // Not zeroed (the stores cost more than a line's scan): the scan sets
    // the first scanned.count of them, and no others are read.
    std::int64_t values[kMaxLineArgs];
    Reprint reprint;
    const FormatPlan *plan = plans != nullptr ? plans->find(line.format) : nullptr;
    const Scanned scanned = plan != nullptr
                                ? plan->scan(text, values, kMaxLineArgs, reprint)
                                : scan_format(line.format, text, values, kMaxLineArgs, reprint);
    if (scanned.fit != Fit::good) {
        return scanned.fit;
    }
    // Printed again in a buffer where the scanner cannot tell (and where the
    // line would not fit that buffer).
    char rendered[256];
    const bool print = !reprint.known || text.size() >= sizeof rendered - 1;
    if (scanned.count != line.count || (!print && !reprint.printed)) {
        return Fit::bad;
    }
    // The slots as they were, to take back.
    std::uint32_t kept[kMaxLineArgs] = {};
    for (std::uint32_t a = 0; a < line.count; ++a) {
        const LineArg &arg = line.args[a];
        if (arg.kind == ArgKind::member) {
            copy_member(&kept[a], record + arg.offset, arg.width);
        }
    }
    bool fits = true;
    for (std::uint32_t a = 0; a < line.count && fits; ++a) {
        const LineArg &arg = line.args[a];
        fits = values[a] >= INT32_MIN && values[a] <= UINT32_MAX;
        if (fits && arg.kind == ArgKind::member) {
            const auto low = static_cast<std::uint32_t>(values[a]);
            copy_member(record + arg.offset, &low, arg.width); // little-endian: the low bytes
        }
    }
    if (fits) {
        load_args(line, record);
        if (print) {
            fits = same_line(rendered, format_line(rendered, sizeof rendered, line), text, true);
        }
        for (std::uint32_t a = 0; a < line.count && fits && !print; ++a) {
            fits = reprint.shown(a, static_cast<std::uint32_t>(line.args[a].value)) == values[a];
        }
    }
    if (!fits) {
        for (std::uint32_t a = line.count; a-- > 0;) {
            const LineArg &arg = line.args[a];
            if (arg.kind == ArgKind::member) {
                copy_member(record + arg.offset, &kept[a], arg.width);
            }
        }
        return Fit::bad;
    }
    return Fit::good;
}

// The member a labelled line shows, its pointer's form and text: what a
// line that does not fit took back.
struct LabelledSlots {
    explicit LabelledSlots(const FieldRow &row, const unsigned char *record)
        : value(row.width == 8 ? pointer_bits(row, record)
                               : static_cast<std::uint64_t>(member_value(row, record))),
          form(pointer_form(row, record)), text(pointer_text(row, record))
    {
    }
    void put(const FieldRow &row, unsigned char *record) const
    {
        const LineArg slot{ArgKind::member, static_cast<std::uint8_t>(row.width), row.is_signed,
                           row.offset, 0};
        store_arg(slot, record, value);
        const RowForms *forms = row.forms;
        if (forms != nullptr &&
            (row.kind == RowKind::pointer || row.kind == RowKind::pointer_text)) {
            std::memcpy(record + forms->form_at, &form, sizeof form);
        }
        if (forms != nullptr && row.kind == RowKind::pointer_text) {
            std::memcpy(record + forms->text_at, static_cast<const void *>(&text),
                        sizeof(std::string_view));
        }
    }

    std::uint64_t value;
    PointerForm form;
    std::string_view text;
};

// Fits text to line of a record read by its labels (ReadBy::label): a text
// that does not begin with the row's label is none of its lines; else the
// value its hex digits give is stored, and the text must be the line that
// printing it writes. A pointer is read in either build's form; the first
// pointer line whose forms differ tells the record's form, which the later
// ones then show. What a line that does not fit stored is taken back.
Fit fit_labelled(Line &line, std::string_view text, unsigned char *record)
{
    const FieldRow &row = *line.row;
    const std::string_view label = row_label(row);
    if (!text.starts_with(label)) {
        return Fit::none;
    }
    // The value's digits, behind a placeholder or "0x" where the line has
    // them; printing the value again settles the rest.
    std::size_t p = label.size();
    for (const std::string_view skip : {"???????? ", "0x"}) {
        if (text.substr(p, skip.size()) == skip) {
            p += skip.size();
        }
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; p < text.size() && hex::upper_digit_value(text[p]) >= 0 && digits <= 16; ++p, ++digits) {
        value = value << 4 | static_cast<std::uint64_t>(hex::upper_digit_value(text[p]));
    }
    if (digits == 0 || digits > 16 || (row.width < 8 && value > UINT32_MAX)) {
        return Fit::bad;
    }
    const LabelledSlots kept(row, record);
    LabelledSlots slots = kept;
    slots.value = value;
    const bool pointer = row.kind == RowKind::pointer || row.kind == RowKind::pointer_text;
    // The line printing the value in a form writes, into rendered: true when
    // it is text (of a pointer's text, the head and the closing quote around
    // it, which is then stored).
    char rendered[256];
    int length = -1;
    const auto fits_as = [&](PointerForm form) {
        slots.form = form;
        slots.text = {};
        slots.put(row, record);
        row_line(row, 0, record, 0, line);
        line.after = {};
        length = format_line(rendered, sizeof rendered, line);
        if (!has_pointer_text(line)) {
            return same_line(rendered, length, text, true);
        }
        // The head, then the text and the closing text, without its line end.
        const std::string_view close = line.row->forms->text_close;
        const std::string_view end = close.substr(0, close.size() - 1);
        if (length < static_cast<int>(close.size())) {
            return false;
        }
        const std::size_t head = static_cast<std::size_t>(length) - close.size();
        if (text.size() < head + end.size() || text.compare(0, head, rendered, head) != 0 ||
            !text.ends_with(end)) {
            return false;
        }
        slots.text = text.substr(head, text.size() - end.size() - head);
        slots.put(row, record);
        line.after = slots.text;
        return true;
    };
    bool good = fits_as(kept.form);
    if (pointer && kept.form == PointerForm::unknown) {
        constexpr PointerForm kOther =
            kBuildPointerForm == PointerForm::bits64 ? PointerForm::bits32 : PointerForm::bits64;
        if (!good) {
            good = fits_as(kOther);
        } else {
            // This build's form; told only where the other form differs.
            const std::string mine(rendered, static_cast<std::size_t>(std::max(length, 0)));
            fits_as(kOther);
            const bool differs =
                std::string_view(rendered, static_cast<std::size_t>(std::max(length, 0))) != mine;
            fits_as(differs ? kBuildPointerForm : PointerForm::unknown);
        }
    }
    if (!good) {
        kept.put(row, record);
        return Fit::bad;
    }
    return Fit::good;
}

} // namespace

// Fits the first line of a record, which begins with zero bytes, through
// the fits of the same text found before.
struct FirstLineRead {
    // True when a and b read the same text into the same bytes alike.
    static bool alike(const Line &a, const Line &b)
    {
        if (a.count != b.count || std::strcmp(a.format, b.format) != 0) {
            return false;
        }
        for (std::uint32_t i = 0; i < a.count; ++i) {
            const LineArg &x = a.args[i];
            const LineArg &y = b.args[i];
            if (x.kind != y.kind || x.width != y.width || x.is_signed != y.is_signed ||
                x.offset != y.offset || (x.kind == ArgKind::count && x.value != y.value)) {
                return false;
            }
        }
        return true;
    }

    static Fit fit(FirstLineFits &fits, Line &line, std::string_view text, unsigned char *record,
                   FormatPlans *plans);
};

namespace {

// The index of row among rows, or rows.size() when it is none of them.
std::size_t index_of(const FieldRow *row, std::span<const FieldRow> rows)
{
    // Pointers into different arrays are compared by std::less, which orders
    // them all.
    const FieldRow *first = rows.data();
    const FieldRow *last = first + rows.size();
    if (std::less<const FieldRow *>{}(row, first) || !std::less<const FieldRow *>{}(row, last)) {
        return rows.size();
    }
    return static_cast<std::size_t>(row - first);
}

// Counts, from the lines read, the rows of a record read in full, and of the
// record it carries: the rows before the one a line that broke belongs to.
class RowsRead {
  public:
    RowsRead(const RecordDescriptor &type, const unsigned char *record, RowsSeen seen = {})
        : type_(type), record_(record), seen_(seen)
    {
    }

    const RowsSeen &seen() const
    {
        return seen_;
    }

    void read(const Line &line)
    {
        if (line.row == nullptr) {
            return;
        }
        if (const std::size_t r = index_of(line.row, type_.rows); r < type_.rows.size()) {
            seen_.top = r;
            seen_.element = line.index;
            seen_.inner = RowsSeen::kNone;
            seen_.in_carried = false;
        } else if (const std::size_t c = carried_index(*line.row); c != RowsSeen::kNone) {
            seen_.carried = c;
            seen_.in_carried = true;
        } else if (const std::size_t e = element_index(*line.row); e != RowsSeen::kNone) {
            seen_.inner = e;
        }
        // Else a line of a record embedded deeper.
    }

    // A line of the record's own layout (no row's).
    void read_own(const Line &line)
    {
        caption_ = caption_ || !line.utf8.empty();
    }

    // The rows before line, where line is the first not read in full (null:
    // every line was), into match.
    void set(const Line *line, TypeMatch &match) const
    {
        const auto all = static_cast<std::uint32_t>(type_.rows.size());
        const std::size_t top = seen_.top;
        match.rows = all;
        match.carried_rows = 0;
        match.elements = 0;
        match.element_open = false;
        match.element_rows = 0;
        match.caption = caption_;
        Carried carried{};
        if (line == nullptr) {
            if (carried_by(type_, record_, carried) && carried.type != nullptr) {
                match.carried_rows = static_cast<std::uint32_t>(carried.type->rows.size());
            }
            return;
        }
        if (line->row == nullptr) {
            // A line of the record's own layout: the rows seen before it are read.
            match.rows = top == RowsSeen::kNone ? 0 : static_cast<std::uint32_t>(top + 1);
        } else if (const std::size_t r = index_of(line->row, type_.rows); r < all) {
            match.rows = static_cast<std::uint32_t>(r);
            // Broke at an element of an array or a records row's header: the
            // elements before it are read.
            if (line->row->kind == RowKind::array || line->row->kind == RowKind::records) {
                match.elements = line->index;
            }
        } else if (const std::size_t c = carried_index(*line->row); c != RowsSeen::kNone) {
            match.carried_rows = static_cast<std::uint32_t>(c);
        } else if (seen_.in_carried) {
            match.carried_rows = static_cast<std::uint32_t>(seen_.carried);
        } else {
            match.rows = top == RowsSeen::kNone ? 0 : static_cast<std::uint32_t>(top);
            // Inside an element of a records row: those before it are read,
            // and of it the rows before the one the line is of.
            if (top != RowsSeen::kNone && type_.rows[top].kind == RowKind::records) {
                match.elements = seen_.element;
                match.element_open = true;
                const std::size_t e = element_index(*line->row);
                const std::size_t before = e != RowsSeen::kNone ? e : seen_.inner;
                match.element_rows =
                    before == RowsSeen::kNone ? 0 : static_cast<std::uint32_t>(before);
            }
        }
    }

  private:
    // The index of row among the rows of the element of the records row
    // last seen, else kNone.
    std::size_t element_index(const FieldRow &row) const
    {
        if (seen_.top == RowsSeen::kNone || type_.rows[seen_.top].kind != RowKind::records) {
            return RowsSeen::kNone;
        }
        const std::span<const FieldRow> rows = type_.rows[seen_.top].element->rows;
        const std::size_t e = index_of(&row, rows);
        return e < rows.size() ? e : RowsSeen::kNone;
    }

    // The index of row among the carried record's rows, else kNone.
    std::size_t carried_index(const FieldRow &row) const
    {
        Carried carried{};
        if (!carried_by(type_, record_, carried) || carried.type == nullptr) {
            return RowsSeen::kNone;
        }
        const std::size_t c = index_of(&row, carried.type->rows);
        return c < carried.type->rows.size() ? c : RowsSeen::kNone;
    }

    const RecordDescriptor &type_;
    const unsigned char *record_;
    RowsSeen seen_;
    bool caption_ = false; // of the lines read, not those before a headless start
};

// Reads lines from window line at on, before end, through lines, into record
// (its first line through fits, if any).
void read_lines(LineWindow &window, std::size_t at, std::size_t end, LineCursor lines,
                RowsRead rows, TypeMatch &match, unsigned char *record, FormatPlans *plans,
                FirstLineFits *fits = nullptr)
{
    const std::size_t start = at;
    match.lines = 0;
    match.ended = false;
    match.complete = false;
    match.started = false;
    Line line{};
    bool broke = false;
    while (lines.next(line)) {
        const LogLine *text = at < end ? window.at(at) : nullptr;
        Fit fit = Fit::none;
        if (text != nullptr && !text->overlong) {
            if (match.type->read_by == ReadBy::label) {
                fit = fit_labelled(line, text->text, record);
            } else if (at == start && fits != nullptr) {
                fit = FirstLineRead::fit(*fits, line, text->text, record, plans);
            } else {
                fit = fit_line(line, text->text, record, plans);
            }
        }
        if (at == start && fit != Fit::none) {
            match.started = true;
        }
        if (fit != Fit::good) {
            broke = true;
            break;
        }
        rows.read(line);
        if (line.row == nullptr) {
            rows.read_own(line);
        }
        ++at;
    }
    match.lines = static_cast<std::uint32_t>(at - start);
    match.ended = !broke;
    match.complete = match.ended && match.first_line == 0;
    rows.set(broke ? &line : nullptr, match);
}

} // namespace

Fit FirstLineRead::fit(FirstLineFits &fits, Line &line, std::string_view text,
                       unsigned char *record, FormatPlans *plans)
{
    if (line.count == 0) {
        return fit_line(line, text, record, plans);
    }
    for (std::size_t e = 0; e < fits.count_; ++e) {
        const FirstLineFits::Entry &entry = fits.entries_[e];
        if (!alike(entry.line, line)) {
            continue;
        }
        if (entry.fit == Fit::good) {
            for (std::uint32_t a = 0; a < line.count; ++a) {
                const LineArg &arg = line.args[a];
                if (arg.kind == ArgKind::member) {
                    std::memcpy(record + arg.offset, &entry.stored[a], arg.width);
                }
            }
        }
        return entry.fit;
    }
    const Line before = line;
    const Fit fit = fit_line(line, text, record, plans);
    if (fits.count_ < FirstLineFits::kEntries) {
        FirstLineFits::Entry &entry = fits.entries_[fits.count_++];
        entry.line = before;
        entry.fit = fit;
        for (std::uint32_t a = 0; a < line.count; ++a) {
            const LineArg &arg = line.args[a];
            entry.stored[a] = 0;
            if (arg.kind == ArgKind::member) {
                std::memcpy(&entry.stored[a], record + arg.offset, arg.width);
            }
        }
    }
    return fit;
}

void read_record(LineWindow &window, std::size_t start, std::size_t end, TypeMatch &match,
                 unsigned char *record, FormatPlans *plans, FirstLineFits *fits)
{
    std::memset(record, 0, match.type->size);
    match.first_line = 0;
    match.row_from = 0;
    read_lines(window, start, end, LineCursor(*match.type, record), RowsRead(*match.type, record),
               match, record, plans, fits);
}

std::vector<LineStart> line_starts(const RecordDescriptor &type, unsigned char *record)
{
    std::memset(record, 0, type.size);
    std::vector<LineStart> starts;
    LineCursor lines(type, record);
    RowsRead rows(type, record);
    Line line{};
    for (std::uint32_t k = 0;; ++k) {
        const LineCursor before = lines;
        if (!lines.next(line)) {
            break;
        }
        if (k > 0) {
            LineStart start{before, rows.seen(), k, 0, shape_of(line)};
            const std::size_t top = rows.seen().top;
            const std::size_t r =
                line.row != nullptr ? index_of(line.row, type.rows) : type.rows.size();
            if (r < type.rows.size()) {
                start.row_from = static_cast<std::uint32_t>(line.index == 0 ? r : r + 1);
            } else {
                start.row_from = static_cast<std::uint32_t>(top == RowsSeen::kNone ? 0 : top + 1);
            }
            starts.push_back(start);
        }
        rows.read(line);
    }
    return starts;
}

void read_record_from(LineWindow &window, std::size_t at, std::size_t end, const LineStart &start,
                      TypeMatch &match, unsigned char *record, FormatPlans *plans)
{
    std::memset(record, 0, match.type->size);
    match.first_line = start.line;
    match.row_from = start.row_from;
    read_lines(window, at, end, start.cursor, RowsRead(*match.type, record, start.seen), match,
               record, plans);
    if (match.rows < match.row_from) {
        // It broke in the row it began inside: the elements before are missing.
        match.elements = 0;
        match.element_open = false;
        match.element_rows = 0;
    }
    match.rows = std::max(match.rows, match.row_from);
}

LabelledRecord::LabelledRecord(const RecordDescriptor &type) : image_(type.size)
{
    match_.type = &type;
    match_.bytes = image_;
    starts_ = line_starts(type, image_.data());
    for (const FieldRow &row : type.rows) {
        labels_.push_back(row_label(row));
    }
}

const TypeMatch *LabelledRecord::read(LineWindow &window)
{
    // Most lines are told by the labels' first characters alone.
    const std::string_view front = window.at(0)->text;
    if (front.empty()) {
        return nullptr;
    }
    for (std::size_t k = 0; k < labels_.size(); ++k) {
        const std::string_view label = labels_[k];
        if (front[0] != label[0] || !front.starts_with(label)) {
            continue;
        }
        if (k == 0) {
            read_record(window, 0, kToTheEnd, match_, image_.data());
            return &match_;
        }
        read_record_from(window, 0, kToTheEnd, starts_[k - 1], match_, image_.data());
        // A line like a member's that is none.
        return match_.lines > 0 ? &match_ : nullptr;
    }
    return nullptr;
}

} // namespace qax
