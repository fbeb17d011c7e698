// The read-data envelope: a head of two words (the data type and a reserved
// word), and from offset 8 the record that the data type selects.
#ifndef QAXDBG_ENVELOPE_HPP
#define QAXDBG_ENVELOPE_HPP

#include "output/fields.hpp"

#include <cstdint>
#include <string_view>

namespace qax {

// The caption of an envelope's data type.
struct ReadCaption {
    // The caption line exactly as written: 18 spaces, "(", CP932 text, ")", "\n".
    std::string_view line;
    // The Japanese text alone (between the parentheses), in UTF-8.
    std::string_view utf8;
};

// What an envelope holds.
struct Envelope {
    std::int32_t data_type;
    std::int32_t reserved;
    ReadCaption caption;
    const RecordDescriptor *carried; // null for an unknown data type
    const void *carried_record;      // the record at offset 8; null when carried is
};

// The envelope of record (the V_READ at that address). Of an unknown data
// type only the eight head bytes are read.
Envelope envelope_of(const void *record);

} // namespace qax

#endif // QAXDBG_ENVELOPE_HPP
