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

template <typename T> void append_decimal(std::string &out, T value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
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

// Row i of the layout has key[i], "\"name\":" (with the comma before it for
// every row but the first); a records row has its element's keys in nested[i].
struct RecordJson::Keys {
    explicit Keys(const qax::RecordLayout &layout)
    {
        for (const qax::FieldRow &row : layout.rows) {
            std::string key = key_.empty() ? "" : ",";
            append_json_string(key, row.name);
            key += ':';
            key_.push_back(std::move(key));
            nested_.push_back(
                row.kind == qax::RowKind::records ? std::make_unique<Keys>(*row.element) : nullptr);
        }
    }

    void append(std::string &out, const qax::RecordLayout &layout,
                const unsigned char *record) const
    {
        out += '{';
        for (std::size_t i = 0; i < layout.rows.size(); ++i) {
            const qax::FieldRow &row = layout.rows[i];
            out += key_[i];
            switch (row.kind) {
            case qax::RowKind::value:
            case qax::RowKind::station:
                append_json_number(out, qax::member_value(row, record, 0));
                break;
            case qax::RowKind::array:
                out += '[';
                for (std::uint32_t e = 0; e < row.count; ++e) {
                    if (e != 0) {
                        out += ',';
                    }
                    append_json_number(out, qax::member_value(row, record, e));
                }
                out += ']';
                break;
            case qax::RowKind::records:
                out += '[';
                for (std::uint32_t e = 0; e < row.count; ++e) {
                    if (e != 0) {
                        out += ',';
                    }
                    const std::size_t at = row.offset + static_cast<std::size_t>(e) * row.width;
                    nested_[i]->append(out, *row.element, record + at);
                }
                out += ']';
                break;
            }
        }
        out += '}';
    }

  private:
    std::vector<std::string> key_;
    std::vector<std::unique_ptr<Keys>> nested_;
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
    keys_->append(out, *type_.layout, record);
}

void RecordJson::append(std::string &out, std::uint64_t index, std::uint64_t offset,
                        const unsigned char *record) const
{
    out += head_;
    append_json_number(out, index);
    out += ",\"offset\":";
    append_json_number(out, offset);
    out += ",\"fields\":";
    append_fields(out, record);
    if (type_.layout == &qax::v_read_layout) {
        std::int32_t data_type = 0;
        std::memcpy(&data_type, record + offsetof(V_READ, data_type), sizeof data_type);
        out += ",\"caption\":";
        append_json_string(out, qax::read_caption(data_type).utf8);
        out += ",\"record\":";
        const qax::RecordType *carried = qax::carried_type(data_type);
        if (carried == nullptr) {
            out += "null";
        } else {
            for (const auto &[type, keys] : carried_) {
                if (type == carried) {
                    out += "{\"type\":";
                    append_json_string(out, carried->name);
                    out += ",\"fields\":";
                    keys->append(out, *carried->layout, record + offsetof(V_READ, read_data));
                    out += '}';
                }
            }
        }
    }
    out += '}';
}

} // namespace qaxdbg
