// The walk over a record's description: the one traversal of a record's
// layout that its printed lines (lines.hpp), the readers that read them back
// and the views of its fields (the tool's JSON, the fuzzers, the benchmarks)
// all take. It visits the parts of the layout in order, and within a rows
// part each row, an array's elements and a records row's elements (each its
// header, then its own parts); a carried part enters the record that its
// head selects. Two views of it differ only where a field is more than a
// line: the lines view gives an own part's lines and an array's elements
// one by one, the fields view the rows the own part's lines show, and an
// array, or a records row of flat records, as one step.
//
// It holds a fixed stack of kMaxDepth records (fields.hpp), which every
// descriptor's depth is checked against when it is built, allocates nothing,
// and reads the record only as it makes each step.
//
// walk_fields() gives the fields view to a visitor, whose members are called
// in this order for each row:
//   value(row, value, widened)              a value, station or named row
//   pointer(row, bits)                      a pointer or pointer_text row,
//   text(row, text)                           and a pointer_text row's text
//   array_begin(row)                        an array row: its elements,
//   element(row, index, value, widened)       one call each,
//   array_end(row)                            then its end
//   records_begin(row)                      a records row: for each element
//   record_begin(row, index)                  its start, the element's own
//   record_end(row, index)                    fields, its end,
//   records_end(row)                          then the end of the row
// and, for a part that carries a record (an envelope's):
//   carried_begin(carried)                  the carried record's type (null:
//                                             none), its fields, then
//   carried_end(carried)                      its end
// value is the member's own value in its declared type, widened the 32-bit
// argument the printed line's conversions get; bits a pointer's 64 bits;
// text the text a log showed after a pointer, null for a null pointer.
// FieldVisitor gives each member a body that does nothing.
#ifndef QAXDBG_WALK_HPP
#define QAXDBG_WALK_HPP

#include "fields.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qax {

enum class StepKind : std::uint8_t {
    // Rows of one value (single_value) from row on, up to end at the most:
    // the caller takes as many as it makes (at least one) and says how far
    // with taken_to() before it asks for the next step.
    values,
    row,           // element index of row: a records row's header (its element follows),
                   // an array's element (the lines view), a pointer row
    array,         // the fields view: an array row, all its elements
    flat_records,  // the fields view: a records row of flat records, all of them
    own,           // the lines view: line index of an own part
    record_end,    // element index of the records row row ended
    carried_begin, // a carried part: carried (its type null when nothing is carried)
    carried_end,
};

// A step, as next() sets it: its members but those its kind names are not
// set (a step is made for every line of a record, so nothing is set twice).
struct Step {
    StepKind kind;
    const FieldRow *row;
    const FieldRow *end; // values
    std::uint32_t index;
    const LayoutPart *part;      // own
    const unsigned char *record; // the record the row or part is of
    std::uint32_t base;          // its offset in the outermost record
    const Carried *carried;      // carried_begin, carried_end
};

enum class View : std::uint8_t { lines, fields };

class RecordWalk {
  public:
    RecordWalk(const RecordDescriptor &type, const void *record, View view) : view_(view), depth_(1)
    {
        enter(stack_[0], type, static_cast<const unsigned char *>(record), 0, Entry::root);
    }

    // The next step into step; false after the last.
    bool next(Step &step)
    {
        // Rows of one value, the most common step, the rows parts before
        // them and the end of the walk, here without a call.
        while (depth_ > 0) {
            Frame &frame = stack_[depth_ - 1];
            if (frame.row != frame.rows_end) {
                if (!single_value(*frame.row)) {
                    break;
                }
                step.kind = StepKind::values;
                step.row = frame.row;
                step.end = frame.rows_end;
                step.record = frame.record;
                step.base = frame.base;
                return true;
            }
            if (frame.own != nullptr || frame.carried_none) {
                break;
            }
            if (frame.part == frame.parts) {
                if (depth_ != 1) {
                    break;
                }
                depth_ = 0;
                return false;
            }
            const LayoutPart &part = frame.type->layout[frame.part];
            if (part.kind != PartKind::rows &&
                (part.kind != PartKind::own || view_ != View::fields)) {
                break;
            }
            ++frame.part;
            frame.row = frame.type->rows.data() + part.first;
            frame.rows_end = frame.type->rows.data() + part.last;
        }
        return next_step(step);
    }

    // After a values step: the rows taken end at row.
    void taken_to(const FieldRow *row)
    {
        stack_[depth_ - 1].row = row;
    }

  protected:
    // next() of any other step.
    bool next_step(Step &step);

    // How a record was entered, and so what its end is.
    enum class Entry : std::uint8_t { root, element, carried };

    struct Frame {
        const RecordDescriptor *type;
        const unsigned char *record;
        std::uint32_t base;  // offset of record in the outermost record
        std::uint32_t part;  // the next layout part to enter
        std::uint32_t parts; // its parts (a record without a layout: one, its rows)
        const FieldRow *row; // in a rows part: the row, and the part's end
        const FieldRow *rows_end;
        const LayoutPart *own; // in an own part (the lines view): the part
        std::uint32_t element; // the element of the row, or the own part's line
        Entry entry;
        bool carried_none; // a carried part that carries nothing: its end is next
        Carried carried;   // of a carried entry, or of carried_none
    };

    static void enter(Frame &frame, const RecordDescriptor &type, const unsigned char *record,
                      std::uint32_t base, Entry entry)
    {
        // Member by member: the carried record is set where it is carried.
        frame.type = &type;
        frame.record = record;
        frame.base = base;
        frame.own = nullptr;
        frame.element = 0;
        frame.entry = entry;
        frame.carried_none = false;
        if (type.layout.empty()) {
            // Its one part, all its rows, entered at once.
            frame.part = frame.parts = 1;
            frame.row = type.rows.data();
            frame.rows_end = type.rows.data() + type.rows.size();
        } else {
            frame.part = 0;
            frame.parts = static_cast<std::uint32_t>(type.layout.size());
            frame.row = frame.rows_end = nullptr;
        }
    }
    void push(const RecordDescriptor &type, const unsigned char *record, std::uint32_t base,
              Entry entry)
    {
        // Within kMaxDepth: every descriptor's depth is checked when it is built.
        enter(stack_[depth_++], type, record, base, entry);
    }

    View view_;
    std::size_t depth_;
    Frame stack_[kMaxDepth];
};

inline bool RecordWalk::next_step(Step &step)
{
    while (depth_ > 0) {
        Frame &frame = stack_[depth_ - 1];
        if (frame.row != frame.rows_end) {
            const FieldRow &row = *frame.row;
            step.row = &row;
            step.record = frame.record;
            step.base = frame.base;
            if (single_value(row)) {
                step.kind = StepKind::values;
                step.end = frame.rows_end;
                return true;
            }
            if (row.kind != RowKind::array && row.kind != RowKind::records) {
                ++frame.row;
                step.kind = StepKind::row;
                step.index = 0;
                return true;
            }
            if (view_ == View::fields && frame.element == 0 &&
                (row.kind == RowKind::array || row.element->flat)) {
                ++frame.row;
                step.kind = row.kind == RowKind::array ? StepKind::array : StepKind::flat_records;
                return true;
            }
            if (frame.element == row.count) {
                ++frame.row;
                frame.element = 0;
                continue;
            }
            const std::uint32_t index = frame.element++;
            step.kind = StepKind::row;
            step.index = index;
            if (row.kind == RowKind::records) {
                // Past the header, the element's own steps.
                const std::uint32_t at = row.offset + index * row.width;
                push(*row.element, frame.record + at, frame.base + at, Entry::element);
            }
            return true;
        }
        if (frame.own != nullptr) {
            const LayoutPart &part = *frame.own;
            if (frame.element != part.lines) {
                step.kind = StepKind::own;
                step.part = &part;
                step.index = frame.element++;
                step.record = frame.record;
                step.base = frame.base;
                return true;
            }
            frame.own = nullptr;
            frame.element = 0;
        }
        if (frame.carried_none) {
            frame.carried_none = false;
            step.kind = StepKind::carried_end;
            step.carried = &frame.carried;
            step.record = frame.record;
            step.base = frame.base;
            return true;
        }
        // The next part that has a step: rows and own parts with none are
        // passed at once.
        const RecordDescriptor &type = *frame.type;
        const FieldRow *rows = type.rows.data();
        bool entered = false;
        while (!entered && frame.part != frame.parts) {
            const LayoutPart &part = type.layout[frame.part++];
            switch (part.kind) {
            case PartKind::own:
                if (view_ == View::lines) {
                    entered = part.lines != 0;
                    frame.own = entered ? &part : nullptr;
                    break;
                }
                [[fallthrough]];
            case PartKind::rows:
                frame.row = rows + part.first;
                frame.rows_end = rows + part.last;
                entered = part.first != part.last;
                break;
            case PartKind::carried: {
                const Carried carried = part.carried(frame.record);
                step.kind = StepKind::carried_begin;
                step.record = frame.record;
                step.base = frame.base;
                if (carried.type == nullptr) {
                    frame.carried_none = true;
                    frame.carried = carried;
                    step.carried = &frame.carried;
                } else {
                    const unsigned char *record = frame.record;
                    const std::uint32_t base = frame.base;
                    push(*carried.type, record + carried.offset, base + carried.offset,
                         Entry::carried);
                    Frame &into = stack_[depth_ - 1];
                    into.carried = carried;
                    step.carried = &into.carried;
                }
                return true;
            }
            }
        }
        if (entered) {
            continue;
        }
        // The record's end: of an element or of a carried record, a step.
        const Entry entry = frame.entry;
        --depth_;
        if (entry == Entry::root) {
            continue;
        }
        const Frame &parent = stack_[depth_ - 1];
        step.record = parent.record;
        step.base = parent.base;
        if (entry == Entry::element) {
            step.kind = StepKind::record_end;
            step.row = parent.row;
            step.index = parent.element - 1;
        } else {
            step.kind = StepKind::carried_end;
            step.carried = &frame.carried; // the frame's slot stays until the next push
        }
        return true;
    }
    return false;
}

// The fields of a flat record (every row one value), given to visitor: its
// walk's one values step, taken at once.
template <typename Visitor>
void visit_flat(const RecordDescriptor &record_type, const unsigned char *record, Visitor &visitor)
{
    for (const FieldRow &row : record_type.rows) {
        const std::int64_t value = member_value(row, record);
        visitor.value(row, value, static_cast<std::uint32_t>(value));
    }
}

// The fields view of record (of record_type), given to visitor.
template <typename Visitor>
void walk_fields(const RecordDescriptor &record_type, const void *record, Visitor &visitor)
{
    if (record_type.flat) {
        visit_flat(record_type, static_cast<const unsigned char *>(record), visitor);
        return;
    }
    RecordWalk walk(record_type, record, View::fields);
    Step step;
    while (walk.next(step)) {
        switch (step.kind) {
        case StepKind::values: {
            // In locals: the visitor's writes may alias the step's members.
            const unsigned char *of = step.record;
            const FieldRow *end = step.end;
            const FieldRow *at = step.row;
            do {
                const std::int64_t value = member_value(*at, of);
                visitor.value(*at, value, static_cast<std::uint32_t>(value));
            } while (++at != end && single_value(*at));
            walk.taken_to(at);
            break;
        }
        case StepKind::row: {
            const FieldRow &row = *step.row;
            if (row.kind == RowKind::records) {
                if (step.index == 0) {
                    visitor.records_begin(row);
                }
                visitor.record_begin(row, step.index);
            } else {
                const std::uint64_t bits = pointer_bits(row, step.record);
                visitor.pointer(row, bits);
                if (row.kind == RowKind::pointer_text) {
                    const std::string_view text = pointer_text(row, step.record);
                    visitor.text(row, bits != 0 ? &text : nullptr);
                }
            }
            break;
        }
        case StepKind::array: {
            const FieldRow &row = *step.row;
            const unsigned char *of = step.record;
            visitor.array_begin(row);
            for (std::uint32_t i = 0; i < row.count; ++i) {
                const std::int64_t value = member_value(row, of, i);
                visitor.element(row, i, value, static_cast<std::uint32_t>(value));
            }
            visitor.array_end(row);
            break;
        }
        case StepKind::flat_records: {
            const FieldRow &row = *step.row;
            const unsigned char *of = step.record;
            visitor.records_begin(row);
            for (std::uint32_t i = 0; i < row.count; ++i) {
                const unsigned char *element =
                    static_cast<const unsigned char *>(element_at(row, of, i));
                visitor.record_begin(row, i);
                visit_flat(*row.element, element, visitor);
                visitor.record_end(row, i);
            }
            visitor.records_end(row);
            break;
        }
        case StepKind::record_end:
            visitor.record_end(*step.row, step.index);
            if (step.index + 1 == step.row->count) {
                visitor.records_end(*step.row);
            }
            break;
        case StepKind::carried_begin:
            visitor.carried_begin(*step.carried);
            break;
        case StepKind::carried_end:
            visitor.carried_end(*step.carried);
            break;
        case StepKind::own:
            break;
        }
    }
}

// A visitor that does nothing: derive from it and hide what you need.
struct FieldVisitor {
    void value(const FieldRow & /*row*/, std::int64_t /*value*/, std::uint32_t /*widened*/)
    {
    }
    void pointer(const FieldRow & /*row*/, std::uint64_t /*bits*/)
    {
    }
    void text(const FieldRow & /*row*/, const std::string_view * /*text*/)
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
