// JSON written straight into a string: the compact text that
// nlohmann::json's dump() gives for the same values, byte for byte, without
// building a document first. Every JSON the tool gives goes through
// JsonWriter; a record's members through RecordJson (record_json.hpp),
// which tells the writer what comes.
#ifndef QAXDBG_TOOL_JSON_WRITER_HPP
#define QAXDBG_TOOL_JSON_WRITER_HPP

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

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

// A key known at compile time, held as written ("name":), for a key written
// for every record: it must need no escape (checked at compile time).
class JsonKey {
  public:
    // The bytes a short key is copied in, whatever its length.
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

// Text escaped once at run time, for what is written over and over and
// known only as the program runs (a record type's name and its members'):
// a key ("name": as written) or a string ("name" as written).
class EscapedText {
  protected:
    EscapedText() = default;
    // Holds the JSON string of text, then what follows it.
    void hold(std::string_view text, std::string_view after);

  private:
    friend class JsonWriter;
    char short_[JsonKey::kRoom]{}; // a short text, then room up to kRoom
    std::string long_;             // a text longer than kRoom
    std::size_t size_ = 0;
};

class EscapedKey : public EscapedText {
  public:
    explicit EscapedKey(std::string_view name)
    {
        hold(name, ":");
    }
};

class EscapedString : public EscapedText {
  public:
    explicit EscapedString(std::string_view text)
    {
        hold(text, "");
    }
};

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
class JsonWriter {
  public:
    explicit JsonWriter(std::string &out)
        : out_(out), start_(out.size()), at_(out.data() + out.size()), end_(at_)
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

    // The key of the next value, in an object: escaped here, or as it was
    // escaped ahead.
    JsonWriter &key(std::string_view name);
    JsonWriter &key(const JsonKey &name)
    {
        char *at = room(JsonKey::kRoom);
        std::memcpy(at, name.text_, JsonKey::kRoom); // its whole room: a copy of known size
        at_ = at + name.size_;
        return *this;
    }
    JsonWriter &key(const EscapedKey &name)
    {
        at_ = put_escaped(room(escaped_room(name)), name);
        return *this;
    }

    // text (UTF-8) as a string; string_replacing writes each ill-formed
    // UTF-8 sequence in it as U+FFFD.
    JsonWriter &string(std::string_view text);
    JsonWriter &string_replacing(std::string_view text);
    // A string escaped ahead.
    JsonWriter &string(const EscapedString &text)
    {
        return done(put_escaped(room(escaped_room(text) + 1), text));
    }

    // bytes as a string of lower-case hexadecimal pairs, as `xxd -p` writes
    // them: the one spelling of a byte string in the tool's JSON.
    JsonWriter &hex(std::span<const unsigned char> bytes);

    template <std::integral T>
    requires(!std::is_same_v<T, bool>) JsonWriter &number(T value)
    {
        return done(put_number(room(kMaxDigits + 1), value));
    }
    JsonWriter &boolean(bool value)
    {
        return word(value ? std::string_view("true") : std::string_view("false"));
    }
    JsonWriter &null()
    {
        return word("null");
    }

    // key(name).number(value) at once, for the members of a record, written
    // for every record.
    template <std::integral T>
    requires(!std::is_same_v<T, bool>) JsonWriter &member(const EscapedKey &name, T value)
    {
        char *at = put_escaped(room(escaped_room(name) + kMaxDigits + 1), name);
        return done(put_number(at, value));
    }

  private:
    // The longest decimal of an integer: "-9223372036854775808", with room.
    static constexpr std::size_t kMaxDigits = 24;

    // value in decimal at at, which has room for kMaxDigits; the place
    // after it. A 64-bit value that a 32-bit type holds (a record's members
    // all do) is written with 32-bit arithmetic, which takes less time.
    template <typename T> static char *put_number(char *at, T value)
    {
        if constexpr (std::is_same_v<T, std::int64_t>) {
            if (value >= INT32_MIN && value < 0) {
                return put_number(at, static_cast<std::int32_t>(value));
            }
            if (value >= 0 && value <= UINT32_MAX) {
                return put_number(at, static_cast<std::uint32_t>(value));
            }
        }
        return std::to_chars(at, at + kMaxDigits, value).ptr;
    }

    // Each value in a container is followed by a comma as it is written;
    // the bracket that closes the container takes the place of the last.
    JsonWriter &open(char bracket)
    {
        *room(1) = bracket;
        ++at_;
        ++depth_;
        return *this;
    }
    JsonWriter &close(char bracket)
    {
        char *at = room(2);
        // The bracket that opened it, or the comma after its last value.
        if (at[-1] == ',') {
            --at;
        }
        *at = bracket;
        --depth_;
        return done(at + 1);
    }
    // A value ends at at, with room for one more character: in a container
    // the comma after it; the outermost value ends the string.
    JsonWriter &done(char *at)
    {
        if (depth_ != 0) {
            *at++ = ',';
            at_ = at;
        } else {
            at_ = at;
            finish();
        }
        return *this;
    }
    void finish();

    // The room that put_escaped takes.
    static std::size_t escaped_room(const EscapedText &text)
    {
        return std::max(text.size_, JsonKey::kRoom);
    }
    // Escaped text at at, which has escaped_room(text); the place after it.
    static char *put_escaped(char *at, const EscapedText &text)
    {
        if (text.size_ <= JsonKey::kRoom) {
            std::memcpy(at, text.short_, JsonKey::kRoom); // as a JsonKey's
        } else {
            std::memcpy(at, text.long_.data(), text.size_);
        }
        return at + text.size_;
    }
    JsonWriter &word(std::string_view text)
    {
        char *at = room(text.size() + 1);
        std::memcpy(at, text.data(), text.size());
        return done(at + text.size());
    }
    // Room for size more characters at the place to write; that place.
    char *room(std::size_t size)
    {
        if (static_cast<std::size_t>(end_ - at_) < size) [[unlikely]] {
            grow(size);
        }
        return at_;
    }
    void grow(std::size_t size);
    // text as a string, quoted and escaped, each ill-formed UTF-8 sequence
    // replaced when replacing, at the place to write.
    template <bool kReplacing> void put_string(std::string_view text);

    std::string &out_;
    std::size_t start_;       // where the writer began
    char *at_;                // where the next character goes
    char *end_;               // the end of the room made
    std::uint32_t depth_ = 0; // containers open
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_JSON_WRITER_HPP
