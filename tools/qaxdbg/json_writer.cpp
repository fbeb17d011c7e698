#include "json_writer.hpp"

#include "common/hex_digits.hpp"
#include "output/walk.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <stdexcept>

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

// Levels of records within records that the writer takes (the records hold
// records one level deep).
constexpr std::size_t kMaxDepth = 8;

template <typename T> char *write_decimal(char *at, T value)
{
    return std::to_chars(at, at + kMaxDigits, value).ptr;
}

char *write_text(char *at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Appends what write(at) writes at at, at most bound characters.
template <typename Write> void append_bounded(std::string &out, std::size_t bound, Write write)
{
    const std::size_t start = out.size();
    out.resize(start + bound);
    char *const end = write(out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

template <typename T> void append_decimal(std::string &out, T value)
{
    char digits[kMaxDigits];
    out.append(digits, write_decimal(digits, value));
}

} // namespace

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
// it for every row but the first); a records row has its element's keys in
// nested_[i]; a record that carries another has the keys of every type it
// may carry. The fields are written straight into room made for the
// longest text they can take.
struct RecordJson::Keys {
    Keys(const qax::RecordDescriptor &record_type, bool with_carried) : rows_(record_type.rows)
    {
        append_json_string(name_, record_type.name);
        max_size_ = 2; // the braces
        for (const qax::FieldRow &row : rows_) {
            std::string key = key_.empty() ? "" : ",";
            append_json_string(key, row.name);
            key += ':';
            max_size_ += key.size();
            key_.push_back(std::move(key));
            nested_.push_back(row.kind == qax::RowKind::records
                                  ? std::make_unique<Keys>(*row.element, false)
                                  : nullptr);
            switch (row.kind) {
            case qax::RowKind::value:
            case qax::RowKind::station:
                max_size_ += kMaxDigits;
                break;
            case qax::RowKind::array:
                max_size_ += 2 + std::size_t{row.count} * (kMaxDigits + 1);
                break;
            case qax::RowKind::records:
                max_size_ += 2 + std::size_t{row.count} * (nested_.back()->max_size_ + 1);
                depth_ = std::max(depth_, nested_.back()->depth_ + 1);
                break;
            }
        }
        const bool carries = std::any_of(
            record_type.layout.begin(), record_type.layout.end(),
            [](const qax::LayoutPart &part) { return part.kind == qax::PartKind::carried; });
        if (carries && with_carried) {
            for (const qax::RecordDescriptor *other : qax::record_types()) {
                carried_.emplace_back(other, std::make_unique<Keys>(*other, false));
                depth_ = std::max(depth_, carried_.back().second->depth_ + 1);
            }
        }
        if (depth_ > kMaxDepth) {
            throw std::length_error("records nested too deeply for JSON");
        }
    }

    // The longest text of write() but for what a carried record adds.
    std::size_t max_size() const
    {
        return max_size_;
    }

    // Appends the fields object of record, and for a record that carries
    // another, its "caption" and "record" members after it.
    void write(std::string &out, const qax::RecordDescriptor &record_type,
               const unsigned char *record) const
    {
        Writer writer(this, out);
        qax::walk_fields(record_type, record, writer);
        writer.finish();
    }

  private:
    // Writes the text as the walk visits the fields; the keys of the record
    // being written are the top of a stack, one level per embedded record.
    class Writer : public qax::FieldVisitor {
      public:
        Writer(const Keys *keys, std::string &out) : out_(out), start_(out.size())
        {
            stack_[0] = keys;
            room(keys->max_size());
            *at_++ = '{';
        }
        void finish()
        {
            if (!closed_) {
                *at_++ = '}';
            }
            out_.resize(static_cast<std::size_t>(at_ - out_.data()));
        }
        void value(const qax::FieldRow &row, std::int64_t value, std::uint32_t /*widened*/)
        {
            key(row);
            at_ = write_decimal(at_, value);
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
        // The record's fields end here: "caption", then "record", the
        // carried record as {"type":...,"fields":{...}} or null.
        void carried_begin(const qax::Carried &carried)
        {
            static constexpr std::string_view kCaption = "},\"caption\":";
            static constexpr std::string_view kRecord = ",\"record\":";
            static constexpr std::string_view kType = "{\"type\":";
            static constexpr std::string_view kFields = ",\"fields\":{";
            room(kCaption.size());
            at_ = write_text(at_, kCaption);
            out_.resize(static_cast<std::size_t>(at_ - out_.data()));
            append_json_string(out_, carried.caption);
            at_ = out_.data() + out_.size();
            const Keys *keys = stack_[depth_]->carried_keys(carried.type);
            carried_open_ = keys != nullptr;
            if (keys == nullptr) {
                room(kRecord.size() + 4);
                at_ = write_text(at_, kRecord);
                at_ = write_text(at_, "null");
            } else {
                room(kRecord.size() + kType.size() + keys->name_.size() + kFields.size() +
                     keys->max_size() + 1);
                at_ = write_text(at_, kRecord);
                at_ = write_text(at_, kType);
                at_ = write_text(at_, keys->name_);
                at_ = write_text(at_, kFields);
                stack_[++depth_] = keys;
            }
        }
        void carried_end(const qax::Carried & /*carried*/)
        {
            if (carried_open_) {
                --depth_;
                *at_++ = '}';
                *at_++ = '}';
            }
            closed_ = true;
        }

      private:
        // At least size characters' room from at_ on.
        void room(std::size_t size)
        {
            const std::size_t used =
                at_ == nullptr ? start_ : static_cast<std::size_t>(at_ - out_.data());
            out_.resize(used + size);
            at_ = out_.data() + used;
        }
        void key(const qax::FieldRow &row)
        {
            const Keys *top = stack_[depth_];
            at_ = write_text(at_, top->key_[top->row_number(row)]);
        }

        std::array<const Keys *, kMaxDepth> stack_{};
        std::size_t depth_ = 0;
        std::string &out_;
        std::size_t start_;
        char *at_ = nullptr;
        bool closed_ = false;       // the outermost fields object already ended (a carrier's)
        bool carried_open_ = false; // a carried record's object is being written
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
    std::string name_;      // the type's name as a JSON string
    std::size_t depth_ = 1; // levels of records, this one included
    std::vector<std::string> key_;
    std::vector<std::unique_ptr<Keys>> nested_;
    std::vector<std::pair<const qax::RecordDescriptor *, std::unique_ptr<Keys>>> carried_;
    std::size_t max_size_ = 0;
};

RecordJson::RecordJson(const qax::RecordDescriptor &record_type)
    : type_(record_type), keys_(std::make_unique<Keys>(record_type, true))
{
    append_json_string(type_json_, record_type.name);
}

RecordJson::~RecordJson() = default;

RecordJson::RecordJson(const RecordJson &other) : RecordJson(other.type_)
{
}

void RecordJson::append_fields(std::string &out, const unsigned char *record) const
{
    keys_->write(out, type_, record);
}

void RecordJson::append(std::string &out, std::uint64_t index, std::uint64_t offset,
                        const unsigned char *record) const
{
    static constexpr std::string_view kType = "{\"type\":";
    static constexpr std::string_view kIndex = ",\"index\":";
    static constexpr std::string_view kOffset = ",\"offset\":";
    const std::size_t bound =
        kType.size() + type_json_.size() + kIndex.size() + kMaxDigits + kOffset.size() + kMaxDigits;
    append_bounded(out, bound, [&](char *at) {
        at = write_text(at, kType);
        at = write_text(at, type_json_);
        at = write_text(at, kIndex);
        at = write_decimal(at, index);
        at = write_text(at, kOffset);
        return write_decimal(at, offset);
    });
    append_rest(out, record);
    out += '}';
}

void RecordJson::append_open(std::string &out, std::uint64_t line,
                             const unsigned char *record) const
{
    out += "{\"line\":";
    append_json_number(out, line);
    out += ",\"type\":";
    out += type_json_;
    append_rest(out, record);
}

void RecordJson::append_rest(std::string &out, const unsigned char *record) const
{
    out += ",\"fields\":";
    keys_->write(out, type_, record);
}

} // namespace qaxdbg
