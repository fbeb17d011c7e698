#include "json_writer.hpp"

#include "common/hex_digits.hpp"
#include "output/walk.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace qaxdbg {

void append_json_string(std::string &out, std::string_view text)
{
    out += '"';
    std::size_t plain = 0; // characters not yet appended that need no escape
    const auto flush = [&](std::size_t at) {
        out.append(text.data() + plain, at - plain);
        plain = at + 1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char *escape = nullptr;
        switch (c) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            if (c >= 0x20) {
                continue;
            }
            flush(i);
            out += "\\u00";
            out += qax::hex::kLowerDigits[c >> 4];
            out += qax::hex::kLowerDigits[c & 0x0F];
            continue;
        }
        flush(i);
        out += escape;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

namespace {

// The UTF-8 sequence at the start of text (not empty): its size if good;
// else the size of its ill-formed part, the longest that begins a
// well-formed sequence, or one byte.
struct Utf8Sequence {
    std::size_t size;
    bool good;
};

Utf8Sequence utf8_sequence(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return {1, true};
    }
    // The continuation bytes, the first of them within [low, high].
    std::size_t follow = 3;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        low = lead == 0xE0 ? 0xA0 : low;   // no overlong forms
        high = lead == 0xED ? 0x9F : high; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high; // nothing past U+10FFFF
    } else {
        return {1, false};
    }
    for (std::size_t k = 1; k <= follow; ++k) {
        if (k == text.size()) {
            return {k, false};
        }
        const auto next = static_cast<unsigned char>(text[k]);
        if (next < low || next > high) {
            return {k, false};
        }
        low = 0x80;
        high = 0xBF;
    }
    return {follow + 1, true};
}

// The longest decimal of a 64-bit integer: "-9223372036854775808".
constexpr std::size_t kMaxDigits = 20;

template <typename T> char *write_decimal(char *at, T value)
{
    return std::to_chars(at, at + kMaxDigits, value).ptr;
}

char *write_text(char *at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

template <typename T> void append_decimal(std::string &out, T value)
{
    char digits[kMaxDigits];
    out.append(digits, write_decimal(digits, value));
}

} // namespace

JsonWriter &JsonWriter::hex(std::span<const unsigned char> bytes)
{
    separate();
    char *at = room(2 * bytes.size() + 2);
    *at++ = '"';
    for (const unsigned char b : bytes) {
        *at++ = qax::hex::kLowerDigits[b >> 4];
        *at++ = qax::hex::kLowerDigits[b & 0x0F];
    }
    *at++ = '"';
    at_ += 2 * bytes.size() + 2;
    return done();
}

void JsonWriter::string_text(std::string_view text)
{
    // Text that needs no escape goes in one piece; else through
    // append_json_string, at the string's end.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\';
    });
    if (plain) {
        char *at = room(text.size() + 2);
        *at++ = '"';
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = '"';
        at_ += text.size() + 2;
        return;
    }
    out_.resize(at_);
    append_json_string(out_, text);
    at_ = end_ = out_.size();
}

JsonWriter &JsonWriter::string_replacing(std::string_view text)
{
    separate();
    out_.resize(at_);
    append_json_string_replacing(out_, text);
    at_ = end_ = out_.size();
    return done();
}

bool is_utf8(std::string_view text)
{
    while (!text.empty()) {
        const Utf8Sequence sequence = utf8_sequence(text);
        if (!sequence.good) {
            return false;
        }
        text.remove_prefix(sequence.size);
    }
    return true;
}

void append_json_string_replacing(std::string &out, std::string_view text)
{
    if (is_utf8(text)) {
        append_json_string(out, text);
        return;
    }
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string good;
    while (!text.empty()) {
        const Utf8Sequence sequence = utf8_sequence(text);
        if (sequence.good) {
            good.append(text.substr(0, sequence.size));
        } else {
            good.append(kReplacement);
        }
        text.remove_prefix(sequence.size);
    }
    append_json_string(out, good);
}

void append_json_number(std::string &out, std::int64_t value)
{
    append_decimal(out, value);
}

void append_json_number(std::string &out, std::uint64_t value)
{
    append_decimal(out, value);
}

// Row i of the record type has key_[i], "\"name\":" (with the comma before
// it for every row but the first, as the writer of these members places
// them); a records row has its element's keys in
// nested_[i]; a record that carries another has the keys of every type it
// may carry. The fields are written straight into room made for the
// longest text they can take.
struct RecordJson::Keys {
    Keys(const qax::RecordDescriptor &record_type, bool with_carried) : rows_(record_type.rows)
    {
        append_json_string(name_, record_type.name);
        // The braces, and the room a key's whole slot takes when copied at
        // the end.
        max_size_ = 2 + kKeyRoom;
        for (const qax::FieldRow &row : rows_) {
            std::string key = key_.empty() ? "" : ",";
            append_json_string(key, row.name);
            key += ':';
            max_size_ += key.size();
            Key padded{};
            padded.size = static_cast<std::uint32_t>(key.size());
            if (key.size() <= kKeyRoom) {
                std::memcpy(padded.text.data(), key.data(), key.size());
            } else {
                padded.long_text = std::move(key);
            }
            key_.push_back(std::move(padded));
            nested_.push_back(row.kind == qax::RowKind::records
                                  ? std::make_unique<Keys>(*row.element, false)
                                  : nullptr);
            switch (row.kind) {
            case qax::RowKind::value:
            case qax::RowKind::station:
            case qax::RowKind::named:
            case qax::RowKind::pointer:
            case qax::RowKind::pointer_text:
                max_size_ += kMaxDigits;
                break;
            case qax::RowKind::array:
                max_size_ += 2 + std::size_t{row.count} * (kMaxDigits + 1);
                break;
            case qax::RowKind::records:
                max_size_ += 2 + std::size_t{row.count} * (nested_.back()->max_size_ + 1);
                break;
            }
        }
        for (const qax::LayoutPart &part :
             with_carried ? record_type.layout : std::span<const qax::LayoutPart>()) {
            for (const qax::RecordDescriptor *other : part.carries) {
                carried_.emplace_back(other, std::make_unique<Keys>(*other, false));
            }
        }
    }

    // The longest text of write() but for what a carried record adds.
    std::size_t max_size() const
    {
        return max_size_;
    }

    // Writes the fields object of record as json's next value, and for a
    // record that carries another, its "caption" and "record" members after
    // it.
    void write(JsonWriter &json, const qax::RecordDescriptor &record_type,
               const unsigned char *record) const
    {
        Writer writer(this, json);
        qax::walk_fields(record_type, record, writer);
        writer.finish();
    }

  private:
    // Writes the text as the walk visits the fields, straight into room made
    // ahead; the keys of the record being written are the top of a stack,
    // one level per embedded record. What follows a carrier's fields goes
    // through json.
    class Writer : public qax::FieldVisitor {
      public:
        Writer(const Keys *keys, JsonWriter &json) : json_(json)
        {
            stack_[0] = keys;
            at_ = json_.raw_begin(keys->max_size());
            *at_++ = '{';
        }
        void finish()
        {
            if (!closed_) {
                *at_++ = '}';
            }
            json_.raw_end(at_);
            // A pointer's text, after the fields: the text as the log showed
            // it (bytes that are not UTF-8 become U+FFFD), or null.
            if (text_row_ != nullptr) {
                json_.key(text_row_->forms->text_name);
                if (has_text_) {
                    json_.string_replacing(text_);
                } else {
                    json_.null();
                }
            }
        }
        void value(const qax::FieldRow &row, std::int64_t value, std::uint32_t /*widened*/)
        {
            key(row);
            at_ = write_decimal(at_, value);
        }
        void pointer(const qax::FieldRow &row, std::uint64_t bits)
        {
            key(row);
            at_ = write_decimal(at_, bits);
        }
        void text(const qax::FieldRow &row, const std::string_view *text)
        {
            text_row_ = &row;
            has_text_ = text != nullptr;
            text_ = has_text_ ? *text : std::string_view();
        }
        void array_begin(const qax::FieldRow &row)
        {
            key(row);
            *at_++ = '[';
        }
        void element(const qax::FieldRow & /*row*/, std::uint32_t index, std::int64_t value,
                     std::uint32_t /*widened*/)
        {
            if (index != 0) {
                *at_++ = ',';
            }
            at_ = write_decimal(at_, value);
        }
        void array_end(const qax::FieldRow & /*row*/)
        {
            *at_++ = ']';
        }
        void records_begin(const qax::FieldRow &row)
        {
            key(row);
            *at_++ = '[';
        }
        void record_begin(const qax::FieldRow &row, std::uint32_t index)
        {
            if (index != 0) {
                *at_++ = ',';
            }
            *at_++ = '{';
            const Keys *top = stack_[depth_];
            stack_[++depth_] = top->nested_[top->row_number(row)].get();
        }
        void record_end(const qax::FieldRow & /*row*/, std::uint32_t /*index*/)
        {
            --depth_;
            *at_++ = '}';
        }
        void records_end(const qax::FieldRow & /*row*/)
        {
            *at_++ = ']';
        }
        // The carrier's fields end here; "caption", then "record": the
        // carried record as {"type":...,"fields":{...}}, or null.
        void carried_begin(const qax::Carried &carried)
        {
            *at_++ = '}';
            closed_ = true;
            json_.raw_end(at_);
            static constexpr JsonKey kCaption("caption");
            static constexpr JsonKey kRecord("record");
            static constexpr JsonKey kType("type");
            static constexpr JsonKey kFields("fields");
            json_.key(kCaption).string(carried.caption).key(kRecord);
            const Keys *keys = stack_[depth_]->carried_keys(carried.type);
            carried_open_ = keys != nullptr;
            if (keys == nullptr) {
                json_.null();
                at_ = json_.raw_at();
                return;
            }
            json_.begin_object().key(kType).raw(keys->name_).key(kFields);
            at_ = json_.raw_begin(keys->max_size());
            *at_++ = '{';
            stack_[++depth_] = keys;
        }
        void carried_end(const qax::Carried & /*carried*/)
        {
            if (carried_open_) {
                --depth_;
                *at_++ = '}';
                json_.raw_end(at_);
                json_.end_object();
                at_ = json_.raw_at();
            }
        }

      private:
        void key(const qax::FieldRow &row)
        {
            const Keys *top = stack_[depth_];
            const Key &k = top->key_[top->row_number(row)];
            if (k.size <= kKeyRoom) {
                // The whole slot: a copy of known size (the room allows it).
                std::memcpy(at_, k.text.data(), kKeyRoom);
                at_ += k.size;
            } else {
                at_ = write_text(at_, k.long_text);
            }
        }

        std::array<const Keys *, qax::kMaxDepth> stack_{};
        std::size_t depth_ = 0;
        JsonWriter &json_;
        char *at_ = nullptr;
        bool closed_ = false;       // the outermost fields object already ended (a carrier's)
        bool carried_open_ = false; // a carried record's object is being written
        const qax::FieldRow *text_row_ = nullptr; // a pointer_text row's text, for after the fields
        bool has_text_ = false;
        std::string_view text_;
    };

    std::size_t row_number(const qax::FieldRow &row) const
    {
        return static_cast<std::size_t>(&row - rows_.data());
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
    std::string name_; // the type's name as a JSON string
    // A key as written, in a slot of fixed size when it fits.
    static constexpr std::size_t kKeyRoom = 32;
    struct Key {
        std::array<char, kKeyRoom> text;
        std::uint32_t size;
        std::string long_text; // a key longer than the slot
    };
    std::vector<Key> key_;
    std::vector<std::unique_ptr<Keys>> nested_;
    std::vector<std::pair<const qax::RecordDescriptor *, std::unique_ptr<Keys>>> carried_;
    std::size_t max_size_ = 0;
};

RecordJson::RecordJson(const qax::RecordDescriptor &record_type)
    : type_(record_type), keys_(std::make_unique<Keys>(record_type, true))
{
    append_json_string(type_json_, record_type.name);
    head_ = "\"type\":" + type_json_ + ",\"index\":";
}

RecordJson::~RecordJson() = default;

RecordJson::RecordJson(const RecordJson &other) : RecordJson(other.type_)
{
}

namespace {

constexpr JsonKey kTypeKey("type");
constexpr JsonKey kFieldsKey("fields");

} // namespace

void RecordJson::write_fields(JsonWriter &json, const unsigned char *record) const
{
    json.key(kFieldsKey);
    keys_->write(json, type_, record);
}

void RecordJson::write_type(JsonWriter &json) const
{
    json.key(kTypeKey).raw(type_json_);
}

void RecordJson::append(std::string &out, std::uint64_t index, std::uint64_t offset,
                        const unsigned char *record) const
{
    // The first members in one bounded write, their keys and commas made
    // with the type's ("type":"V_FRAME","index": and ,"offset":), as the
    // fields' are: this line is written once per record.
    static constexpr std::string_view kOffset = ",\"offset\":";
    JsonWriter json(out);
    json.begin_object();
    char *at = json.raw_begin(head_.size() + kMaxDigits + kOffset.size() + kMaxDigits);
    at = write_text(at, head_);
    at = write_decimal(at, index);
    at = write_text(at, kOffset);
    at = write_decimal(at, offset);
    json.raw_end(at);
    write_fields(json, record);
    json.end_object();
}

} // namespace qaxdbg
