// --fields KEY,...: which of a record type's fields print writes, in which
// order, named by their JSON keys. A carrier's caption and carried record
// always follow its own fields.
#ifndef QAXDBG_TOOL_FIELD_SELECTION_HPP
#define QAXDBG_TOOL_FIELD_SELECTION_HPP

#include "records/catalog.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qaxdbg {

// The fields of list ("src_stn,dest_stn"), in its order, each once; empty
// for an empty list (every field). Nothing, with a message naming the
// type's keys, where a key is none of the type's or is given twice.
std::optional<std::vector<const qax::FieldRow *>> select_fields(const qax::RecordDescriptor &type,
                                                                std::string_view list);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_FIELD_SELECTION_HPP
