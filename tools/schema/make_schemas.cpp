// make_schemas DIR: writes the JSON Schemas (draft 2020-12) of the JSON lines
// that qaxdbg writes into DIR, one file per kind of line:
//   print.schema.json         print --format json
//   print-fields.schema.json  print --format json --fields KEY,...
//   scan.schema.json          scan's blocks, complete and partial
//   reg.schema.json           reg --format json
//   types.schema.json         types --format json
//   diff.schema.json          diff --format json
// A record's fields come from its descriptor, as the tool's JSON writer
// takes them; the lines around them are described here. The committed copies
// (docs/schema/) are compared with this program's output by the suite.
#include "com/coauthinfo.hpp"
#include "output/fields.hpp"
#include "records/catalog.hpp"
#include "reg_type_names.hpp"
#include "scan/time_block.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The contract's version: a key renamed or retyped, or a value that a line
// could hold no longer allowed, makes a new one; a key added does not.
constexpr int kContractVersion = 1;

// Record types that a scan tells apart, in the catalog's order, then
// COAUTHINFO (no type of the catalog: its layout depends on the build).
std::vector<const qax::RecordDescriptor *> scan_record_types()
{
    const auto catalog = qax::record_types();
    std::vector<const qax::RecordDescriptor *> types(catalog.begin(), catalog.end());
    types.push_back(&qax::coauthinfo_descriptor);
    return types;
}

Json names_of(const std::vector<const qax::RecordDescriptor *> &types)
{
    Json names = Json::array();
    for (const qax::RecordDescriptor *type : types) {
        names.push_back(type->name);
    }
    return names;
}

Json count_schema(std::int64_t minimum = 0)
{
    return {{"type", "integer"}, {"minimum", minimum}};
}

// A member of width bytes, widened as its signedness says.
Json integer_schema(std::uint32_t width, bool is_signed)
{
    const std::uint32_t bits = width * 8;
    if (is_signed) {
        const std::int64_t high = (std::int64_t{1} << (bits - 1)) - 1;
        return {{"type", "integer"}, {"minimum", -high - 1}, {"maximum", high}};
    }
    const std::uint64_t high = bits >= 64 ? UINT64_MAX : (std::uint64_t{1} << bits) - 1;
    return {{"type", "integer"}, {"minimum", 0}, {"maximum", high}};
}

std::string def_name(const qax::RecordDescriptor &type, bool whole)
{
    return std::string(type.name) + (whole ? "" : ".part");
}

Json ref_to(const std::string &def)
{
    return {{"$ref", "#/$defs/" + def}};
}

// The "fields" object of a record of type. whole: every key present, each
// array whole; else (a partial block's, or the keys --fields chose) any of
// them, and an array of at most its elements.
Json fields_schema(const qax::RecordDescriptor &type, bool whole)
{
    Json properties = Json::object();
    Json required = Json::array();
    for (const qax::FieldRow &row : type.rows) {
        Json value;
        switch (row.kind) {
        case qax::RowKind::pointer:
        case qax::RowKind::pointer_text:
            // The pointer's bits in the form of the build that printed it.
            value = {{"type", "string"}, {"pattern", "^([0-9a-f]{8}|[0-9a-f]{16})$"}};
            break;
        case qax::RowKind::array:
        case qax::RowKind::records:
            value = {{"type", "array"},
                     {"items", row.kind == qax::RowKind::array
                                   ? integer_schema(row.width, row.is_signed)
                                   : ref_to(def_name(*row.element, whole))}};
            if (whole) {
                value["minItems"] = row.count;
            }
            value["maxItems"] = row.count;
            break;
        default:
            value = integer_schema(row.width, row.is_signed);
            break;
        }
        properties[row.name] = value;
        required.push_back(row.name);
    }
    Json schema = {{"type", "object"}, {"properties", properties}};
    if (whole) {
        schema["required"] = required;
    }
    schema["additionalProperties"] = false;
    return schema;
}

// The type and the types its records embed or carry, each once, those it
// uses first.
void collect(const qax::RecordDescriptor &type, std::vector<const qax::RecordDescriptor *> &out)
{
    for (const qax::RecordDescriptor *seen : out) {
        if (seen == &type) {
            return;
        }
    }
    for (const qax::FieldRow &row : type.rows) {
        if (row.kind == qax::RowKind::records) {
            collect(*row.element, out);
        }
    }
    for (const qax::LayoutPart &part : type.layout) {
        for (const qax::RecordDescriptor *carried : part.carries) {
            collect(*carried, out);
        }
    }
    out.push_back(&type);
}

// "$defs": the fields objects of types, whole and in part.
Json field_defs(const std::vector<const qax::RecordDescriptor *> &types)
{
    std::vector<const qax::RecordDescriptor *> all;
    for (const qax::RecordDescriptor *type : types) {
        collect(*type, all);
    }
    Json defs = Json::object();
    for (const qax::RecordDescriptor *type : all) {
        defs[def_name(*type, true)] = fields_schema(*type, true);
        defs[def_name(*type, false)] = fields_schema(*type, false);
    }
    return defs;
}

// The pointer_text row of type, whose text is written after the fields;
// null if it has none.
const qax::FieldRow *text_row(const qax::RecordDescriptor &type)
{
    for (const qax::FieldRow &row : type.rows) {
        if (row.kind == qax::RowKind::pointer_text) {
            return &row;
        }
    }
    return nullptr;
}

// The key of the text a pointer_text row points to, written after the
// fields; null if the type has none.
const char *text_key(const qax::RecordDescriptor &type)
{
    const qax::FieldRow *row = text_row(type);
    return row != nullptr ? row->forms->text_name : nullptr;
}

// A carrier's "record": {"type","fields"} of one of the types it carries;
// whole, or null where its selecting value carries nothing.
Json carried_record(const qax::LayoutPart &part, bool whole)
{
    Json any = Json::array();
    for (const qax::RecordDescriptor *carried : part.carries) {
        any.push_back({{"type", "object"},
                       {"properties",
                        {{"type", {{"const", carried->name}}},
                         {"fields", ref_to(def_name(*carried, whole))}}},
                       {"required", {"type", "fields"}},
                       {"additionalProperties", false}});
    }
    if (whole) {
        any.push_back({{"type", "null"}});
    }
    return {{"oneOf", any}};
}

// For a whole carrier: the record that each value of the selecting field
// carries, and null for every other value.
Json carried_rules(const qax::LayoutPart &part)
{
    const char *by = part.selected_by->name;
    auto when = [by](const Json &values) {
        return Json{{"properties", {{"fields", {{"properties", {{by, values}}}}}}}};
    };
    Json rules = Json::array();
    Json all_values = Json::array();
    for (const qax::RecordDescriptor *carried : part.carries) {
        Json values = Json::array();
        for (const qax::Selection &selection : part.selections) {
            if (selection.type == carried) {
                values.push_back(selection.value);
                all_values.push_back(selection.value);
            }
        }
        rules.push_back({{"if", when({{"enum", values}})},
                         {"then",
                          {{"properties",
                            {{"record",
                              {{"type", "object"},
                               {"properties", {{"type", {{"const", carried->name}}}}}}}}}}}});
    }
    rules.push_back({{"if", when({{"not", {{"enum", all_values}}}})},
                     {"then", {{"properties", {{"record", {{"type", "null"}}}}}}}});
    return rules;
}

Json document(const std::string &name, const std::string &title, const std::string &description)
{
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"$id", "urn:qaxdbg:schema:" + std::to_string(kContractVersion) + ":" + name},
            {"title", title},
            {"description", description + " Contract version " + std::to_string(kContractVersion) +
                                ": keys are added, never renamed or retyped, without a new "
                                "contract version."},
            {"x-qaxdbg-contract", kContractVersion}};
}

// Lines keyed by "type": each line's own schema, chosen by its type.
void choose_by_type(Json &schema, const Json &names, const Json &lines)
{
    schema["type"] = "object";
    schema["required"] = {"type"};
    schema["properties"] = {{"type", {{"enum", names}}}};
    Json choices = Json::array();
    for (const auto &[type, line] : lines.items()) {
        choices.push_back({{"if", {{"properties", {{"type", {{"const", type}}}}}}},
                           {"then", ref_to("line." + type)}});
    }
    schema["allOf"] = choices;
}

// A line of print --format json: whole records, or (selected) the keys of
// --fields.
Json print_schema(bool selected)
{
    const auto catalog = qax::record_types();
    const std::vector<const qax::RecordDescriptor *> types(catalog.begin(), catalog.end());
    Json lines = Json::object();
    for (const qax::RecordDescriptor *type : types) {
        Json properties = {{"type", {{"const", type->name}}},
                           {"index", count_schema()},
                           {"offset", count_schema()},
                           {"fields", ref_to(def_name(*type, !selected))}};
        Json required = {"type", "index", "offset", "fields"};
        Json line = Json::object();
        if (const qax::LayoutPart *part = qax::carried_part(*type)) {
            properties["caption"] = {{"type", "string"}};
            properties["record"] = carried_record(*part, true);
            if (!selected) {
                required.push_back("caption");
                required.push_back("record");
                line["allOf"] = carried_rules(*part);
            }
        }
        line["type"] = "object";
        line["properties"] = properties;
        line["required"] = required;
        line["additionalProperties"] = false;
        lines[type->name] = line;
    }
    Json schema =
        selected
            ? document("print-fields", "qaxdbg print --format json --fields KEY,...",
                       "A line of print's JSON with --fields: a record's index and offset in the "
                       "input and the keys chosen, in their order.")
            : document("print", "qaxdbg print --format json",
                       "A line of print's JSON: a record's type, index and byte offset in the "
                       "input, and its fields; an envelope adds its caption and the record it "
                       "carries.");
    choose_by_type(schema, names_of(types), lines);
    Json defs = field_defs(types);
    for (const auto &[type, line] : lines.items()) {
        defs["line." + type] = line;
    }
    schema["$defs"] = defs;
    return schema;
}

// The log a block is in, in a scan of several: its name as given.
Json file_schema()
{
    return {{"type", "string"}};
}

// What a scan's block adds after its own members: partial and broke (a
// block cut short at that line).
void add_partial(Json &properties)
{
    properties["partial"] = {{"const", true}};
    properties["broke"] = count_schema(1);
    // A block whose lines could be another block's too (partial); one whose
    // lines are not adjacent: its last line, and the lines between that are
    // not its own.
    properties["ambiguous"] = {{"const", true}};
    properties["last_line"] = count_schema(1);
    properties["skipped"] = count_schema(1);
}

// The members a block's member requires: those of add_partial, and more.
Json block_dependencies(Json more)
{
    more["ambiguous"] = {"partial"};
    more["last_line"] = {"skipped"};
    more["skipped"] = {"last_line"};
    return more;
}

// The logger's prefix taken off a block's first line (scan --prefix).
void add_prefix(Json &properties)
{
    properties["prefix"] = {{"type", "string"}, {"minLength", 1}};
}

Json scan_schema()
{
    const std::vector<const qax::RecordDescriptor *> types = scan_record_types();
    Json names = names_of(types);
    Json lines = Json::object();
    for (const qax::RecordDescriptor *type : types) {
        Json properties = {{"file", file_schema()},
                           {"line", count_schema(1)},
                           {"type", {{"const", type->name}}},
                           {"fields", {{"type", "object"}}}};
        Json whole = {{"properties", {{"fields", ref_to(def_name(*type, true))}}}};
        Json part = {{"properties", {{"fields", ref_to(def_name(*type, false))}}},
                     {"required", {"broke"}}};
        Json whole_required = Json::array();
        if (const qax::LayoutPart *part_carried = qax::carried_part(*type)) {
            properties["caption"] = {{"type", "string"}};
            properties["record"] = {{"type", {"object", "null"}}};
            whole["properties"]["record"] = carried_record(*part_carried, true);
            whole["allOf"] = carried_rules(*part_carried);
            part["properties"]["record"] = carried_record(*part_carried, false);
            whole_required.push_back("caption");
            whole_required.push_back("record");
        }
        if (const char *key = text_key(*type)) {
            properties[key] = {{"type", {"string", "null"}}};
            whole_required.push_back(key);
            // Of a partial block, the text is there exactly where its
            // pointer's line was read (null: a NULL pointer).
            const Json pointer_read = {
                {"properties", {{"fields", {{"required", {text_row(*type)->name}}}}}}};
            part["if"] = pointer_read;
            part["then"] = {{"required", {key}}};
            part["else"] = {{"not", {{"required", {key}}}}};
        }
        if (!whole_required.empty()) {
            whole["required"] = whole_required;
        }
        // The other types that read the same lines completely.
        properties["also"] = {{"type", "array"},
                              {"items", {{"enum", names}}},
                              {"minItems", 1},
                              {"uniqueItems", true}};
        add_partial(properties);
        add_prefix(properties);
        // A record whose lines before its line first_line are missing or damaged.
        properties["headless"] = {{"const", true}};
        properties["first_line"] = count_schema(1);
        lines[type->name] = {
            {"type", "object"},
            {"properties", properties},
            {"required", {"line", "type", "fields"}},
            {"additionalProperties", false},
            {"dependentRequired",
             block_dependencies({{"headless", {"first_line"}}, {"first_line", {"headless"}}})},
            {"if", {{"required", {"partial"}}}},
            {"then", part},
            {"else", whole}};
    }

    // A dump: its first address and its bytes, both in hex.
    Json dump_properties = {{"file", file_schema()},
                            {"line", count_schema(1)},
                            {"type", {{"const", "dump"}}},
                            {"address", {{"type", "string"}, {"pattern", "^[0-9a-f]{8}$"}}},
                            {"bytes", {{"type", "string"}, {"pattern", "^([0-9a-f]{2})*$"}}}};
    add_partial(dump_properties);
    add_prefix(dump_properties);
    lines["dump"] = {{"type", "object"},
                     {"properties", dump_properties},
                     {"required", {"line", "type", "address", "bytes"}},
                     {"additionalProperties", false},
                     {"dependentRequired", block_dependencies({{"partial", {"broke"}}})}};

    // A time: its layout and the members it shows.
    const Json word = integer_schema(2, false);
    const Json date = {"wYear", "wMonth", "wDayOfWeek", "wDay"};
    const Json clock = {"wHour", "wMinute", "wSecond"};
    auto members = [&word](const std::vector<Json> &groups) {
        Json properties = Json::object();
        Json required = Json::array();
        for (const Json &group : groups) {
            for (const Json &member : group) {
                properties[member.get<std::string>()] = word;
                required.push_back(member);
            }
        }
        return Json{{"type", "object"},
                    {"properties", properties},
                    {"required", required},
                    {"additionalProperties", false}};
    };
    const std::vector<std::pair<qax::TimeLayout, Json>> layouts = {
        {qax::TimeLayout::date_and_time, members({date, clock})},
        {qax::TimeLayout::date, members({date})},
        {qax::TimeLayout::time_of_day, members({clock, Json{"wMilliseconds"}})}};
    Json layout_names = Json::array();
    Json by_layout = Json::array();
    for (const auto &[layout, fields] : layouts) {
        layout_names.push_back(qax::time_layout_name(layout));
        by_layout.push_back(
            {{"if", {{"properties", {{"layout", {{"const", qax::time_layout_name(layout)}}}}}}},
             {"then", {{"properties", {{"fields", fields}}}}}});
    }
    Json time_properties = {{"file", file_schema()},
                            {"line", count_schema(1)},
                            {"type", {{"const", "time"}}},
                            {"layout", {{"enum", layout_names}}},
                            {"fields", {{"type", "object"}}}};
    add_partial(time_properties);
    add_prefix(time_properties);
    lines["time"] = {{"type", "object"},
                     {"properties", time_properties},
                     {"required", {"line", "type", "layout", "fields"}},
                     {"additionalProperties", false},
                     {"dependentRequired", block_dependencies({{"partial", {"broke"}}})},
                     {"allOf", by_layout}};

    Json schema =
        document("scan", "qaxdbg scan",
                 "A line of scan's output: a block found in a log, from its first line on: a "
                 "record (complete, or partial: what was read of it), a dump or a time.");
    names.push_back("dump");
    names.push_back("time");
    choose_by_type(schema, names, lines);
    Json defs = field_defs(types);
    for (const auto &[type, line] : lines.items()) {
        defs["line." + type] = line;
    }
    schema["$defs"] = defs;
    return schema;
}

Json reg_schema()
{
    Json names = Json::array();
    for (const char *name : qaxdbg::kRegTypeNames) {
        names.push_back(name);
    }
    const Json hex = {{"type", "string"}, {"pattern", "^([0-9a-f]{2})*$"}};
    auto when_type = [](const Json &types) {
        return Json{{"properties", {{"type", {{"enum", types}}}}}};
    };
    auto data_is = [](const Json &data) { return Json{{"properties", {{"data", data}}}}; };
    Json schema = document("reg", "qaxdbg reg --format json",
                           "A line of reg's JSON: a value of a key. A key, name or data that its "
                           "type cannot say whole is given in hex (key_hex, name_hex, data_hex).");
    schema["type"] = "object";
    schema["properties"] = {
        {"key", {{"type", "string"}}},
        {"key_hex", hex},
        {"name", {{"type", "string"}}},
        {"name_hex", hex},
        // A type number without a name is the number.
        {"type",
         {{"oneOf", {{{"enum", names}}, {{"type", "integer"}, {"minimum", names.size()}}}}}},
        {"data", {{"type", {"integer", "string", "array"}}}},
        {"data_hex", hex}};
    schema["required"] = {"type"};
    schema["additionalProperties"] = false;
    auto one_of = [](const char *a, const char *b) {
        return Json{{"oneOf", {{{"required", {a}}}, {{"required", {b}}}}}};
    };
    schema["allOf"] = {
        one_of("key", "key_hex"),
        one_of("name", "name_hex"),
        one_of("data", "data_hex"),
        {{"if", when_type({"REG_DWORD"})}, {"then", data_is(integer_schema(4, false))}},
        {{"if", when_type({"REG_QWORD"})},
         {"then", data_is({{"type", "string"}, {"pattern", "^(0|[1-9][0-9]*)$"}})}},
        {{"if", when_type({"REG_SZ", "REG_EXPAND_SZ"})}, {"then", data_is({{"type", "string"}})}},
        {{"if", when_type({"REG_MULTI_SZ"})},
         {"then", data_is({{"type", "array"}, {"items", {{"type", "string"}}}})}},
        // Other types: the data in hex; the hex form of the types above
        // only where their own form cannot say every byte.
        {{"if",
          {{"not",
            when_type({"REG_DWORD", "REG_QWORD", "REG_SZ", "REG_EXPAND_SZ", "REG_MULTI_SZ"})}}},
         {"then", {{"properties", {{"data", hex}}}, {"not", {{"required", {"data_hex"}}}}}}}};
    return schema;
}

Json types_schema()
{
    const auto catalog = qax::record_types();
    const std::vector<const qax::RecordDescriptor *> types(catalog.begin(), catalog.end());
    const Json names = names_of(types);
    Json field = {{"type", "object"},
                  {"properties",
                   {{"key", {{"type", "string"}}},
                    {"label", {{"type", "string"}}},
                    {"kind", {{"enum", {"value", "station", "array", "records"}}}},
                    {"offset", count_schema()},
                    {"width", {{"enum", {1, 2, 4, 8}}}},
                    {"signed", {{"type", "boolean"}}},
                    {"count", count_schema(1)},
                    {"record", {{"enum", names}}}}},
                  {"required", {"key", "label", "kind", "offset", "width", "signed"}},
                  {"additionalProperties", false},
                  {"allOf",
                   {{{"if", {{"properties", {{"kind", {{"enum", {"array", "records"}}}}}}}},
                     {"then", {{"required", {"count"}}}},
                     {"else", {{"not", {{"required", {"count"}}}}}}},
                    {{"if", {{"properties", {{"kind", {{"const", "records"}}}}}}},
                     {"then", {{"required", {"record"}}}},
                     {"else", {{"not", {{"required", {"record"}}}}}}}}}};
    // What a carrier carries: the types, each with the values of the
    // selecting field (named by "selected_by") that choose it.
    Json carried = {{"type", "object"},
                    {"properties",
                     {{"offset", count_schema()},
                      {"selected_by", {{"type", "string"}}},
                      {"types",
                       {{"type", "array"},
                        {"items",
                         {{"type", "object"},
                          {"properties", {{"type", {{"enum", names}}}}},
                          {"required", {"type"}},
                          {"additionalProperties",
                           {{"type", "array"}, {"items", {{"type", "integer"}}}, {"minItems", 1}}},
                          {"minProperties", 2},
                          {"maxProperties", 2}}}}}}},
                    {"required", {"offset", "selected_by", "types"}},
                    {"additionalProperties", false}};
    Json cell = {{"type", "object"},
                 {"properties",
                  {{"number", count_schema()},
                   {"line", count_schema(1)},
                   {"key", {{"type", "string"}}},
                   {"index", count_schema()},
                   {"offset", count_schema()},
                   {"width", {{"enum", {1, 2, 4, 8}}}}}},
                 {"required", {"number", "line", "key", "index", "offset", "width"}},
                 {"additionalProperties", false}};
    Json schema =
        document("types", "qaxdbg types --format json",
                 "A line of types' JSON: a record type's size and fields as its descriptor lays "
                 "them out; an envelope's carried records; a grid's cells.");
    schema["type"] = "object";
    schema["properties"] = {{"type", {{"enum", names}}},
                            {"size", count_schema(1)},
                            {"fields", {{"type", "array"}, {"items", field}}},
                            {"carried", carried},
                            {"cells", {{"type", "array"}, {"items", cell}, {"minItems", 1}}}};
    schema["required"] = {"type", "size", "fields"};
    schema["additionalProperties"] = false;
    return schema;
}

Json diff_schema()
{
    const auto catalog = qax::record_types();
    const std::vector<const qax::RecordDescriptor *> types(catalog.begin(), catalog.end());
    const Json text = {{"type", {"string", "null"}}};
    Json line = {
        {"type", "object"},
        {"properties",
         {{"line", count_schema(1)}, {"key", text}, {"label", text}, {"a", text}, {"b", text}}},
        {"required", {"line", "key", "label", "a", "b"}},
        {"additionalProperties", false}};
    Json schema = document(
        "diff", "qaxdbg diff --format json",
        "A line of diff's JSON: two records that differ (their index and byte offset in A and "
        "in B, and the printed lines that differ: null where a side has no such line), or a "
        "record of one file only.");
    schema["type"] = "object";
    schema["properties"] = {{"type", {{"enum", names_of(types)}}},
                            {"index_a", count_schema()},
                            {"offset_a", count_schema()},
                            {"index_b", count_schema()},
                            {"offset_b", count_schema()},
                            {"lines", {{"type", "array"}, {"items", line}, {"minItems", 1}}},
                            {"only", {{"enum", {"a", "b"}}}}};
    schema["required"] = {"type"};
    schema["additionalProperties"] = false;
    schema["oneOf"] = {
        {{"required", {"index_a", "offset_a", "index_b", "offset_b", "lines"}},
         {"not", {{"required", {"only"}}}}},
        {{"required", {"index_a", "offset_a", "only"}},
         {"properties", {{"only", {{"const", "a"}}}}},
         {"not", {{"anyOf", {{{"required", {"index_b"}}}, {{"required", {"lines"}}}}}}}},
        {{"required", {"index_b", "offset_b", "only"}},
         {"properties", {{"only", {{"const", "b"}}}}},
         {"not", {{"anyOf", {{{"required", {"index_a"}}}, {{"required", {"lines"}}}}}}}}};
    return schema;
}

bool write(const std::string &dir, const char *name, const Json &schema)
{
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << schema.dump(2) << '\n';
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_schemas: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: make_schemas DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const bool written = write(dir, "print.schema.json", print_schema(false)) &&
                         write(dir, "print-fields.schema.json", print_schema(true)) &&
                         write(dir, "scan.schema.json", scan_schema()) &&
                         write(dir, "reg.schema.json", reg_schema()) &&
                         write(dir, "types.schema.json", types_schema()) &&
                         write(dir, "diff.schema.json", diff_schema());
    return written ? 0 : 1;
}
