#include "support/record_json.hpp"

#include "output/walk.hpp"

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
    // A carried record's fields fill an object of their own; it becomes
    // "record" beside the carrier's "caption".
    void carried_begin(const qax::Carried & /*carried*/)
    {
        objects_.emplace_back(Json::object());
    }
    void carried_end(const qax::Carried &carried)
    {
        Json fields = std::move(objects_.back());
        objects_.pop_back();
        rest_["caption"] = std::string(carried.caption);
        rest_["record"] = carried.type == nullptr
                              ? Json(nullptr)
                              : Json{{"type", carried.type->name}, {"fields", std::move(fields)}};
    }
    Json take()
    {
        return std::move(objects_.front());
    }
    // What follows "fields" in a line: a carrier's "caption" and "record".
    Json take_rest()
    {
        return std::move(rest_);
    }

  private:
    std::vector<Json> objects_;
    Json rest_ = Json::object();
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
    FieldsBuilder builder;
    qax::walk_fields(record_type, record, builder);
    Json line = Json::object();
    line["type"] = record_type.name;
    line["index"] = index;
    line["offset"] = offset;
    line["fields"] = builder.take();
    Json rest = builder.take_rest();
    for (auto &[key, value] : rest.items()) {
        line[key] = std::move(value);
    }
    return line;
}

} // namespace qaxdbg
