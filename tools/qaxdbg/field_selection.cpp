/*
 * Looks up each comma-separated key in turn among the descriptor's rows and returns pointers into
 * type.rows, which stay usable only as long as those rows do.
 */
#include "field_selection.hpp"

#include "exit_status.hpp"

#include <algorithm>

namespace qaxdbg {

std::optional<std::vector<const qax::FieldRow *>> select_fields(const qax::RecordDescriptor &type,
                                                                std::string_view list)
{
    std::vector<const qax::FieldRow *> selected;
    if (list.empty()) {
        return selected;
    }
    // The key with no comma after it ends the loop, so "a," still looks up an empty key after "a".
    for (std::string_view rest = list;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view key = rest.substr(0, comma);
        const auto row = std::find_if(type.rows.begin(), type.rows.end(),
                                      [key](const qax::FieldRow &r) { return key == r.name; });
        const bool known = row != type.rows.end();
        // known goes first because end() must not be dereferenced; a repeat shows as the same row
        // address.
        if (!known || std::find(selected.begin(), selected.end(), &*row) != selected.end()) {
            std::string keys;
            for (const qax::FieldRow &r : type.rows) {
                keys += keys.empty() ? "" : ",";
                keys += r.name;
            }
            // The precision bounds the key, a view into list with no NUL of its own.
            message(known ? "--fields: '%.*s' is given twice; the fields of %s: %s"
                          : "--fields: no field '%.*s'; the fields of %s: %s",
                    static_cast<int>(key.size()), key.data(), type.name, keys.c_str());
            return std::nullopt;
        }
        selected.push_back(&*row);
        if (comma == std::string_view::npos) {
            return selected;
        }
        rest.remove_prefix(comma + 1);
    }
}

} // namespace qaxdbg
