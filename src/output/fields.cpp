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
void LineWriter::value(const FieldRow &row, std::int64_t /*value*/, std::uint32_t widened)
{
    if (row.kind == RowKind::station) {
        qax_fprintf(stream_, row.format, widened, widened, (widened >> 8) & 0xFFu, widened & 0xFFu);
    } else {
        qax_fprintf(stream_, row.format, widened, widened);
    }
}

void LineWriter::element(const FieldRow &row, std::uint32_t index, std::int64_t /*value*/,
                         std::uint32_t widened)
{
    qax_fprintf(stream_, row.format, static_cast<int>(index), widened, widened);
}

void LineWriter::record_begin(const FieldRow &row, std::uint32_t index)
{
    qax_fprintf(stream_, row.format, static_cast<int>(index));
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
