// The field tables of the interface records, one per record type, and the
// catalog that names them (for the command-line tool, the fuzzers and the
// tests). The tables live in the record files of this directory.
#ifndef QAXDBG_LAYOUTS_HPP
#define QAXDBG_LAYOUTS_HPP

#include "../output/fields.hpp"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace qax {

extern const RecordLayout v_frame_layout;
extern const RecordLayout v_err_layout;
extern const RecordLayout v_status_layout;
extern const RecordLayout v_time_layout;
extern const RecordLayout v_vtime_layout;
extern const RecordLayout v_vtc_layout;
extern const RecordLayout v_vtcreg_layout;
extern const RecordLayout v_read_layout; // the head only; the carried record follows
extern const RecordLayout v_sinf_layout;
extern const RecordLayout vtimer_layout;
extern const RecordLayout v_log_layout;
extern const RecordLayout v_defrsc_layout;
extern const RecordLayout v_defsc_layout;
extern const RecordLayout v_rdrsc_layout;
extern const RecordLayout v_wrtsc_layout;
extern const RecordLayout v_ior_layout;
extern const RecordLayout v_debug_layout;
extern const RecordLayout qax_v_tdr_layout;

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

// The type whose fields layout describes; null if none.
const RecordType *record_type_of(const RecordLayout &layout);

// Prints record as its type's printer does (nothing for a null stream or record).
void print_as(const RecordType &type, std::FILE *stream, const void *record);

// The printers with a layout of their own (nothing for a null stream or record).
// The read-data envelope: data type, caption, reserved, then the carried record.
void print_read(std::FILE *stream, const void *record);
// The TDR grid, to standard output; stream is only tested.
void print_tdr(std::FILE *stream, const void *record);
// One line of the grid: four entries, each its number (from 1) and its value
// twice. Line l (from 0) shows entries l + 1, l + 17, l + 33 and l + 49.
#define QAX_TDR_LINE_FORMAT "%2d:0x%04X(%5u)  %2d:0x%04X(%5u)  %2d:0x%04X(%5u)  %2d:0x%04X(%5u)\n"
inline constexpr std::uint32_t kTdrLines = 16;
inline constexpr std::uint32_t kTdrColumns = 4;

// The caption of an envelope's data type.
struct ReadCaption {
    // The caption line exactly as written: 18 spaces, "(", CP932 text, ")", "\n".
    std::string_view line;
    // The Japanese text alone (between the parentheses), in UTF-8.
    std::string_view utf8;
};
ReadCaption read_caption(std::int32_t data_type);
// The record type an envelope of that data type carries at offset 8, or null.
const RecordType *carried_type(std::int32_t data_type);

} // namespace qax

#endif // QAXDBG_LAYOUTS_HPP
