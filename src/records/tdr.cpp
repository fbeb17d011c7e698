// The TDR grid: 64 16-bit entries, numbered from 1, in four columns of 16
// running down the page. Written to standard output; the stream argument
// only decides whether anything is written.
#include "QaxDbg.h"
#include "catalog.hpp"
#include "output/output.h"

namespace qax {
namespace {

// The grid is the printer's own layout; this row describes the member for
// the views that list fields (and gives it a plain field line there).
constexpr FieldRow kTdrRows[] = {
    QAX_ARRAY_ROW(QAX_V_TDR, entry, "entry[%02d]       :     0x%04X(%u)\n"),
};

} // namespace

constinit const RecordDescriptor qax_v_tdr_descriptor = QAX_RECORD(QAX_V_TDR, kTdrRows, &print_tdr);

void print_tdr(std::FILE *stream, const void *record)
{
    if (stream == nullptr || record == nullptr) {
        return;
    }
    for (std::uint32_t line = 0; line < kTdrLines; ++line) {
        // Column c of this line holds entry number line + 16c + 1.
        int number[kTdrColumns];
        std::uint32_t value[kTdrColumns];
        for (std::uint32_t column = 0; column < kTdrColumns; ++column) {
            const std::uint32_t index = line + column * kTdrLines;
            number[column] = static_cast<int>(index + 1);
            value[column] = widened(kTdrRows[0], record, index);
        }
        qax_printf(QAX_TDR_LINE_FORMAT, number[0], value[0], value[0], number[1], value[1],
                   value[1], number[2], value[2], value[2], number[3], value[3], value[3]);
    }
}

} // namespace qax
