#include "support/record_json.hpp"

#include "output/walk.hpp"
#include "records/envelope.hpp"

#include <string>
#include <utility>
#include <vector>

namespace qaxdbg {
namespace {

// Builds the fields object of a record as the walk visits it: the object
// being filled is the top of a stack, one level per embedded record.
class FieldsBuilder : public qax::FieldVisitor {
  public:
    FieldsBuilder() : objects_(1, Json::object())
    {
    }
    void value(const qax::FieldRow &row, std::int64_t value, std::uint32_t /*widened*/)
    {
        objects_.back()[row.name] = value;
    }
    void array_begin(const qax::FieldRow &row)
    {
        objects_.back()[row.name] = Json::array();
    }
    void element(const qax::FieldRow &row, std::uint32_t /*index*/, std::int64_t value,
                 std::uint32_t /*widened*/)
    {
        objects_.back()[row.name].push_back(value);
    }
    void records_begin(const qax::FieldRow &row)
    {
        objects_.back()[row.name] = Json::array();
    }
    void record_begin(const qax::FieldRow & /*row*/, std::uint32_t /*index*/)
    {
        objects_.emplace_back(Json::object());
    }
    void record_end(const qax::FieldRow &row, std::uint32_t /*index*/)
    {
        Json done = std::move(objects_.back());
        objects_.pop_back();
        objects_.back()[row.name].push_back(std::move(done));
    }
    Json take()
    {
        return std::move(objects_.front());
    }

  private:
    std::vector<Json> objects_;
};

} // namespace

Json fields_json(const qax::RecordDescriptor &record_type, const void *record)
{
    FieldsBuilder builder;
    qax::walk_fields(record_type, record, builder);
    return builder.take();
}

Json record_json(const qax::RecordDescriptor &record_type, std::uint64_t index,
                 std::uint64_t offset, const void *record)
{
    Json line = Json::object();
    line["type"] = record_type.name;
    line["index"] = index;
    line["offset"] = offset;
    line["fields"] = fields_json(record_type, record);
    if (&record_type == &qax::v_read_descriptor) {
        const qax::Envelope envelope = qax::envelope_of(record);
        line["caption"] = std::string(envelope.caption.utf8);
        if (envelope.carried == nullptr) {
            line["record"] = nullptr;
        } else {
            line["record"] =
                Json{{"type", envelope.carried->name},
                     {"fields", fields_json(*envelope.carried, envelope.carried_record)}};
        }
    }
    return line;
}

} // namespace qaxdbg
