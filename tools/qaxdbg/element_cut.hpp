// A records row's element read in part: what a partial block read of the
// last element it began. The JSON and CSV views pass the walk over a record
// (output/walk.hpp) through CutElement, which leaves out that element's
// rows past those read.
#ifndef QAXDBG_TOOL_ELEMENT_CUT_HPP
#define QAXDBG_TOOL_ELEMENT_CUT_HPP

#include "output/walk.hpp"

#include <cstdint>
#include <string_view>

namespace qaxdbg {

// Element element of records row row holds its first rows rows only; no
// row: no element is cut.
struct ElementCut {
    const qax::FieldRow *row = nullptr;
    std::uint32_t element = 0;
    std::uint32_t rows = 0;
};

// Passes on to Inner what the walk gives, but of the cut element the rows
// from cut.rows on (and all within them).
template <typename Inner> class CutElement : public qax::FieldVisitor {
  public:
    CutElement(Inner &inner, const ElementCut &cut) : inner_(inner), cut_(cut)
    {
    }
    void value(const qax::FieldRow &row, std::int64_t value, std::uint32_t widened)
    {
        if (passes(row)) {
            inner_.value(row, value, widened);
        }
    }
    void pointer(const qax::FieldRow &row, std::uint64_t bits)
    {
        if (passes(row)) {
            inner_.pointer(row, bits);
        }
    }
    void text(const qax::FieldRow &row, const std::string_view *text)
    {
        if (passes(row)) {
            inner_.text(row, text);
        }
    }
    void array_begin(const qax::FieldRow &row)
    {
        if (passes(row)) {
            inner_.array_begin(row);
        }
    }
    void element(const qax::FieldRow &row, std::uint32_t index, std::int64_t value,
                 std::uint32_t widened)
    {
        if (passes(row)) {
            inner_.element(row, index, value, widened);
        }
    }
    void array_end(const qax::FieldRow &row)
    {
        if (passes(row)) {
            inner_.array_end(row);
        }
    }
    void records_begin(const qax::FieldRow &row)
    {
        if (passes(row)) {
            inner_.records_begin(row);
        }
    }
    void record_begin(const qax::FieldRow &row, std::uint32_t index)
    {
        if (passes(row)) {
            inner_.record_begin(row, index);
        }
        if (&row == cut_.row && index == cut_.element) {
            in_cut_ = true;
            skip_ = false;
        }
    }
    void record_end(const qax::FieldRow &row, std::uint32_t index)
    {
        if (&row == cut_.row && index == cut_.element) {
            in_cut_ = false;
            skip_ = false;
        }
        if (passes(row)) {
            inner_.record_end(row, index);
        }
    }
    void records_end(const qax::FieldRow &row)
    {
        if (passes(row)) {
            inner_.records_end(row);
        }
    }
    void carried_begin(const qax::Carried &carried)
    {
        inner_.carried_begin(carried);
    }
    void carried_end(const qax::Carried &carried)
    {
        inner_.carried_end(carried);
    }

  private:
    // Within the cut element, a row of its own decides for itself and for
    // what lies within it.
    bool passes(const qax::FieldRow &row)
    {
        if (!in_cut_) {
            return true;
        }
        const qax::FieldRow *first = cut_.row->element->rows.data();
        const std::size_t count = cut_.row->element->rows.size();
        for (std::size_t r = 0; r < count; ++r) {
            if (&row == first + r) {
                skip_ = r >= cut_.rows;
            }
        }
        return !skip_;
    }

    Inner &inner_;
    const ElementCut &cut_;
    bool in_cut_ = false;
    bool skip_ = false;
};

// Walks record as walk_fields does, through a CutElement when cut names a row.
template <typename Visitor>
void walk_fields_cut(const qax::RecordDescriptor &type, const void *record, Visitor &visitor,
                     const ElementCut &cut)
{
    if (cut.row == nullptr) {
        qax::walk_fields(type, record, visitor);
        return;
    }
    CutElement<Visitor> cutting(visitor, cut);
    qax::walk_fields(type, record, cutting);
}

} // namespace qaxdbg

#endif // QAXDBG_TOOL_ELEMENT_CUT_HPP
