// The field-line writer: the one place where a row's format reaches the
// stream primitive.
#include "fields.hpp"

#include "output.h"
#include "walk.hpp"

namespace qax {

// The formats come from constexpr tables whose conversions check_format has
// proved at compile time to match the arguments passed for each row kind, so
// the nonliteral-format warning is turned off here, and only here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
namespace {

// The arguments a row's format gets for the line of element index holding
// widened, passed to print(format, arguments...): the one place they are
// spelled out.
template <typename Print>
int with_arguments(const FieldRow &row, std::uint32_t index, std::uint32_t widened, Print print)
{
    switch (row.kind) {
    case RowKind::value:
        return print(row.format, widened, widened);
    case RowKind::station:
        return print(row.format, widened, widened, (widened >> 8) & 0xFFu, widened & 0xFFu);
    case RowKind::array:
        return print(row.format, static_cast<int>(index), widened, widened);
    case RowKind::records:
        return print(row.format, static_cast<int>(index));
    }
    return -1;
}

} // namespace

void LineWriter::value(const FieldRow &row, std::int64_t /*value*/, std::uint32_t widened)
{
    with_arguments(row, 0, widened, [this](const char *format, auto... args) {
        return qax_fprintf(stream_, format, args...);
    });
}

void LineWriter::element(const FieldRow &row, std::uint32_t index, std::int64_t /*value*/,
                         std::uint32_t widened)
{
    with_arguments(row, index, widened, [this](const char *format, auto... args) {
        return qax_fprintf(stream_, format, args...);
    });
}

void LineWriter::record_begin(const FieldRow &row, std::uint32_t index)
{
    with_arguments(row, index, 0, [this](const char *format, auto... args) {
        return qax_fprintf(stream_, format, args...);
    });
}

int format_row_line(char *buffer, std::size_t size, const FieldRow &row, std::uint32_t index,
                    std::uint32_t value)
{
    return with_arguments(row, index, value, [buffer, size](const char *format, auto... args) {
        return qax_snprintf(buffer, size, format, args...);
    });
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

void print_record(std::FILE *stream, const void *record, const RecordDescriptor &record_type)
{
    if (stream == nullptr || record == nullptr) {
        return;
    }
    LineWriter writer(stream);
    walk_fields(record_type, record, writer);
}

} // namespace qax
