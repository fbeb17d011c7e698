// Compiles as it stands; each BAD_* variant must be rejected by the compiler,
// for the reason that check_bad_row.cmake names beside it.
#include "output/fields.hpp"

#include <cstddef>
#include <cstdint>

struct Rec {
    std::uint16_t word;
    std::int16_t list[2];
    std::uint8_t bytes[12];
};

#if defined(BAD_MISSING_DECIMAL)
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word            :     0x%04X\n");
#elif defined(BAD_STRING_CONVERSION)
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word            : %s(%d)\n");
#elif defined(BAD_ARRAY_WITHOUT_INDEX)
constexpr qax::FieldRow kRow = QAX_ARRAY_ROW(Rec, list, "list            :     0x%04X(%d)\n");
#elif defined(BAD_SCALAR_AS_STATION)
constexpr qax::FieldRow kRow = QAX_STATION_ROW(Rec, word, "word            :     0x%04X(%d)\n");
#elif defined(BAD_LABEL_COLUMN)
// The envelope head's 15-column label, without its mark.
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word           :     0x%04X(%d)\n");
#elif defined(BAD_HEX_WIDTH)
// The eight-digit layout on a 16-bit member, without its mark.
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word            : 0x%08X(%d)\n");
#elif defined(BAD_HEX_ALIGNMENT)
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word            :   0x%04X(%d)\n");
#elif defined(BAD_INDEX_COLUMN)
// Twelve elements: from bytes[10] on the colon moves one column right.
constexpr qax::FieldRow kRow = QAX_ARRAY_ROW(Rec, bytes, "bytes[%d]        :       0x%02X(%d)\n");
#else
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word            :     0x%04X(%d)\n");
#endif

// The departures that a row marks compile.
constexpr qax::FieldRow kMarked[] = {
    QAX_ROW(Rec, word, "word           :     0x%04X(%d)\n", qax::Layout::envelope_head),
    QAX_ROW(Rec, word, "word            : 0x%08X(%d)\n", qax::Layout::eight_digits),
    QAX_ARRAY_ROW(Rec, bytes, "bytes[%02d]       :       0x%02X(%d)\n"),
};

int main()
{
    return kRow.width == 2 && kMarked[0].width == 2 ? 0 : 1;
}
