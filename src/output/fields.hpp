// Field lines: records described as data.
//
// A record printer is a constexpr table of rows. Each row names a member of
// the record through the QAX_ROW family of macros, which take the member's
// offset and declared type from the record itself: the width, the signedness
// (and so the widening: signed members are sign-extended, unsigned ones
// zero-extended), the element count of an array. A row therefore cannot
// disagree with the header. Every row's format is checked at compile time
// against the arguments that the line writer (walk.hpp) passes for its kind.
//
//   value    "fmt" gets (value, value)              "bno             : 0x%08X(%d)\n"
//   station  "fmt" gets (value, value, high, low)   "... 0x%04X(%d)(D:%d S:%d)\n"
//   array    "fmt" gets (index, value, value)       "t_sts[%d]        :     0x%04X(%d)\n"
//   records  "fmt" gets (index), then the element's own rows
//
// The layout of a field line is proven too: the label padded to 16
// characters (kLabelColumns), ": ", then the hexadecimal value right-aligned
// in ten columns: spaces, "0x", and two, four or eight digits for a member
// of one, two or four bytes ("      0x%02X", "    0x%04X", "0x%08X"). An
// index in the label must take the same columns for every element ("%d"
// below 10 elements, "%02d" below 100). A row whose line departs from that
// layout says so in its last argument, a Layout; a row without one has the
// plain layout. Records rows (header lines) have no label column.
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

enum class RowKind : std::uint8_t { value, station, array, records };

struct RecordDescriptor;
struct Line; // lines.hpp

struct FieldRow {
    const char *format; // the whole line, label and conversions
    const char *name;   // the member's name, as in the header
    std::uint32_t offset;
    std::uint32_t width; // bytes of one element
    std::uint32_t count; // elements: 1 for a scalar
    bool is_signed;
    RowKind kind;
    const RecordDescriptor *element; // the embedded record (records rows)
};

// The record that a record carries within its bytes (an envelope's), as its
// head selects it.
struct Carried {
    const RecordDescriptor *type; // null: nothing is carried (nor read)
    std::uint32_t offset;         // where it starts in the carrier
    std::string_view caption;     // what the head says of it, in UTF-8 (for JSON)
};

// A part of a record's own layout. The record's lines are those of its
// parts in order:
//   rows     the field lines of rows [first, last)
//   own      lines lines, line l of them written by line(record, l, out)
//   carried  the lines of the record that carried(record) names
enum class PartKind : std::uint8_t { rows, own, carried };

struct LayoutPart {
    void (*line)(const void *record, std::uint32_t l, Line &out) = nullptr; // own
    Carried (*carried)(const void *record) = nullptr;                       // carried
    std::uint32_t first = 0;                                                // rows
    std::uint32_t last = 0;
    std::uint32_t lines = 0; // own
    PartKind kind = PartKind::rows;
    bool to_stdout = false; // own: the lines go to standard output, the stream only tested
};

// One record type: its name, its size, its rows in the order of the record,
// and, for a record with a layout of its own, the parts of that layout
// (empty: the field lines of its rows).
struct RecordDescriptor {
    const char *name; // the type name, "V_FRAME"
    std::uint32_t size;
    std::span<const FieldRow> rows;
    std::span<const LayoutPart> layout;
};

// How a row's line departs from the plain field-line layout.
enum class Layout : std::uint8_t {
    plain,
    envelope_head, // the envelope head: labels padded to 15 characters, one less than a record's
    eight_digits,  // a 16-bit member shown in the eight-digit layout of a 32-bit one
};

// The characters of a padded label; the colon follows.
inline constexpr std::size_t kLabelColumns = 16;

namespace detail {

// A conversion the row formats may hold.
enum class Conv : std::uint8_t { hex, dec };

// Fails to compile (a throw is not a constant expression) when format holds
// other conversions than expected, in that order.
consteval bool check_conversions(const char *format, const Conv *expected, std::size_t n)
{
    std::size_t found = 0;
    for (const char *p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            continue;
        }
        ++p;
        while (*p == '0' || (*p >= '1' && *p <= '9')) {
            ++p;
        }
        Conv conv{};
        if (*p == 'X') {
            conv = Conv::hex;
        } else if (*p == 'd' || *p == 'u') {
            conv = Conv::dec;
        } else {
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

// Fails to compile when format's line departs from the field-line layout
// other than as layout says: the label's columns (an index taking the same
// columns for each of count elements), the hex width against the member's
// size, the value's alignment.
consteval bool check_layout(const char *format, RowKind kind, std::size_t member_size,
                            std::uint32_t count, Layout layout)
{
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

// A record's descriptor; every row lies within the record.
template <typename Record>
consteval RecordDescriptor describe(const char *name, std::span<const FieldRow> rows,
                                    std::span<const LayoutPart> layout = {})
{
    for (const FieldRow &row : rows) {
        if (row.offset + std::size_t{row.width} * row.count > sizeof(Record)) {
            throw "record descriptor: a row lies outside the record";
        }
    }
    for (const LayoutPart &part : layout) {
        if (part.kind == PartKind::rows && (part.first > part.last || part.last > rows.size())) {
            throw "record descriptor: a layout part names rows the record does not have";
        }
    }
    return {name, static_cast<std::uint32_t>(sizeof(Record)), rows, layout};
}

// Where element index of row lies in record.
inline const void *element_at(const FieldRow &row, const void *record, std::uint32_t index = 0)
{
    return static_cast<const unsigned char *>(record) + row.offset +
           static_cast<std::size_t>(index) * row.width;
}

// The element's own value in its declared type.
inline std::int64_t member_value(const FieldRow &row, const void *record, std::uint32_t index = 0)
{
    // Each branch converts on its own: a conditional of int32_t and uint32_t
    // would make both unsigned.
    const void *p = element_at(row, record, index);
    const auto load = [p](auto value) {
        std::memcpy(&value, p, sizeof value);
        return std::int64_t{value};
    };
    switch (row.width) {
    case 1:
        return row.is_signed ? load(std::int8_t{}) : load(std::uint8_t{});
    case 2:
        return row.is_signed ? load(std::int16_t{}) : load(std::uint16_t{});
    default:
        return row.is_signed ? load(std::int32_t{}) : load(std::uint32_t{});
    }
}

// The 32-bit argument both conversions of a field line receive: the element
// widened by its declared type (sign or zero extension follows from
// member_value).
inline std::uint32_t widened(const FieldRow &row, const void *record, std::uint32_t index = 0)
{
    return static_cast<std::uint32_t>(member_value(row, record, index));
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
// A record's descriptor: name and size come from the record type itself;
// QAX_RECORD(V_FRAME, kFrameRows) or QAX_RECORD(V_READ, kReadRows, kReadLayout).
#define QAX_RECORD(Record, ...) ::qax::describe<Record>(#Record, __VA_ARGS__)

#endif // QAXDBG_FIELDS_HPP
