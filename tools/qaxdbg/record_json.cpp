#include "record_json.hpp"

#include "output/walk.hpp"
#include "pointer_hex.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qaxdbg {
namespace {

constexpr JsonKey kTypeKey("type");
constexpr JsonKey kIndexKey("index");
constexpr JsonKey kOffsetKey("offset");
constexpr JsonKey kFieldsKey("fields");
constexpr JsonKey kCaptionKey("caption");
constexpr JsonKey kRecordKey("record");

// Passes on to Inner what the walk gives of one of the record's own fields
// (row), and with carried, what it gives of the record carried: so that the
// fields come in the order asked for, one walk each.
template <typename Inner> class OneField : public qax::FieldVisitor {
  public:
    OneField(Inner &inner, const qax::FieldRow *row, bool carried)
        : inner_(inner), row_(row), carried_(carried)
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
            inside_ = inside_ || depth_ == 0;
            inner_.records_begin(row);
        }
    }
    void record_begin(const qax::FieldRow &row, std::uint32_t index)
    {
        if (passes(row)) {
            inner_.record_begin(row, index);
        }
        ++depth_;
    }
    void record_end(const qax::FieldRow &row, std::uint32_t index)
    {
        --depth_;
        if (passes(row)) {
            inner_.record_end(row, index);
        }
    }
    void records_end(const qax::FieldRow &row)
    {
        if (passes(row)) {
            inner_.records_end(row);
            inside_ = inside_ && depth_ != 0;
        }
    }
    void carried_begin(const qax::Carried &carried)
    {
        in_carried_ = carried_;
        if (carried_) {
            inner_.carried_begin(carried);
        }
    }
    void carried_end(const qax::Carried &carried)
    {
        if (carried_) {
            inner_.carried_end(carried);
        }
        in_carried_ = false;
    }

  private:
    bool passes(const qax::FieldRow &row) const
    {
        return in_carried_ || (depth_ == 0 ? &row == row_ : inside_);
    }

    Inner &inner_;
    const qax::FieldRow *row_;
    bool carried_;
    std::uint32_t depth_ = 0;
    bool inside_ = false;     // within row_'s records
    bool in_carried_ = false; // within the carried record, passed on
};

} // namespace

// Row i of the record type has key_[i], "name": as written; a records row
// has its element's keys in nested_[i]; a record that carries another has
// the keys of every type it may carry; a pointer's text has its key.
struct RecordJson::Keys {
    Keys(const qax::RecordDescriptor &record_type, bool with_carried)
        : rows_(record_type.rows), name_(record_type.name)
    {
        for (const qax::FieldRow &row : rows_) {
            key_.emplace_back(row.name);
            nested_.push_back(row.kind == qax::RowKind::records
                                  ? std::make_unique<Keys>(*row.element, false)
                                  : nullptr);
            text_key_.push_back(row.kind == qax::RowKind::pointer_text
                                    ? std::make_unique<EscapedKey>(row.forms->text_name)
                                    : nullptr);
        }
        for (const qax::LayoutPart &part :
             with_carried ? record_type.layout : std::span<const qax::LayoutPart>()) {
            for (const qax::RecordDescriptor *other : part.carries) {
                carried_.emplace_back(other, std::make_unique<Keys>(*other, false));
            }
        }
    }

    // The type's name as a string.
    const EscapedString &name() const
    {
        return name_;
    }

    // Writes the fields object of record as json's next value, and for a
    // record that carries another, its "caption" and "record" members after
    // it.
    void write(JsonWriter &json, const qax::RecordDescriptor &record_type,
               const unsigned char *record, std::span<const qax::FieldRow *const> selected,
               const ElementCut &cut = {}) const
    {
        Writer writer(this, json);
        if (selected.empty()) {
            walk_fields_cut(record_type, record, writer, cut);
        }
        for (std::size_t i = 0; i < selected.size(); ++i) {
            OneField<Writer> one(writer, selected[i], i + 1 == selected.size());
            qax::walk_fields(record_type, record, one);
        }
        writer.finish();
    }

  private:
    // Tells json what comes as the walk visits the fields; the keys of the
    // record being written are the top of a stack, one level per embedded
    // record.
    class Writer : public qax::FieldVisitor {
      public:
        Writer(const Keys *keys, JsonWriter &json) : json_(json)
        {
            stack_[0] = keys;
            json_.begin_object();
        }
        void finish()
        {
            if (!closed_) {
                json_.end_object();
            }
            // A pointer's text, after the fields: the text as the log showed
            // it (bytes that are not UTF-8 become U+FFFD), or null.
            if (text_row_ != nullptr) {
                const Keys *top = stack_[0];
                json_.key(*top->text_key_[top->row_number(*text_row_)]);
                if (has_text_) {
                    json_.string_replacing(text_);
                } else {
                    json_.null();
                }
            }
        }
        void value(const qax::FieldRow &row, std::int64_t value, std::uint32_t /*widened*/)
        {
            json_.member(key(row), value);
        }
        void pointer(const qax::FieldRow &row, std::uint64_t bits)
        {
            json_.key(key(row)).string(pointer_hex(bits));
        }
        void text(const qax::FieldRow &row, const std::string_view *text)
        {
            text_row_ = &row;
            has_text_ = text != nullptr;
            text_ = has_text_ ? *text : std::string_view();
        }
        void array_begin(const qax::FieldRow &row)
        {
            json_.key(key(row)).begin_array();
        }
        void element(const qax::FieldRow & /*row*/, std::uint32_t /*index*/, std::int64_t value,
                     std::uint32_t /*widened*/)
        {
            json_.number(value);
        }
        void array_end(const qax::FieldRow & /*row*/)
        {
            json_.end_array();
        }
        void records_begin(const qax::FieldRow &row)
        {
            json_.key(key(row)).begin_array();
        }
        void record_begin(const qax::FieldRow &row, std::uint32_t /*index*/)
        {
            json_.begin_object();
            const Keys *top = stack_[depth_];
            stack_[++depth_] = top->nested_[top->row_number(row)].get();
        }
        void record_end(const qax::FieldRow & /*row*/, std::uint32_t /*index*/)
        {
            --depth_;
            json_.end_object();
        }
        void records_end(const qax::FieldRow & /*row*/)
        {
            json_.end_array();
        }
        // The carrier's fields end here; "caption", then "record": the
        // carried record as {"type":...,"fields":{...}}, or null.
        void carried_begin(const qax::Carried &carried)
        {
            json_.end_object();
            closed_ = true;
            stack_[depth_]->write_caption(json_.key(kCaptionKey), carried.caption);
            json_.key(kRecordKey);
            const Keys *keys = stack_[depth_]->carried_keys(carried.type);
            carried_open_ = keys != nullptr;
            if (keys == nullptr) {
                json_.null();
                return;
            }
            json_.begin_object().key(kTypeKey).string(keys->name_);
            json_.key(kFieldsKey).begin_object();
            stack_[++depth_] = keys;
        }
        void carried_end(const qax::Carried & /*carried*/)
        {
            if (carried_open_) {
                --depth_;
                json_.end_object().end_object();
            }
        }

      private:
        const EscapedKey &key(const qax::FieldRow &row) const
        {
            const Keys *top = stack_[depth_];
            return top->key_[top->row_number(row)];
        }

        std::array<const Keys *, qax::kMaxDepth> stack_{};
        std::size_t depth_ = 0;
        JsonWriter &json_;
        bool closed_ = false;       // the outermost fields object already ended (a carrier's)
        bool carried_open_ = false; // a carried record's object is being written
        const qax::FieldRow *text_row_ = nullptr; // a pointer_text row's, for after the fields
        bool has_text_ = false;
        std::string_view text_;
    };

    std::size_t row_number(const qax::FieldRow &row) const
    {
        return static_cast<std::size_t>(&row - rows_.data());
    }

    // caption as a string. A carrier has a few captions, one a line: each
    // is escaped when first seen and kept, up to kCaptionsKept of them.
    void write_caption(JsonWriter &json, std::string_view caption) const
    {
        for (const auto &[text, escaped] : captions_) {
            if (text == caption) {
                json.string(escaped);
                return;
            }
        }
        if (captions_.size() == kCaptionsKept) {
            json.string(caption);
            return;
        }
        const auto &kept = captions_.emplace_back(std::string(caption), EscapedString(caption));
        json.string(kept.second);
    }

    // The keys of a carried record of type; null for none.
    const Keys *carried_keys(const qax::RecordDescriptor *type) const
    {
        for (const auto &entry : carried_) {
            if (entry.first == type) {
                return entry.second.get();
            }
        }
        return nullptr;
    }

    std::span<const qax::FieldRow> rows_;
    EscapedString name_; // the type's name
    std::vector<EscapedKey> key_;
    std::vector<std::unique_ptr<EscapedKey>> text_key_; // of pointer_text rows
    std::vector<std::unique_ptr<Keys>> nested_;
    std::vector<std::pair<const qax::RecordDescriptor *, std::unique_ptr<Keys>>> carried_;
    static constexpr std::size_t kCaptionsKept = 16;
    // The captions written, each with its string; the one copy per thread
    // (RecordJson's) is the only writer.
    mutable std::vector<std::pair<std::string, EscapedString>> captions_;
};

RecordJson::RecordJson(const qax::RecordDescriptor &record_type,
                       std::span<const qax::FieldRow *const> selected)
    : type_(record_type), selected_(selected.begin(), selected.end()),
      keys_(std::make_unique<Keys>(record_type, true))
{
}

RecordJson::~RecordJson() = default;

RecordJson::RecordJson(const RecordJson &other) : RecordJson(other.type_, other.selected_)
{
}

void RecordJson::write_fields(JsonWriter &json, const unsigned char *record) const
{
    json.key(kFieldsKey);
    keys_->write(json, type_, record, selected_);
}

void RecordJson::write_fields(JsonWriter &json, const unsigned char *record,
                              const ElementCut &cut) const
{
    json.key(kFieldsKey);
    keys_->write(json, type_, record, selected_, cut);
}

void RecordJson::write_type(JsonWriter &json) const
{
    json.key(kTypeKey).string(keys_->name());
}

void RecordJson::append(std::string &out, std::uint64_t index, std::uint64_t offset,
                        const unsigned char *record) const
{
    JsonWriter json(out);
    json.begin_object();
    write_type(json);
    json.key(kIndexKey).number(index).key(kOffsetKey).number(offset);
    write_fields(json, record);
    json.end_object();
}

} // namespace qaxdbg
