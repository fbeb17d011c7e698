// The JSON of a record, written through the tool's JsonWriter as the walk
// over its fields (output/walk.hpp) visits them: one description, the field
// tables, for the printed lines and the JSON.
//
//   std::string out;
//   const qaxdbg::RecordJson json(*qax::find_record_type("V_FRAME"));
//   json.append(out, index, offset, record);   // {"type":"V_FRAME",...}
#ifndef QAXDBG_TOOL_RECORD_JSON_HPP
#define QAXDBG_TOOL_RECORD_JSON_HPP

#include "element_cut.hpp"
#include "json_writer.hpp"
#include "records/catalog.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qaxdbg {

// The JSON of one record type, its keys escaped once ahead. Reusable across
// records; not shared between threads while it runs (a copy per thread).
class RecordJson {
  public:
    // selected: the type's own fields to write, in that order (empty: all);
    // a carrier's "caption" and "record" follow them still.
    explicit RecordJson(const qax::RecordDescriptor &record_type,
                        std::span<const qax::FieldRow *const> selected = {});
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
    // The same, of the cut element the rows it holds only.
    void write_fields(JsonWriter &json, const unsigned char *record, const ElementCut &cut) const;

    // One line of `print --format json`, without its line end:
    // {"type":"V_FRAME","index":0,"offset":0,"fields":{...}} (and a
    // carrier's "caption" and "record").
    void append(std::string &out, std::uint64_t index, std::uint64_t offset,
                const unsigned char *record) const;

    struct Keys; // the escaped keys of one record type and of the records it holds

  private:
    const qax::RecordDescriptor &type_;
    std::vector<const qax::FieldRow *> selected_;
    std::unique_ptr<Keys> keys_;
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_RECORD_JSON_HPP
