#include "json_writer.hpp"

#include "QaxDbg.h"

#include <charconv>
#include <cstddef>
#include <cstring>

namespace qaxdbg {

void append_json_string(std::string &out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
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
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
            continue;
        }
        flush(i);
        out += escape;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

namespace {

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

void append_json_number(std::string &out, std::int64_t value)
{
    append_decimal(out, value);
}

void append_json_number(std::string &out, std::uint64_t value)
{
    append_decimal(out, value);
}

// Row i of the layout has key_[i], "\"name\":" (with the comma before it for
// every row but the first); a records row has its element's keys in
// nested_[i]. The fields are written straight into room made for the
// longest text they can take.
struct RecordJson::Keys {
    explicit Keys(const qax::RecordLayout &layout) : layout_(layout)
    {
        max_size_ = 2; // the braces
        for (const qax::FieldRow &row : layout.rows) {
            std::string key = key_.empty() ? "" : ",";
            append_json_string(key, row.name);
            key += ':';
            max_size_ += key.size();
            key_.push_back(std::move(key));
            nested_.push_back(
                row.kind == qax::RowKind::records ? std::make_unique<Keys>(*row.element) : nullptr);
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
                break;
            }
        }
    }

    // The longest text of write().
    std::size_t max_size() const
    {
        return max_size_;
    }

    // Writes the fields object of record at at; returns where it ends.
    char *write(char *at, const unsigned char *record) const
    {
        *at++ = '{';
        for (std::size_t i = 0; i < layout_.rows.size(); ++i) {
            const qax::FieldRow &row = layout_.rows[i];
            at = write_text(at, key_[i]);
            switch (row.kind) {
            case qax::RowKind::value:
            case qax::RowKind::station:
                at = write_decimal(at, qax::member_value(row, record, 0));
                break;
            case qax::RowKind::array:
                *at++ = '[';
                for (std::uint32_t e = 0; e < row.count; ++e) {
                    if (e != 0) {
                        *at++ = ',';
                    }
                    at = write_decimal(at, qax::member_value(row, record, e));
                }
                *at++ = ']';
                break;
            case qax::RowKind::records:
                *at++ = '[';
                for (std::uint32_t e = 0; e < row.count; ++e) {
                    if (e != 0) {
                        *at++ = ',';
                    }
                    const std::size_t offset = row.offset + static_cast<std::size_t>(e) * row.width;
                    at = nested_[i]->write(at, record + offset);
                }
                *at++ = ']';
                break;
            }
        }
        *at++ = '}';
        return at;
    }

  private:
    const qax::RecordLayout &layout_;
    std::vector<std::string> key_;
    std::vector<std::unique_ptr<Keys>> nested_;
    std::size_t max_size_ = 0;
};

RecordJson::RecordJson(const qax::RecordType &type)
    : type_(type), keys_(std::make_unique<Keys>(*type.layout))
{
    head_ = "{\"type\":";
    append_json_string(head_, type.name);
    head_ += ",\"index\":";
    if (type.layout == &qax::v_read_layout) {
        for (const qax::RecordType &other : qax::record_types()) {
            carried_.emplace_back(&other, std::make_unique<Keys>(*other.layout));
        }
    }
}

RecordJson::~RecordJson() = default;

RecordJson::RecordJson(const RecordJson &other) : RecordJson(other.type_)
{
}

void RecordJson::append_fields(std::string &out, const unsigned char *record) const
{
    append_bounded(out, keys_->max_size(), [&](char *at) { return keys_->write(at, record); });
}

void RecordJson::append(std::string &out, std::uint64_t index, std::uint64_t offset,
                        const unsigned char *record) const
{
    static constexpr std::string_view kOffset = ",\"offset\":";
    static constexpr std::string_view kFields = ",\"fields\":";
    const std::size_t bound = head_.size() + kMaxDigits + kOffset.size() + kMaxDigits +
                              kFields.size() + keys_->max_size() + 1;
    append_bounded(out, bound, [&](char *at) {
        at = write_text(at, head_);
        at = write_decimal(at, index);
        at = write_text(at, kOffset);
        at = write_decimal(at, offset);
        at = write_text(at, kFields);
        return keys_->write(at, record);
    });
    if (type_.layout == &qax::v_read_layout) {
        std::int32_t data_type = 0;
        std::memcpy(&data_type, record + offsetof(V_READ, data_type), sizeof data_type);
        out += ",\"caption\":";
        append_json_string(out, qax::read_caption(data_type).utf8);
        out += ",\"record\":";
        const qax::RecordType *carried = qax::carried_type(data_type);
        if (carried == nullptr) {
            out += "null";
        }
        for (const auto &[type, keys] : carried_) {
            if (type == carried) {
                out += "{\"type\":";
                append_json_string(out, carried->name);
                out += kFields;
                append_bounded(out, keys->max_size() + 1, [&](char *at) {
                    at = keys->write(at, record + offsetof(V_READ, read_data));
                    *at++ = '}';
                    return at;
                });
            }
        }
    }
    out += '}';
}

} // namespace qaxdbg
