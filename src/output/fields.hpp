// Field lines: records described as data.
//
// A record printer is a constexpr table of rows. Each row names a member of
// the record through the QAX_ROW family of macros, which take the member's
// offset and declared type from the record itself: the width, the signedness
// (and so the widening: signed members are sign-extended, unsigned ones
// zero-extended), the element count of an array. A row therefore cannot
// disagree with the header. Every row's format is checked at compile time
// against the arguments that the line model (lines.hpp) passes for its kind.
//
//   value    "fmt" gets (value, value)              "bno             : 0x%08X(%d)\n"
//   station  "fmt" gets (value, value, high, low)   "... 0x%04X(%d)(D:%d S:%d)\n"
//   array    "fmt" gets (index, value, value)       "t_sts[%d]        :     0x%04X(%d)\n"
//   records  "fmt" gets (index), then the element's own rows
//   named    "fmt" gets (value, value, name)        "... : 0x%08X(%d) %s\n"
//            a value and the name its table gives it; a value the table
//            does not list is the line "unlisted" (value, value) instead
//   pointer  "fmt" gets (bits, bits)                "... : %08X(%d)\n"
//            a pointer's bits in the form of the build that printed it: the
//            32-bit form, or "format64" (64-bit bits) "... : %08llX(%lld)\n"
//   pointer_text  a pointer as above, then the text it points to:
//            "head" gets (bits, bits, " NULL\n") for a null pointer, else
//            (bits, bits, " \""), the text and "\"\n"
//
// The layout of a field line is proven too: the label padded to 16
// characters (kLabelColumns), ": ", then the hexadecimal value right-aligned
// in ten columns: spaces, "0x", and two, four or eight digits for a member
// of one, two or four bytes ("      0x%02X", "    0x%04X", "0x%08X"). An
// index in the label must take the same columns for every element ("%d"
// below 10 elements, "%02d" below 100). A row whose line departs from that
// layout says so in its last argument, a Layout; a row without one has the
// plain layout. Records rows (header lines) have no label column. A record
// whose lines are told by their labels (ReadBy::label: its labels are of its
// own width, all alike) has rows of the other layouts of this file.
#ifndef QAXDBG_FIELDS_HPP
#define QAXDBG_FIELDS_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace qax {

// The kinds of a row; value, station and named rows, one value each, first.
enum class RowKind : std::uint8_t { value, station, named, array, records, pointer, pointer_text };

struct RecordDescriptor;
struct Line; // lines.hpp

// The deepest nesting of records within records (embedded timers, an
// envelope's record) that the line model, the walk and every reader hold,
// the outermost record included. Every descriptor's depth is checked against
// it when the descriptor is built.
inline constexpr std::size_t kMaxDepth = 4;

// The name a value of a named row stands for.
struct ValueName {
    std::uint32_t value;
    const char *name;
};

// Which build's form a record's pointers are shown in: not told yet (this
// build's), a 32-bit or a 64-bit build's, or this build's for a record of
// this process, whose pointer_text rows' text the printer may read.
enum class PointerForm : std::uint8_t { unknown, bits32, bits64, live };

#if UINTPTR_MAX > 0xFFFFFFFFu
inline constexpr PointerForm kBuildPointerForm = PointerForm::bits64;
#else
inline constexpr PointerForm kBuildPointerForm = PointerForm::bits32;
#endif

// Whether the pointers of a record whose form byte holds form show all 64 bits.
constexpr bool shows_64_bits(PointerForm form)
{
    return form == PointerForm::bits64 ||
           (form != PointerForm::bits32 && kBuildPointerForm == PointerForm::bits64);
}

// What the rows of the kinds named, pointer and pointer_text add to their
// format.
struct RowForms {
    // named: the line of a value the table does not list, and the table.
    const char *unlisted = nullptr;
    std::span<const ValueName> names = {};
    // pointer, pointer_text: the line in a 64-bit build's form (the row's
    // format is the 32-bit form), and where the record holds its PointerForm.
    const char *format64 = nullptr;
    std::uint32_t form_at = 0;
    // pointer_text: what its head's "%s" gets for a null pointer and before
    // the text, what follows the text; where the record holds the text as a
    // log showed it (a std::string_view), under which key views show it;
    // and the writer of a live record's text (after its head, which ends
    // with text_open), the one place that reads through the pointer.
    const char *null_text = nullptr;
    const char *text_open = nullptr;
    const char *text_close = nullptr;
    std::uint32_t text_at = 0;
    const char *text_name = nullptr;
    void (*write_text)(std::FILE *stream, const char *head, std::uint64_t pointer) = nullptr;
};

struct FieldRow;
constexpr bool single_value(const FieldRow &row);

struct FieldRow {
    const char *format; // the whole line, label and conversions
    const char *name;   // the member's name, as in the header
    std::uint32_t offset;
    std::uint32_t width; // bytes of one element
    std::uint32_t count; // elements: 1 for a scalar
    bool is_signed;
    RowKind kind;
    const RecordDescriptor *element = nullptr; // the embedded record (records rows)
    const RowForms *forms = nullptr;           // named, pointer, pointer_text
};

// Whether row is a row of one value, a line alike in the lines and the
// fields of a record: a value, station or named row.
constexpr bool single_value(const FieldRow &row)
{
    static_assert(RowKind::value < RowKind::named && RowKind::station < RowKind::named);
    return row.kind <= RowKind::named;
}

// The record that a record carries within its bytes (an envelope's), as its
// head selects it.
struct Carried {
    const RecordDescriptor *type; // null: nothing is carried (nor read)
    std::uint32_t offset;         // where it starts in the carrier
    std::string_view caption;     // what the head says of it, in UTF-8 (for JSON)
};

// A value of a carrier's selecting field and the record it carries then.
struct Selection {
    std::int64_t value;
    const RecordDescriptor *type;
};

// A part of a record's own layout. The record's lines are those of its
// parts in order:
//   rows     the field lines of rows [first, last)
//   own      lines lines, line l of them written by line(record, l, out);
//            the fields they show are rows [first, last)
//   carried  the lines of the record that carried(record) names, one of
//            the types carries lists
enum class PartKind : std::uint8_t { rows, own, carried };

struct LayoutPart {
    void (*line)(const void *record, std::uint32_t l, Line &out) = nullptr; // own
    Carried (*carried)(const void *record) = nullptr;                       // carried
    std::span<const RecordDescriptor *const> carries = {};                  // carried
    std::uint32_t first = 0;                                                // rows, own
    std::uint32_t last = 0;
    std::uint32_t lines = 0; // own
    PartKind kind = PartKind::rows;
    bool to_stdout = false; // own: the lines go to standard output, the stream only tested
    // carried, for the views that describe the layout: the field whose value
    // selects the record, the values that carry one (any other carries
    // nothing), and where it starts in the carrier.
    const FieldRow *selected_by = nullptr;
    std::span<const Selection> selections = {};
    std::uint32_t carried_at = 0;
};

// How a reader tells a line of a record back from other text.
enum class ReadBy : std::uint8_t {
    // Its format: the line's literal text and conversions, as a printf
    // format run backwards.
    format,
    // Its label (the text up to and with its ": "): a line that begins with
    // a row's label is that row's, whatever follows; its value is the hex
    // digits after the label (behind "???????? " or "0x" where the line
    // shows them), and the line must be what printing that value writes.
    label,
};

// One record type: its name, its size, its rows in the order of the record,
// and, for a record with a layout of its own, the parts of that layout
// (empty: the field lines of its rows). depth counts the levels of records
// within records, this one included.
struct RecordDescriptor {
    const char *name; // the type name, "V_FRAME"
    std::uint32_t size;
    std::span<const FieldRow> rows;
    std::span<const LayoutPart> layout;
    std::uint32_t depth;
    ReadBy read_by;
    bool flat; // no layout of its own, and every row one value (single_value)
};

// The part of type's layout that carries another record (an envelope's);
// null for a type that carries none.
constexpr const LayoutPart *carried_part(const RecordDescriptor &type)
{
    for (const LayoutPart &part : type.layout) {
        if (part.kind == PartKind::carried) {
            return &part;
        }
    }
    return nullptr;
}

// How a row's line departs from the plain field-line layout.
enum class Layout : std::uint8_t {
    plain,
    envelope_head, // the envelope head: labels padded to 15 characters, one less than a record's
    eight_digits,  // a 16-bit member shown in the eight-digit layout of a 32-bit one
    bare,          // a label of its record's own width, then the hex digits without "0x"
};

// The characters of a padded label; the colon follows.
inline constexpr std::size_t kLabelColumns = 16;

namespace detail {

// A conversion the row formats may hold.
enum class Conv : std::uint8_t { hex, dec, hex64, dec64, text };

// The conversion at p (after its '%'), p moved past it.
consteval Conv read_conversion(const char *&p)
{
    while (*p == '0' || (*p >= '1' && *p <= '9')) {
        ++p;
    }
    const bool wide = p[0] == 'l' && p[1] == 'l';
    p += wide ? 2 : 0;
    if (*p == 'X') {
        return wide ? Conv::hex64 : Conv::hex;
    }
    if (*p == 'd' || (*p == 'u' && !wide)) {
        return wide ? Conv::dec64 : Conv::dec;
    }
    if (*p == 's' && !wide) {
        return Conv::text;
    }
    throw "field format: only %X, %d and %u conversions are allowed";
}

// Fails to compile (a throw is not a constant expression) when format holds
// other conversions than expected, in that order. A %s and the 64-bit %llX
// and %lld stand only where a row kind expects them.
consteval bool check_conversions(const char *format, const Conv *expected, std::size_t n)
{
    bool beyond_32_bits = false; // the row kind expects a %s, %llX or %lld
    for (std::size_t i = 0; i < n; ++i) {
        beyond_32_bits = beyond_32_bits || (expected[i] != Conv::hex && expected[i] != Conv::dec);
    }
    std::size_t found = 0;
    for (const char *p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            continue;
        }
        ++p;
        const Conv conv = read_conversion(p);
        if (!beyond_32_bits && conv != Conv::hex && conv != Conv::dec) {
            throw "field format: only %X, %d and %u conversions are allowed";
        }
        if (found == n || expected[found] != conv) {
            throw "field format: conversions do not match the arguments of its row kind";
        }
        ++found;
    }
    if (found != n) {
        throw "field format: too few conversions for its row kind";
    }
    return true;
}

template <std::size_t N> consteval bool check_format(const char *format, const Conv (&expected)[N])
{
    return check_conversions(format, expected, N);
}

consteval std::size_t decimal_digits(std::uint32_t n)
{
    std::size_t digits = 1;
    for (; n >= 10; n /= 10) {
        ++digits;
    }
    return digits;
}

// The characters of format's label, its ": " included; throws when it has none.
constexpr std::size_t label_size(const char *format)
{
    for (std::size_t i = 0; format[i] != '\0'; ++i) {
        if (format[i] == '%') {
            break;
        }
        if (format[i] == ':' && format[i + 1] == ' ') {
            return i + 2;
        }
    }
    throw "field format: no label ending in \": \" before the value";
}

// Fails to compile when a labelled line does not begin with label (the
// other forms of a row begin with the same label as its format).
consteval bool check_label(const char *format, const char *label)
{
    const std::size_t size = label_size(label);
    for (std::size_t i = 0; i < size; ++i) {
        if (format[i] != label[i]) {
            throw "field format: the forms of a row begin with different labels";
        }
    }
    return true;
}

// Fails to compile when format's line departs from the field-line layout
// other than as layout says: the label's columns (an index taking the same
// columns for each of count elements), the hex width against the member's
// size, the value's alignment.
consteval bool check_layout(const char *format, RowKind kind, std::size_t member_size,
                            std::uint32_t count, Layout layout)
{
    if (layout == Layout::bare) {
        const char *p = format + label_size(format);
        if (p[0] != '%' || p[1] != '0' || p[2] != '8' || p[3] != 'X') {
            throw "field format: a bare value is written %08X after its label";
        }
        return true;
    }
    const char *p = format;
    std::size_t columns = 0;
    for (; *p != ':'; ++p) {
        if (*p == '\0') {
            throw "field format: no colon after the label";
        }
        if (*p != '%') {
            ++columns;
            continue;
        }
        if (kind != RowKind::array) {
            throw "field format: only an array row's label holds a conversion, the index";
        }
        std::size_t width = 0;
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            width = width * 10 + static_cast<std::size_t>(*p - '0');
        }
        const std::size_t first = width > 1 ? width : 1;
        const std::size_t last_digits = decimal_digits(count - 1);
        const std::size_t last = width > last_digits ? width : last_digits;
        if (first != last) {
            throw "field format: the label's columns vary with the index; give it a width";
        }
        columns += first;
    }
    const std::size_t label = layout == Layout::envelope_head ? kLabelColumns - 1 : kLabelColumns;
    if (columns != label) {
        throw "field format: the label does not end at the colon's column";
    }
    if (*++p != ' ') {
        throw "field format: the label ends in \": \"";
    }
    std::size_t spaces = 0;
    for (++p; *p == ' '; ++p) {
        ++spaces;
    }
    if (p[0] != '0' || p[1] != 'x' || p[2] != '%' || p[3] != '0') {
        throw "field format: the value after the label is written 0x%0NX";
    }
    std::size_t digits = 0;
    for (p += 4; *p >= '0' && *p <= '9'; ++p) {
        digits = digits * 10 + static_cast<std::size_t>(*p - '0');
    }
    std::size_t expected = 2 * member_size;
    if (layout == Layout::eight_digits) {
        if (member_size != 2) {
            throw "field format: Layout::eight_digits marks a 16-bit member";
        }
        expected = 8;
    }
    if (digits != expected) {
        throw "field format: the hex width does not match the member's size";
    }
    if (spaces + digits != 8) {
        throw "field format: the hex value is not right-aligned in its ten columns";
    }
    return true;
}

template <typename T> consteval void check_integer()
{
    static_assert(std::is_integral_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4),
                  "a field is an integer of 8, 16 or 32 bits");
}

// The levels of records within records of a record with these rows and
// parts, itself included.
constexpr std::uint32_t depth_of(std::span<const FieldRow> rows, std::span<const LayoutPart> layout)
{
    std::uint32_t deepest = 0;
    for (const FieldRow &row : rows) {
        if (row.kind == RowKind::records && row.element->depth > deepest) {
            deepest = row.element->depth;
        }
    }
    for (const LayoutPart &part : layout) {
        for (const RecordDescriptor *carried : part.carries) {
            if (carried->depth > deepest) {
                deepest = carried->depth;
            }
        }
    }
    return deepest + 1;
}

} // namespace detail

// A line format of a record's own layout whose conversions are expected, in
// that order (fails to compile otherwise): the TDR grid's line.
template <std::size_t N>
consteval const char *line_format(const char *format, const detail::Conv (&expected)[N])
{
    detail::check_format(format, expected);
    return format;
}

// A line that is text alone, written as its bytes stand: it holds no '%'
// (fails to compile otherwise), so as a format it is its own text.
consteval const char *text_line(const char *text)
{
    detail::check_conversions(text, nullptr, 0);
    return text;
}

// A scalar integer member.
template <typename Member>
consteval FieldRow value_row(const char *format, const char *name, std::size_t offset,
                             Layout layout = Layout::plain)
{
    detail::check_integer<Member>();
    using detail::Conv;
    detail::check_format(format, {Conv::hex, Conv::dec});
    detail::check_layout(format, RowKind::value, sizeof(Member), 1, layout);
    return {format,         name,   static_cast<std::uint32_t>(offset),
            sizeof(Member), 1,      std::is_signed_v<Member>,
            RowKind::value, nullptr};
}

// A 16-bit station word, shown whole and then as its high and low bytes.
template <typename Member>
consteval FieldRow station_row(const char *format, const char *name, std::size_t offset,
                               Layout layout = Layout::plain)
{
    static_assert(std::is_same_v<Member, std::uint16_t>, "a station word is 16-bit unsigned");
    using detail::Conv;
    detail::check_format(format, {Conv::hex, Conv::dec, Conv::dec, Conv::dec});
    detail::check_layout(format, RowKind::station, sizeof(Member), 1, layout);
    return {format,           name,   static_cast<std::uint32_t>(offset), 2, 1, false,
            RowKind::station, nullptr};
}

// An array of integers, one indexed line per element.
template <typename Member>
consteval FieldRow array_row(const char *format, const char *name, std::size_t offset,
                             Layout layout = Layout::plain)
{
    static_assert(std::rank_v<Member> == 1, "an array row needs an array member");
    using Element = std::remove_extent_t<Member>;
    detail::check_integer<Element>();
    using detail::Conv;
    detail::check_format(format, {Conv::dec, Conv::hex, Conv::dec});
    detail::check_layout(format, RowKind::array, sizeof(Element), std::extent_v<Member>, layout);
    return {format,
            name,
            static_cast<std::uint32_t>(offset),
            sizeof(Element),
            static_cast<std::uint32_t>(std::extent_v<Member>),
            std::is_signed_v<Element>,
            RowKind::array,
            nullptr};
}

// An array of embedded records: an indexed header line, then the element's rows.
template <typename Member>
consteval FieldRow records_row(const char *format, const char *name, std::size_t offset,
                               const RecordDescriptor &element)
{
    static_assert(std::rank_v<Member> == 1, "a records row needs an array member");
    using Element = std::remove_extent_t<Member>;
    static_assert(std::is_class_v<Element>, "a records row holds records");
    using detail::Conv;
    detail::check_format(format, {Conv::dec});
    return {format,
            name,
            static_cast<std::uint32_t>(offset),
            sizeof(Element),
            static_cast<std::uint32_t>(std::extent_v<Member>),
            false,
            RowKind::records,
            &element};
}

// A 32-bit member and the name of its value (forms: unlisted and names).
template <typename Member>
consteval FieldRow named_row(const char *format, const char *name, std::size_t offset,
                             const RowForms &forms)
{
    static_assert(std::is_integral_v<Member> && sizeof(Member) == 4, "a named value is 32-bit");
    using detail::Conv;
    detail::check_format(format, {Conv::hex, Conv::dec, Conv::text});
    detail::check_format(forms.unlisted, {Conv::hex, Conv::dec});
    detail::check_label(forms.unlisted, format);
    return {format,
            name,
            static_cast<std::uint32_t>(offset),
            4,
            1,
            std::is_signed_v<Member>,
            RowKind::named,
            nullptr,
            &forms};
}

// A pointer's bits (Member: a 64-bit unsigned integer holding them), with
// and without a text after them (forms: format64, form_at; and for a text
// the rest).
template <typename Member>
consteval FieldRow pointer_row(const char *format, const char *name, std::size_t offset,
                               const RowForms &forms)
{
    static_assert(std::is_same_v<Member, std::uint64_t>, "a pointer's bits are 64-bit unsigned");
    using detail::Conv;
    const bool text = forms.text_name != nullptr;
    if (text) {
        detail::check_format(format, {Conv::hex, Conv::dec, Conv::text});
        detail::check_format(forms.format64, {Conv::hex64, Conv::dec64, Conv::text});
        // Its writer goes unchecked: built with sanitizers, a function's
        // address is no constant expression.
        if (forms.null_text == nullptr || forms.text_open == nullptr ||
            forms.text_close == nullptr) {
            throw "field row: a pointer's text needs its texts";
        }
    } else {
        detail::check_format(format, {Conv::hex, Conv::dec});
        detail::check_format(forms.format64, {Conv::hex64, Conv::dec64});
        detail::check_layout(format, RowKind::pointer, 4, 1, Layout::bare);
    }
    detail::check_label(forms.format64, format);
    return {format,
            name,
            static_cast<std::uint32_t>(offset),
            8,
            1,
            false,
            text ? RowKind::pointer_text : RowKind::pointer,
            nullptr,
            &forms};
}

// A record's descriptor; every row lies within the record, and records nest
// no deeper than kMaxDepth. A record read by its labels is flat: its rows
// are one line each, their labels all of one width.
template <typename Record>
consteval RecordDescriptor describe(const char *name, std::span<const FieldRow> rows,
                                    std::span<const LayoutPart> layout = {},
                                    ReadBy read_by = ReadBy::format)
{
    for (const FieldRow &row : rows) {
        if (row.offset + std::size_t{row.width} * row.count > sizeof(Record)) {
            throw "record descriptor: a row lies outside the record";
        }
        const bool labelled = row.kind == RowKind::named || row.kind == RowKind::pointer ||
                              row.kind == RowKind::pointer_text;
        if (labelled && read_by != ReadBy::label) {
            throw "record descriptor: named and pointer rows are read by their labels";
        }
        if ((row.kind == RowKind::pointer || row.kind == RowKind::pointer_text) &&
            row.forms->form_at >= sizeof(Record)) {
            throw "record descriptor: a pointer's form lies outside the record";
        }
        if (row.kind == RowKind::pointer_text &&
            row.forms->text_at + sizeof(std::string_view) > sizeof(Record)) {
            throw "record descriptor: a pointer's text lies outside the record";
        }
        if (read_by == ReadBy::label &&
            (row.kind == RowKind::station || row.kind == RowKind::array ||
             row.kind == RowKind::records ||
             detail::label_size(row.format) != detail::label_size(rows[0].format))) {
            throw "record descriptor: a record read by its labels has labelled lines of one "
                  "width";
        }
    }
    if (read_by == ReadBy::label && !layout.empty()) {
        throw "record descriptor: a record read by its labels has no layout of its own";
    }
    for (const LayoutPart &part : layout) {
        if (part.kind != PartKind::carried && (part.first > part.last || part.last > rows.size())) {
            throw "record descriptor: a layout part names rows the record does not have";
        }
    }
    const std::uint32_t depth = detail::depth_of(rows, layout);
    if (depth > kMaxDepth) {
        throw "record descriptor: records nested deeper than kMaxDepth";
    }
    bool flat = layout.empty();
    for (const FieldRow &row : rows) {
        flat = flat && single_value(row);
    }
    return {name, static_cast<std::uint32_t>(sizeof(Record)), rows, layout, depth, read_by, flat};
}

// Where element index of row lies in record.
inline const void *element_at(const FieldRow &row, const void *record, std::uint32_t index = 0)
{
    return static_cast<const unsigned char *>(record) + row.offset +
           static_cast<std::size_t>(index) * row.width;
}

// The member of width bytes (1, 2 or 4) at at, in its declared type's
// value: signed members sign-extended, unsigned ones zero-extended.
inline std::int64_t load_member(const void *at, std::uint32_t width, bool is_signed)
{
    // Each branch converts on its own: a conditional of int32_t and uint32_t
    // would make both unsigned.
    const auto load = [at](auto value) {
        std::memcpy(&value, at, sizeof value);
        return static_cast<std::int64_t>(value);
    };
    switch (width) {
    case 1:
        return is_signed ? load(std::int8_t{}) : load(std::uint8_t{});
    case 2:
        return is_signed ? load(std::int16_t{}) : load(std::uint16_t{});
    default:
        return is_signed ? load(std::int32_t{}) : load(std::uint32_t{});
    }
}

// The 64-bit member at at: a pointer's bits.
inline std::uint64_t load_bits(const void *at)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, at, sizeof bits);
    return bits;
}

// The element's own value in its declared type (of an integer row: value,
// station, named or array).
inline std::int64_t member_value(const FieldRow &row, const void *record, std::uint32_t index = 0)
{
    return load_member(element_at(row, record, index), row.width, row.is_signed);
}

// The bits of a pointer or pointer_text row's member.
inline std::uint64_t pointer_bits(const FieldRow &row, const void *record)
{
    return load_bits(element_at(row, record));
}

// The 32-bit argument both conversions of a field line receive: the element
// widened by its declared type (sign or zero extension follows from
// member_value).
inline std::uint32_t widened(const FieldRow &row, const void *record, std::uint32_t index = 0)
{
    return static_cast<std::uint32_t>(member_value(row, record, index));
}

// The name a named row's table gives value; null when it lists none.
inline const char *value_name(const FieldRow &row, std::uint32_t value)
{
    for (const ValueName &entry : row.forms->names) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return nullptr;
}

// The PointerForm a record holds for a pointer or pointer_text row (unknown
// for any other).
inline PointerForm pointer_form(const FieldRow &row, const void *record)
{
    PointerForm form{};
    if (row.forms != nullptr &&
        (row.kind == RowKind::pointer || row.kind == RowKind::pointer_text)) {
        std::memcpy(&form, static_cast<const unsigned char *>(record) + row.forms->form_at,
                    sizeof form);
    }
    return form;
}

// The text a record holds for a pointer_text row, as a log showed it (empty
// for any other row).
inline std::string_view pointer_text(const FieldRow &row, const void *record)
{
    std::string_view text;
    if (row.kind == RowKind::pointer_text) {
        std::memcpy(static_cast<void *>(&text),
                    static_cast<const unsigned char *>(record) + row.forms->text_at,
                    sizeof(std::string_view));
    }
    return text;
}

// The label of a row of a record read by its labels, its ": " included.
constexpr std::string_view row_label(const FieldRow &row)
{
    return {row.format, detail::label_size(row.format)};
}

// Whether a record of type holds pointers (its bytes mean nothing outside
// the process that printed it).
constexpr bool holds_pointers(const RecordDescriptor &type)
{
    for (const FieldRow &row : type.rows) {
        if (row.kind == RowKind::pointer || row.kind == RowKind::pointer_text) {
            return true;
        }
    }
    return false;
}

} // namespace qax

// Rows named through the record type: offset and type come from the member.
// A last argument, a Layout, marks a line that departs from the plain layout:
// QAX_ROW(V_RDRSC, size, "size            : 0x%08X(%d)\n", Layout::eight_digits).
#define QAX_ROW(Record, member, format, ...)                                                       \
    ::qax::value_row<decltype(Record::member)>(                                                    \
        format, #member, offsetof(Record, member) __VA_OPT__(, ) __VA_ARGS__)
#define QAX_STATION_ROW(Record, member, format, ...)                                               \
    ::qax::station_row<decltype(Record::member)>(                                                  \
        format, #member, offsetof(Record, member) __VA_OPT__(, ) __VA_ARGS__)
#define QAX_ARRAY_ROW(Record, member, format, ...)                                                 \
    ::qax::array_row<decltype(Record::member)>(                                                    \
        format, #member, offsetof(Record, member) __VA_OPT__(, ) __VA_ARGS__)
#define QAX_RECORDS_ROW(Record, member, format, element)                                           \
    ::qax::records_row<decltype(Record::member)>(format, #member, offsetof(Record, member), element)
#define QAX_NAMED_ROW(Record, member, format, forms)                                               \
    ::qax::named_row<decltype(Record::member)>(format, #member, offsetof(Record, member), forms)
#define QAX_POINTER_ROW(Record, member, format, forms)                                             \
    ::qax::pointer_row<decltype(Record::member)>(format, #member, offsetof(Record, member), forms)
// A record's descriptor: name and size come from the record type itself;
// QAX_RECORD(V_FRAME, kFrameRows) or QAX_RECORD(V_READ, kReadRows, kReadLayout).
#define QAX_RECORD(Record, ...) ::qax::describe<Record>(#Record, __VA_ARGS__)

#endif // QAXDBG_FIELDS_HPP
