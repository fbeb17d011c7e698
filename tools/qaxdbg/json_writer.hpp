// JSON written straight into a string: the compact text that
// nlohmann::json's dump() gives for the same values, byte for byte, without
// building a document first.
//
//   std::string out;
//   const qaxdbg::RecordJson json(*qax::find_record_type("V_FRAME"));
//   json.append(out, index, offset, record);   // {"type":"V_FRAME",...}
#ifndef QAXDBG_TOOL_JSON_WRITER_HPP
#define QAXDBG_TOOL_JSON_WRITER_HPP

#include "records/catalog.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// The JSON of one record type, its keys escaped once ahead. Reusable across
// records; not shared between threads while it runs (a copy per thread).
class RecordJson {
  public:
    explicit RecordJson(const qax::RecordDescriptor &record_type);
    ~RecordJson();
    RecordJson(const RecordJson &other);
    RecordJson &operator=(const RecordJson &) = delete;

    // {"member":value,...} in the order of the record: each member's own
    // value in its declared type, arrays as arrays, embedded records as
    // objects; a record that carries another adds "caption" and "record"
    // after it (,"caption":"...","record":{"type":...,"fields":{...}}).
    void append_fields(std::string &out, const unsigned char *record) const;

    // One line of `print --format json`, without its line end:
    // {"type":"V_FRAME","index":0,"offset":0,"fields":{...}}; an envelope
    // adds "caption" (its text in UTF-8) and "record" ({"type":...,
    // "fields":...} of the record it carries, or null).
    void append(std::string &out, std::uint64_t index, std::uint64_t offset,
                const unsigned char *record) const;

    // The same with "line" in place of "index" and "offset", left open for
    // more members: {"line":1,"type":"V_FRAME","fields":{...} (and an
    // envelope's "caption" and "record").
    void append_open(std::string &out, std::uint64_t line, const unsigned char *record) const;

    struct Keys; // the escaped keys of one record type and of the records it holds

  private:
    // ,"fields":{...} (and a carried record's "caption" and "record").
    void append_rest(std::string &out, const unsigned char *record) const;

    const qax::RecordDescriptor &type_;
    std::string type_json_; // "NAME"
    std::unique_ptr<Keys> keys_;
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_JSON_WRITER_HPP
