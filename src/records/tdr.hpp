// The TDR grid: 64 16-bit entries, numbered from 1, in four columns of 16
// running down the page. Written to standard output; the stream argument
// only decides whether anything is written.
#ifndef QAXDBG_RECORDS_TDR_HPP
#define QAXDBG_RECORDS_TDR_HPP

#include "QaxDbg.h"
#include "output/lines.hpp"

#include <cstddef>
#include <cstdint>

namespace qax {
namespace records {

// The member, for the views that list fields (the printed lines are the
// grid's).
inline constexpr FieldRow kTdrRows[] = {
    QAX_ARRAY_ROW(QAX_V_TDR, entry, "entry[%02d]       :     0x%04X(%u)\n"),
};

// Sixteen lines of four entries, each its number (from 1) and its value
// twice; line l (from 0) shows entries l + 1, l + 17, l + 33 and l + 49.
inline constexpr std::uint32_t kTdrLines = 16;
inline constexpr std::uint32_t kTdrColumns = 4;

inline constexpr const char *kGridLine =
    line_format("%2d:0x%04X(%5u)  %2d:0x%04X(%5u)  %2d:0x%04X(%5u)  %2d:0x%04X(%5u)\n",
                {detail::Conv::dec, detail::Conv::hex, detail::Conv::dec, detail::Conv::dec,
                 detail::Conv::hex, detail::Conv::dec, detail::Conv::dec, detail::Conv::hex,
                 detail::Conv::dec, detail::Conv::dec, detail::Conv::hex, detail::Conv::dec});

// Grid line l: column c holds entry l + 16c, numbered from 1.
inline void grid_line(const void *record, std::uint32_t l, Line &out)
{
    out.format = kGridLine;
    out.count = 3 * kTdrColumns;
    for (std::size_t column = 0; column < kTdrColumns; ++column) {
        const auto index = static_cast<std::uint32_t>(l + column * kTdrLines);
        out.args[3 * column] = count_arg(index + 1);
        out.args[3 * column + 1] = member_arg(ArgKind::member, kTdrRows[0], record, index);
        out.args[3 * column + 2] = out.args[3 * column + 1];
    }
}

// The grid's lines show the entries, row 0.
inline constexpr LayoutPart kTdrLayout[] = {
    {.line = &grid_line,
     .first = 0,
     .last = 1,
     .lines = kTdrLines,
     .kind = PartKind::own,
     .to_stdout = true},
};

} // namespace records

inline constexpr RecordDescriptor qax_v_tdr_descriptor =
    QAX_RECORD(QAX_V_TDR, records::kTdrRows, records::kTdrLayout);

} // namespace qax

#endif // QAXDBG_RECORDS_TDR_HPP
