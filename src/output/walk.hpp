// The walk over a record's fields: one function that visits every field of a
// record in the order of its rows, and so in the order of the printed lines.
// The tool's JSON, the fuzzers and the benchmarks read records' values
// through it; the printed lines are the line model's (lines.hpp).
//
// A visitor has these members, called in this order for each row:
//   value(row, value, widened)              a value or station row
//   array_begin(row)                        an array row: its elements,
//   element(row, index, value, widened)       one call each,
//   array_end(row)                            then its end
//   records_begin(row)                      a records row: for each element
//   record_begin(row, index)                  its start, the element's own
//   record_end(row, index)                    fields, its end,
//   records_end(row)                          then the end of the row
// and after the rows, for a record that carries another (an envelope):
//   carried_begin(carried)                  the carried record's type (null:
//                                             none), its fields, then
//   carried_end(carried)                      its end
// value is the member's own value in its declared type, widened the 32-bit
// argument the printed line's conversions get. FieldVisitor gives each member
// a body that does nothing.
#ifndef QAXDBG_WALK_HPP
#define QAXDBG_WALK_HPP

#include "fields.hpp"

#include <cstdint>

namespace qax {

template <typename Visitor>
void walk_fields(const RecordDescriptor &record_type, const void *record, Visitor &visitor)
{
    for (const FieldRow &row : record_type.rows) {
        switch (row.kind) {
        case RowKind::value:
        case RowKind::station: {
            const std::int64_t value = member_value(row, record);
            visitor.value(row, value, static_cast<std::uint32_t>(value));
            break;
        }
        case RowKind::array:
            visitor.array_begin(row);
            for (std::uint32_t i = 0; i < row.count; ++i) {
                const std::int64_t value = member_value(row, record, i);
                visitor.element(row, i, value, static_cast<std::uint32_t>(value));
            }
            visitor.array_end(row);
            break;
        case RowKind::records:
            visitor.records_begin(row);
            for (std::uint32_t i = 0; i < row.count; ++i) {
                visitor.record_begin(row, i);
                walk_fields(*row.element, element_at(row, record, i), visitor);
                visitor.record_end(row, i);
            }
            visitor.records_end(row);
            break;
        }
    }
    for (const LayoutPart &part : record_type.layout) {
        if (part.kind == PartKind::carried) {
            const Carried carried = part.carried(record);
            visitor.carried_begin(carried);
            if (carried.type != nullptr) {
                walk_fields(*carried.type,
                            static_cast<const unsigned char *>(record) + carried.offset, visitor);
            }
            visitor.carried_end(carried);
        }
    }
}

// A visitor that does nothing: derive from it and hide what you need.
struct FieldVisitor {
    void value(const FieldRow & /*row*/, std::int64_t /*value*/, std::uint32_t /*widened*/)
    {
    }
    void array_begin(const FieldRow & /*row*/)
    {
    }
    void element(const FieldRow & /*row*/, std::uint32_t /*index*/, std::int64_t /*value*/,
                 std::uint32_t /*widened*/)
    {
    }
    void array_end(const FieldRow & /*row*/)
    {
    }
    void records_begin(const FieldRow & /*row*/)
    {
    }
    void record_begin(const FieldRow & /*row*/, std::uint32_t /*index*/)
    {
    }
    void record_end(const FieldRow & /*row*/, std::uint32_t /*index*/)
    {
    }
    void records_end(const FieldRow & /*row*/)
    {
    }
    void carried_begin(const Carried & /*carried*/)
    {
    }
    void carried_end(const Carried & /*carried*/)
    {
    }
};

} // namespace qax

#endif // QAXDBG_WALK_HPP
