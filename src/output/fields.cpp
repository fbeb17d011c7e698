// The field-line writer: the one place where a row's format reaches the
// stream primitive.
#include "fields.hpp"

#include "output.h"

#include <cstring>

namespace qax {
namespace {

const unsigned char *element_at(const FieldRow &row, const void *record, std::uint32_t index)
{
    return static_cast<const unsigned char *>(record) + row.offset +
           static_cast<std::size_t>(index) * row.width;
}

template <typename T> T load(const unsigned char *p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

std::int64_t member_value(const FieldRow &row, const void *record, std::uint32_t index)
{
    // Each branch converts on its own: a conditional of int32_t and uint32_t
    // would make both unsigned.
    const unsigned char *p = element_at(row, record, index);
    switch (row.width) {
    case 1:
        return row.is_signed ? std::int64_t{load<std::int8_t>(p)}
                             : std::int64_t{load<std::uint8_t>(p)};
    case 2:
        return row.is_signed ? std::int64_t{load<std::int16_t>(p)}
                             : std::int64_t{load<std::uint16_t>(p)};
    default:
        return row.is_signed ? std::int64_t{load<std::int32_t>(p)}
                             : std::int64_t{load<std::uint32_t>(p)};
    }
}

std::uint32_t widened(const FieldRow &row, const void *record, std::uint32_t index)
{
    // Sign or zero extension follows from member_value; the 32-bit pattern is
    // what both conversions of the line receive.
    return static_cast<std::uint32_t>(member_value(row, record, index));
}

// The formats come from constexpr tables whose conversions check_format has
// proved at compile time to match the arguments passed for each row kind, so
// the nonliteral-format warning is turned off here, and only here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
void write_row(std::FILE *stream, const FieldRow &row, const void *record)
{
    switch (row.kind) {
    case RowKind::value: {
        const std::uint32_t v = widened(row, record);
        qax_fprintf(stream, row.format, v, v);
        break;
    }
    case RowKind::station: {
        const std::uint32_t v = widened(row, record);
        qax_fprintf(stream, row.format, v, v, (v >> 8) & 0xFFu, v & 0xFFu);
        break;
    }
    case RowKind::array:
        for (std::uint32_t i = 0; i < row.count; ++i) {
            const std::uint32_t v = widened(row, record, i);
            qax_fprintf(stream, row.format, static_cast<int>(i), v, v);
        }
        break;
    case RowKind::records:
        for (std::uint32_t i = 0; i < row.count; ++i) {
            qax_fprintf(stream, row.format, static_cast<int>(i));
            print_record(stream, element_at(row, record, i), *row.element);
        }
        break;
    }
}

int format_row_line(char *buffer, std::size_t size, const FieldRow &row, std::uint32_t index,
                    std::uint32_t value)
{
    switch (row.kind) {
    case RowKind::value:
        return qax_snprintf(buffer, size, row.format, value, value);
    case RowKind::station:
        return qax_snprintf(buffer, size, row.format, value, value, (value >> 8) & 0xFFu,
                            value & 0xFFu);
    case RowKind::array:
        return qax_snprintf(buffer, size, row.format, static_cast<int>(index), value, value);
    case RowKind::records:
        return qax_snprintf(buffer, size, row.format, static_cast<int>(index));
    }
    return -1;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

void print_record(std::FILE *stream, const void *record, const RecordLayout &layout)
{
    if (stream == nullptr || record == nullptr) {
        return;
    }
    for (const FieldRow &row : layout.rows) {
        write_row(stream, row, record);
    }
}

std::size_t line_count(const RecordLayout &layout)
{
    std::size_t lines = 0;
    for (const FieldRow &row : layout.rows) {
        switch (row.kind) {
        case RowKind::value:
        case RowKind::station:
            lines += 1;
            break;
        case RowKind::array:
            lines += row.count;
            break;
        case RowKind::records:
            lines += row.count * (1 + line_count(*row.element));
            break;
        }
    }
    return lines;
}

} // namespace qax
