/*
 * Builds the JSON for one record straight from its layout rows. record_json writes the outer keys,
 * while fields_json walks the rows and calls itself for nested records; record_json also uses it
 * for the record carried in a V_READ. Neither is given a length, so record must span everything
 * the layout describes.
 */
#include "record_json_reference.hpp"

#include "QaxDbg.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace qaxtest {
Json fields_json(const qax::RecordLayout &layout, const unsigned char *record)
{
    Json fields = Json::object();
    for (const qax::FieldRow &row : layout.rows) {
        Json &field = fields[row.name];
        switch (row.kind) {
        case qax::RowKind::value:
        case qax::RowKind::station:
            field = qax::member_value(row, record, 0);
            break;
        case qax::RowKind::array:
            field = Json::array();
            for (std::uint32_t i = 0; i < row.count; ++i) {
                field.push_back(qax::member_value(row, record, i));
            }
            break;
        case qax::RowKind::records:
            field = Json::array();
            for (std::uint32_t i = 0; i < row.count; ++i) {
                // Rows of the element layout count from the element's own start: offset 8, width
                // 12 and i 2 pass record + 32.
                const std::size_t at = row.offset + static_cast<std::size_t>(i) * row.width;
                field.push_back(fields_json(*row.element, record + at));
            }
            break;
        }
    }
    return fields;
}

Json record_json(const qax::RecordType &type, std::uint64_t index, std::uint64_t offset,
                 const unsigned char *record)
{
    Json line = Json::object();
    line["type"] = type.name;
    line["index"] = index;
    line["offset"] = offset;
    line["fields"] = fields_json(*type.layout, record);
    // Layouts are matched by address, so an equal copy of v_read_layout would get no caption or
    // record key.
    if (type.layout == &qax::v_read_layout) {
        std::int32_t data_type = 0;
        std::memcpy(&data_type, record + offsetof(V_READ, data_type), sizeof data_type);
        line["caption"] = std::string(qax::read_caption(data_type).utf8);
        const qax::RecordType *carried = qax::carried_type(data_type);
        if (carried == nullptr) {
            // A data_type without a carried type still yields the key, as null.
            line["record"] = nullptr;
        } else {
            const unsigned char *inner = record + offsetof(V_READ, read_data);
            line["record"] =
                Json{{"type", carried->name}, {"fields", fields_json(*carried->layout, inner)}};
        }
    }
    return line;
}

} // namespace qaxtest
