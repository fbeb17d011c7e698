// The walk over a record's fields: one function that visits every field of a
// record in the order of its rows, and so in the order of the printed lines.
// The printer, the tool's JSON, the fuzzers and the benchmarks all read
// records through it.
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
// value is the member's own value in its declared type, widened the 32-bit
// argument the printed line's conversions get. FieldVisitor gives each member
// a body that does nothing.
#ifndef QAXDBG_WALK_HPP
#define QAXDBG_WALK_HPP

#include "fields.hpp"

#include <cstdint>
#include <cstdio>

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
};

// The visitor that writes a record's field lines: the one place where a
// row's format meets the stream.
class LineWriter : public FieldVisitor {
  public:
    explicit LineWriter(std::FILE *stream) : stream_(stream)
    {
    }
    void value(const FieldRow &row, std::int64_t value, std::uint32_t widened);
    void element(const FieldRow &row, std::uint32_t index, std::int64_t value,
                 std::uint32_t widened);
    void record_begin(const FieldRow &row, std::uint32_t index);

  protected:
    std::FILE *stream() const
    {
        return stream_;
    }

  private:
    std::FILE *stream_;
};

} // namespace qax

#endif // QAXDBG_WALK_HPP
