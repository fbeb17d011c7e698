// JSON written straight into a string: the compact text that
// nlohmann::json's dump() gives for the same values, byte for byte, without
// building a document first.
//
//   std::string out;
//   const qaxdbg::RecordJson json(*qax::find_record_type("V_FRAME"));
//   json.append(out, index, offset, record);   // {"type":"V_FRAME",...}
//
// JsonWriter writes any other JSON the tool gives; RecordJson writes a
// record's members through it.
#ifndef QAXDBG_TOOL_JSON_WRITER_HPP
#define QAXDBG_TOOL_JSON_WRITER_HPP

#include "records/catalog.hpp"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qaxdbg {

// text (UTF-8) as a JSON string, quotes included: '"' and '\' escaped,
// control characters as \b, \f, \n, \r, \t or \u00xx, everything else as
// it stands.
void append_json_string(std::string &out, std::string_view text);

// text as append_json_string does, each ill-formed UTF-8 sequence in it
// (its longest part that begins a well-formed one, or one byte) written as
// U+FFFD.
void append_json_string_replacing(std::string &out, std::string_view text);

// Whether text is well-formed UTF-8.
bool is_utf8(std::string_view text);

// A number in decimal.
void append_json_number(std::string &out, std::int64_t value);
void append_json_number(std::string &out, std::uint64_t value);

// One JSON value appended to a string by a writer that places the keys,
// the commas and the nesting itself: callers say what comes, never where a
// comma goes. The text is compact, as nlohmann::json's dump() writes it.
//
//   JsonWriter json(out);
//   json.begin_object();
//   json.key("line").number(3);
//   json.key("bytes").hex(bytes);        // "0a1b..."
//   json.key("also").begin_array().string("V_ERR").end_array();
//   json.end_object();                   // {"line":3,"bytes":"0a1b...","also":["V_ERR"]}
//
// The text goes straight into room made ahead in the string; the string
// ends where the text does once the outermost value is complete.
// A key known at compile time, held as written ("name":), for a key written
// for every record: it must need no escape (checked at compile time).
class JsonKey {
  public:
    static constexpr std::size_t kRoom = 32;

    consteval explicit JsonKey(std::string_view name) : size_(name.size() + 3)
    {
        if (size_ > kRoom) {
            throw "JsonKey: a key of at most 29 characters";
        }
        text_[0] = '"';
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            if (c < 0x20 || c == '"' || c == '\\') {
                throw "JsonKey: a key that needs no escape";
            }
            text_[i + 1] = c;
        }
        text_[name.size() + 1] = '"';
        text_[name.size() + 2] = ':';
    }

  private:
    friend class JsonWriter;
    char text_[kRoom]{};
    std::size_t size_;
};

class JsonWriter {
  public:
    explicit JsonWriter(std::string &out)
        : out_(out), start_(out.size()), at_(out.size()), end_(out.size())
    {
    }

    JsonWriter &begin_object()
    {
        return open('{');
    }
    JsonWriter &end_object()
    {
        return close('}');
    }
    JsonWriter &begin_array()
    {
        return open('[');
    }
    JsonWriter &end_array()
    {
        return close(']');
    }

    // The key of the next value, in an object.
    JsonWriter &key(std::string_view name)
    {
        separate();
        string_text(name);
        put(':');
        after_key_ = true;
        return *this;
    }
    JsonWriter &key(const JsonKey &name)
    {
        separate();
        // All its room at once: a copy of known size.
        std::memcpy(room(JsonKey::kRoom), name.text_, JsonKey::kRoom);
        at_ += name.size_;
        after_key_ = true;
        return *this;
    }

    // text (UTF-8) as a string; string_replacing writes each ill-formed
    // UTF-8 sequence in it as U+FFFD.
    JsonWriter &string(std::string_view text)
    {
        separate();
        string_text(text);
        return done();
    }
    JsonWriter &string_replacing(std::string_view text);

    // bytes as a string of lower-case hexadecimal pairs, as `xxd -p` writes
    // them: the one spelling of a byte string in the tool's JSON.
    JsonWriter &hex(std::span<const unsigned char> bytes);

    template <std::integral T>
    requires(!std::is_same_v<T, bool>) JsonWriter &number(T value)
    {
        separate();
        char *at = room(24);
        at_ += static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at);
        return done();
    }
    JsonWriter &boolean(bool value)
    {
        separate();
        put(value ? std::string_view("true") : std::string_view("false"));
        return done();
    }
    JsonWriter &null()
    {
        separate();
        put("null");
        return done();
    }

    // A value already in JSON (a string escaped once ahead).
    JsonWriter &raw(std::string_view json)
    {
        separate();
        put(json);
        return done();
    }

    // For a writer of its own (a record's fields): the place to write the
    // next value at, with room for size characters; raw_end(end) says where
    // the text written there ends (it may be called again for more room).
    char *raw_begin(std::size_t size)
    {
        separate();
        return room(size);
    }
    // The place to write at, no value begun (after raw_end, before more).
    char *raw_at()
    {
        return out_.data() + at_;
    }
    void raw_end(char *end)
    {
        at_ = static_cast<std::size_t>(end - out_.data());
        done();
    }

  private:
    // The comma before a value or a key that is not its container's first;
    // none after a key.
    void separate()
    {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (depth_ > 0) {
            const std::uint64_t bit = std::uint64_t{1} << ((depth_ - 1) & 63u);
            if ((started_ & bit) != 0) {
                put(',');
            }
            started_ |= bit;
        }
    }
    JsonWriter &open(char bracket)
    {
        separate();
        put(bracket);
        started_ &= ~(std::uint64_t{1} << (depth_ & 63u));
        ++depth_;
        return *this;
    }
    JsonWriter &close(char bracket)
    {
        put(bracket);
        --depth_;
        return done();
    }
    // Once the outermost value is complete the string ends with it.
    JsonWriter &done()
    {
        if (depth_ == 0) {
            out_.resize(at_);
            end_ = at_;
        }
        return *this;
    }
    // Room for size more characters at the place to write; that place.
    char *room(std::size_t size)
    {
        if (end_ - at_ < size) {
            // Doubling the room made, from a line's worth, so that growing
            // is rare; what the string held before is not counted.
            end_ = std::max({at_ + size, 2 * end_ - start_, start_ + 64});
            out_.resize(end_);
        }
        return out_.data() + at_;
    }
    void put(char c)
    {
        *room(1) = c;
        ++at_;
    }
    void put(std::string_view text)
    {
        std::memcpy(room(text.size()), text.data(), text.size());
        at_ += text.size();
    }
    void string_text(std::string_view text);

    std::string &out_;
    std::size_t start_;         // where the writer began
    std::size_t at_;            // where the next character goes
    std::size_t end_;           // the end of the room made
    std::uint32_t depth_ = 0;   // containers open (at most 64)
    std::uint64_t started_ = 0; // bit d: the container at depth d + 1 holds something
    bool after_key_ = false;    // a key was written, its value comes next
};

// The JSON of one record type, its keys escaped once ahead. Reusable across
// records; not shared between threads while it runs (a copy per thread).
class RecordJson {
  public:
    explicit RecordJson(const qax::RecordDescriptor &record_type);
    ~RecordJson();
    RecordJson(const RecordJson &other);
    RecordJson &operator=(const RecordJson &) = delete;

    // "type":"NAME" as the next member of the object json has open.
    void write_type(JsonWriter &json) const;

    // "fields":{"member":value,...} as the next member of the object json
    // has open, in the order of the record: each member's own value in its
    // declared type, arrays as arrays, embedded records as objects. A record
    // that carries another adds "caption" (UTF-8) and "record"
    // ({"type":...,"fields":{...}} of the carried record, or null).
    void write_fields(JsonWriter &json, const unsigned char *record) const;

    // One line of `print --format json`, without its line end:
    // {"type":"V_FRAME","index":0,"offset":0,"fields":{...}} (and a
    // carrier's "caption" and "record").
    void append(std::string &out, std::uint64_t index, std::uint64_t offset,
                const unsigned char *record) const;

    struct Keys; // the escaped keys of one record type and of the records it holds

  private:
    const qax::RecordDescriptor &type_;
    std::string type_json_; // "NAME"
    std::string head_;      // "type":"NAME","index":
    std::unique_ptr<Keys> keys_;
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_JSON_WRITER_HPP
