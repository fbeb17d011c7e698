// The field tables of the interface records, one per record type, and the
// catalog that names them (for the command-line tool, the fuzzers and the
// tests). The tables live in the record files of this directory.
#ifndef QAXDBG_LAYOUTS_HPP
#define QAXDBG_LAYOUTS_HPP

#include "../output/fields.hpp"

#include <cstdio>
#include <span>
#include <string_view>

namespace qax {

extern const RecordLayout v_frame_layout;

// One printable record type.
struct RecordType {
    const char *name;           // the type name, "V_FRAME"
    std::uint32_t size;         // sizeof the record
    const RecordLayout *layout; // its fields
    // The printer; null means print_record with the layout.
    void (*print)(std::FILE *stream, const void *record);
};

// Every record type, in a fixed order.
std::span<const RecordType> record_types();

// The type of that name, compared without regard to case; null if none.
const RecordType *find_record_type(std::string_view name);

// Prints record as its type's printer does (nothing for a null stream or record).
void print_as(const RecordType &type, std::FILE *stream, const void *record);

} // namespace qax

#endif // QAXDBG_LAYOUTS_HPP
