// The interface records' descriptors, one per record type, each defined
// beside its field table in the record files of this directory, and the
// catalog that lists them (for the exported printers, the command-line tool,
// the fuzzers and the benchmarks).
#ifndef QAXDBG_CATALOG_HPP
#define QAXDBG_CATALOG_HPP

#include "output/fields.hpp"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace qax {

extern const RecordDescriptor v_frame_descriptor;
extern const RecordDescriptor v_err_descriptor;
extern const RecordDescriptor v_status_descriptor;
extern const RecordDescriptor v_time_descriptor;
extern const RecordDescriptor v_vtime_descriptor;
extern const RecordDescriptor v_vtc_descriptor;
extern const RecordDescriptor v_vtcreg_descriptor;
extern const RecordDescriptor v_read_descriptor; // rows: the head; envelope.hpp
extern const RecordDescriptor v_sinf_descriptor;
extern const RecordDescriptor vtimer_descriptor;
extern const RecordDescriptor v_log_descriptor;
extern const RecordDescriptor v_defrsc_descriptor;
extern const RecordDescriptor v_defsc_descriptor;
extern const RecordDescriptor v_rdrsc_descriptor;
extern const RecordDescriptor v_wrtsc_descriptor;
extern const RecordDescriptor v_ior_descriptor;
extern const RecordDescriptor v_debug_descriptor;
extern const RecordDescriptor qax_v_tdr_descriptor;

// Every record type, in a fixed order (that of `qaxdbg types`).
std::span<const RecordDescriptor *const> record_types();

// The type of that name, compared without regard to case; null if none.
const RecordDescriptor *find_record_type(std::string_view name);

// Prints record as its type's printer does (nothing for a null stream or record).
void print_as(const RecordDescriptor &record_type, std::FILE *stream, const void *record);

// The TDR grid, to standard output; stream is only tested (nothing for a null
// stream or record).
void print_tdr(std::FILE *stream, const void *record);
// One line of the grid: four entries, each its number (from 1) and its value
// twice. Line l (from 0) shows entries l + 1, l + 17, l + 33 and l + 49.
#define QAX_TDR_LINE_FORMAT "%2d:0x%04X(%5u)  %2d:0x%04X(%5u)  %2d:0x%04X(%5u)  %2d:0x%04X(%5u)\n"
inline constexpr std::uint32_t kTdrLines = 16;
inline constexpr std::uint32_t kTdrColumns = 4;

} // namespace qax

#endif // QAXDBG_CATALOG_HPP
