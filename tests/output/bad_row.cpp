// Compiles as it stands; each BAD_* variant must be rejected by the compiler.
#include "output/fields.hpp"

#include <cstddef>
#include <cstdint>

struct Rec {
    std::uint16_t word;
    std::int16_t list[2];
};

#if defined(BAD_MISSING_DECIMAL)
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word : 0x%04X\n");
#elif defined(BAD_STRING_CONVERSION)
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word : %s(%d)\n");
#elif defined(BAD_ARRAY_WITHOUT_INDEX)
constexpr qax::FieldRow kRow = QAX_ARRAY_ROW(Rec, list, "list : 0x%04X(%d)\n");
#elif defined(BAD_SCALAR_AS_STATION)
constexpr qax::FieldRow kRow = QAX_STATION_ROW(Rec, word, "word : 0x%04X(%d)\n");
#else
constexpr qax::FieldRow kRow = QAX_ROW(Rec, word, "word : 0x%04X(%d)\n");
#endif

int main()
{
    return kRow.width == 2 ? 0 : 1;
}
