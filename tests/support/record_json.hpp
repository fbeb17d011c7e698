// Records as nlohmann-json documents, derived from the same field tables as
// the text printers: the reference that the tool's direct JSON writer is
// compared with.
#ifndef QAXDBG_TESTS_SUPPORT_RECORD_JSON_HPP
#define QAXDBG_TESTS_SUPPORT_RECORD_JSON_HPP

#include "records/catalog.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace qaxdbg {

using Json = nlohmann::ordered_json;

// {"member": value, ...} in the order of the record: each member's own value
// in its declared type, arrays as arrays, embedded records as objects (of a
// carrier, its own members only).
Json fields_json(const qax::RecordDescriptor &record_type, const void *record);

// One line of `print --format json`:
// {"type":"V_FRAME","index":0,"offset":0,"fields":{...}}; a record that
// carries another adds "caption" (its text in UTF-8) and "record"
// ({"type":...,"fields":...} of the record it carries, or null).
Json record_json(const qax::RecordDescriptor &record_type, std::uint64_t index,
                 std::uint64_t offset, const void *record);

} // namespace qaxdbg

#endif // QAXDBG_TESTS_SUPPORT_RECORD_JSON_HPP
