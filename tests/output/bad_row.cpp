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
#elif defined(BAD_UNLISTED_LABEL)
// A named value whose line for an unlisted value has another label.
struct Named {
    std::uint32_t code;
};
constexpr qax::ValueName kNames[] = {{1, "ONE"}};
constexpr qax::RowForms kForms{.unlisted = "kode : 0x%08X(%d) ????????\n", .names = kNames};
constexpr qax::FieldRow kRow = QAX_NAMED_ROW(Named, code, "code : 0x%08X(%d) %s\n", kForms);
#elif defined(BAD_POINTER_WIDTH)
// A 64-bit build's form of a pointer with 32-bit conversions.
struct Pointer {
    std::uint64_t bits;
    qax::PointerForm form;
};
constexpr qax::RowForms kForms{.format64 = "bits : %08X(%d)\n", .form_at = offsetof(Pointer, form)};
constexpr qax::FieldRow kRow = QAX_POINTER_ROW(Pointer, bits, "bits : %08X(%d)\n", kForms);
#elif defined(BAD_TOO_DEEP)
// Records within records deeper than the one bound of every walk.
struct L1 {
    std::uint16_t word;
};
struct L2 {
    L1 inner[2];
};
struct L3 {
    L2 inner[2];
};
struct L4 {
    L3 inner[2];
};
struct L5 {
    L4 inner[2];
};
constexpr qax::FieldRow kL1Rows[] = {QAX_ROW(L1, word, "word            :     0x%04X(%d)\n")};
constexpr qax::RecordDescriptor kL1 = QAX_RECORD(L1, kL1Rows);
constexpr qax::FieldRow kL2Rows[] = {QAX_RECORDS_ROW(L2, inner, "inner[%d]\n", kL1)};
constexpr qax::RecordDescriptor kL2 = QAX_RECORD(L2, kL2Rows);
constexpr qax::FieldRow kL3Rows[] = {QAX_RECORDS_ROW(L3, inner, "inner[%d]\n", kL2)};
constexpr qax::RecordDescriptor kL3 = QAX_RECORD(L3, kL3Rows);
constexpr qax::FieldRow kL4Rows[] = {QAX_RECORDS_ROW(L4, inner, "inner[%d]\n", kL3)};
constexpr qax::RecordDescriptor kL4 = QAX_RECORD(L4, kL4Rows);
constexpr qax::FieldRow kL5Rows[] = {QAX_RECORDS_ROW(L5, inner, "inner[%d]\n", kL4)};
constexpr qax::RecordDescriptor kL5 = QAX_RECORD(L5, kL5Rows);
constexpr qax::FieldRow kRow = kL5Rows[0];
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
