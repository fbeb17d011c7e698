// qaxdbg types: the record catalog, and each type's layout as its
// descriptor gives it (fields, offsets, widths; what an envelope carries; a
// grid's cells), as text or JSON lines.
#include "commands.hpp"
#include "exit_status.hpp"
#include "json_writer.hpp"
#include "records/catalog.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qaxdbg {
namespace {

// Lists the record types or describes the layout of one. run_types picks the descriptors and
// writes each as a JSON line, a name and size, or a full text layout. type_json and type_text
// render the same facts in two forms, drawing on shared helpers for labels, kinds, selecting
// values and grid cells, so a new fact belongs in both. No real record is needed: the cells are
// found by running the type's own line functions over zeroed memory.
struct TypesOptions {
    std::string type;
    std::string format = "text";
};

// The label a row's line shows, without its padding and colon (a records
// row: its header without the dashes). An array's label keeps the index's
// conversion as printed ("t_sts[%d]").
std::string_view label_of(const qax::FieldRow &row)
{
    const std::string_view format(row.format);
    // A format without the separator is kept whole, since find then gives npos and substr takes
    // all of it. The result is a view into the row's format text, not a copy.
    std::string_view label =
        format.substr(0, row.kind == qax::RowKind::records ? format.find("--") : format.find(": "));
    // Labels are padded before the colon: "t_sts[%d]   : %d" is first cut to "t_sts[%d]   ", then
    // loses its three spaces here.
    while (!label.empty() && label.back() == ' ') {
        label.remove_suffix(1);
    }
    return label;
}

// A kind without a case of its own, pointer rows included, is reported as "value". The types
// schema built by make_schemas.cpp accepts just these four strings, so a new one must be added
// there as well.
const char *kind_of(const qax::FieldRow &row)
{
    switch (row.kind) {
    case qax::RowKind::station:
        return "station";
    case qax::RowKind::array:
        return "array";
    case qax::RowKind::records:
        return "records";
    default:
        return "value";
    }
}

// A cell of a grid that a record's own lines draw: its number as the line
// shows it, the line (from 1), and the element it shows.
struct Cell {
    std::uint64_t number;
    std::uint32_t line;
    // Points into the descriptor's rows, so a cell must not outlive the descriptor.
    const qax::FieldRow *row;
    // Counted from 0 within the row.
    std::uint32_t index;
    // Counted from the start of the record, not of the row.
    std::uint32_t offset;
    // Taken from the line's argument, not from the row.
    std::uint32_t width;
};

// The cells of the type's own lines that show its fields, by number: each
// is a number the line fixes, then the member it shows (once or more), as
// the lines of a zeroed record give them.
std::vector<Cell> cells_of(const qax::RecordDescriptor &type)
{
    std::vector<Cell> cells;
    // The division rounds down, so one more element covers the remainder: with 16-byte elements, a
    // record of 100 bytes gets 100 / 16 + 1 = 7 of them, 112 bytes. Using max_align_t rather than
    // bytes gives the line functions memory aligned as a record may need it.
    std::vector<std::max_align_t> zero(type.size / sizeof(std::max_align_t) + 1);
    for (const qax::LayoutPart &part : type.layout) {
        // Parts of another kind, and own parts that cover no rows, have no cells to offer.
        if (part.kind != qax::PartKind::own || part.first == part.last) {
            continue;
        }
        for (std::uint32_t l = 0; l < part.lines; ++l) {
            qax::Line line{};
            part.line(zero.data(), l, line);
            // Written as a + 1 < count because count - 1 would wrap around for a line without
            // arguments. Neighbouring arguments are tried as pairs: for number, member, member
            // only the first pair matches, so a member shown twice still gives one cell.
            for (std::uint32_t a = 0; a + 1 < line.count; ++a) {
                const qax::LineArg &number = line.args[a];
                const qax::LineArg &member = line.args[a + 1];
                if (number.kind != qax::ArgKind::count || member.kind != qax::ArgKind::member) {
                    continue;
                }
                // Finds the row whose bytes hold the member. A row at offset 16 with 8 elements of
                // 4 bytes covers offsets 16 to 47, so a member at 24 is element (24 - 16) / 4 = 2.
                for (std::uint32_t r = part.first; r < part.last; ++r) {
                    const qax::FieldRow &row = type.rows[r];
                    if (member.offset >= row.offset &&
                        member.offset < row.offset + row.width * row.count) {
                        cells.push_back({number.value, l + 1, &row,
                                         (member.offset - row.offset) / row.width, member.offset,
                                         member.width});
                    }
                }
            }
        }
    }
    // Cells were gathered line by line; the output goes by number instead. Cells with equal
    // numbers come in no particular order.
    std::sort(cells.begin(), cells.end(),
              [](const Cell &a, const Cell &b) { return a.number < b.number; });
    return cells;
}

// The values of part's selecting field that carry type.
std::vector<std::int64_t> values_carrying(const qax::LayoutPart &part,
                                          const qax::RecordDescriptor *type)
{
    // Types are matched by descriptor address, not by name, and the values keep the order of the
    // selections. A type that no selection names gives an empty list.
    std::vector<std::int64_t> values;
    for (const qax::Selection &selection : part.selections) {
        if (selection.type == type) {
            values.push_back(selection.value);
        }
    }
    return values;
}

// {"type":NAME,"size":N,"fields":[...]} and, where the type has them,
// "carried" and "cells".
std::string type_json(const qax::RecordDescriptor &type)
{
    std::string out;
    // The writer appends to out, so out holds a complete object only after the last end_object.
    JsonWriter json(out);
    json.begin_object();
    json.key("type").string(type.name);
    json.key("size").number(type.size);
    json.key("fields").begin_array();
    for (const qax::FieldRow &row : type.rows) {
        json.begin_object();
        json.key("key").string(row.name);
        json.key("label").string(label_of(row));
        json.key("kind").string(kind_of(row));
        json.key("offset").number(row.offset);
        json.key("width").number(row.width);
        json.key("signed").boolean(row.is_signed);
        // The types schema requires a count for these two kinds and forbids it for the others.
        if (row.kind == qax::RowKind::array || row.kind == qax::RowKind::records) {
            json.key("count").number(row.count);
        }
        // Only a records row has its element descriptor read; the schema likewise allows "record"
        // for this kind alone.
        if (row.kind == qax::RowKind::records) {
            json.key("record").string(row.element->name);
        }
        json.end_object();
    }
    json.end_array();
    if (const qax::LayoutPart *part = qax::carried_part(type)) {
        json.key("carried").begin_object();
        json.key("offset").number(part->carried_at);
        json.key("selected_by").string(part->selected_by->name);
        json.key("types").begin_array();
        for (const qax::RecordDescriptor *carried : part->carries) {
            json.begin_object();
            json.key("type").string(carried->name);
            // The key is the selecting field's own name, so it differs between carriers. With a
            // field called "kind" and the values 1 and 3, the entry reads
            // {"type":NAME,"kind":[1,3]}. The schema allows exactly these two members and wants at
            // least one value.
            json.key(part->selected_by->name).begin_array();
            for (const std::int64_t value : values_carrying(*part, carried)) {
                json.number(value);
            }
            json.end_array();
            json.end_object();
        }
        json.end_array();
        json.end_object();
    }
    const std::vector<Cell> cells = cells_of(type);
    // The key is left out when there are no cells, as the schema does not allow an empty array.
    if (!cells.empty()) {
        json.key("cells").begin_array();
        for (const Cell &cell : cells) {
            json.begin_object();
            json.key("number").number(cell.number);
            json.key("line").number(cell.line);
            json.key("key").string(cell.row->name);
            json.key("index").number(cell.index);
            json.key("offset").number(cell.offset);
            json.key("width").number(cell.width);
            json.end_object();
        }
        json.end_array();
    }
    json.end_object();
    // One object to a line: the line end belongs to the JSON lines format.
    out += '\n';
    return out;
}

// Rows of columns, each column as wide as its widest cell, two spaces apart.
std::string table(const std::vector<std::vector<std::string>> &rows)
{
    std::vector<std::size_t> widths;
    for (const auto &row : rows) {
        // Rows may differ in length. Taking the larger size never drops a column already measured,
        // and new columns start at width 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string out;
    for (const auto &row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // The last cell of a row gets no padding, so lines do not end in spaces. Elsewhere the
            // padding fills the column and adds the gap: "KEY" in a column 6 wide is followed by 6
            // - 3 + 2 = 5 spaces. Widths are counted in bytes.
            if (c + 1 < row.size()) {
                line.append(widths[c] - row[c].size() + 2, ' ');
            }
        }
        out += line + '\n';
    }
    return out;
}

std::string type_text(const qax::RecordDescriptor &type)
{
    std::string out = std::string(type.name) + ": " + std::to_string(type.size) + " bytes\n";
    std::vector<std::vector<std::string>> rows{
        {"OFFSET", "WIDTH", "COUNT", "SIGNED", "KIND", "KEY", "LABEL"}};
    for (const qax::FieldRow &row : type.rows) {
        // Only these kinds show a count; the others get a dash, where the JSON form omits the key.
        const bool many = row.kind == qax::RowKind::array || row.kind == qax::RowKind::records;
        std::string kind = kind_of(row);
        if (row.kind == qax::RowKind::records) {
            kind += " of " + std::string(row.element->name);
        }
        rows.push_back({std::to_string(row.offset), std::to_string(row.width),
                        many ? std::to_string(row.count) : "-", row.is_signed ? "yes" : "no", kind,
                        row.name, std::string(label_of(row))});
    }
    out += table(rows);
    if (const qax::LayoutPart *part = qax::carried_part(type)) {
        out += "\nCarried at offset " + std::to_string(part->carried_at) + ", by " +
               part->selected_by->name + " (any other value carries nothing):\n";
        std::vector<std::vector<std::string>> carried{{"TYPE", part->selected_by->name}};
        for (const qax::RecordDescriptor *type_carried : part->carries) {
            std::string values;
            for (const std::int64_t value : values_carrying(*part, type_carried)) {
                // The separator goes in front of each value but the first: 1 and 3 become "1",
                // then "1, 3".
                values += values.empty() ? "" : ", ";
                values += std::to_string(value);
            }
            carried.push_back({type_carried->name, values});
        }
        out += table(carried);
    }
    const std::vector<Cell> cells = cells_of(type);
    if (!cells.empty()) {
        out += "\nCells of the printed grid:\n";
        std::vector<std::vector<std::string>> grid{{"NUMBER", "LINE", "KEY", "OFFSET", "WIDTH"}};
        for (const Cell &cell : cells) {
            grid.push_back({std::to_string(cell.number), std::to_string(cell.line),
                            std::string(cell.row->name) + "[" + std::to_string(cell.index) + "]",
                            std::to_string(cell.offset), std::to_string(cell.width)});
        }
        out += table(grid);
    }
    return out;
}

int run_types(const TypesOptions &options)
{
    std::vector<const qax::RecordDescriptor *> types;
    if (options.type.empty()) {
        // Without a TYPE, the whole catalog is taken in its own order.
        const auto all = qax::record_types();
        types.assign(all.begin(), all.end());
    } else if (const qax::RecordDescriptor *type = qax::find_record_type(options.type)) {
        types.push_back(type);
    } else {
        message("unknown record type '%s' ('qaxdbg types' lists them)", options.type.c_str());
        return kBadUsage;
    }
    // The format is tested first, so JSON gives full layouts even for the whole list; in text, the
    // list gets short lines and only a named type its tables.
    for (const qax::RecordDescriptor *type : types) {
        if (options.format == "json") {
            std::fputs(type_json(*type).c_str(), stdout);
        } else if (options.type.empty()) {
            std::printf("%s %" PRIu32 "\n", type->name, type->size);
        } else {
            std::fputs(type_text(*type).c_str(), stdout);
        }
    }
    return kSuccess;
}

} // namespace

Command add_types(CLI::App &app)
{
    // Shared with the callback, which runs after this function has returned and reads what the
    // parser stored here.
    auto options = std::make_shared<TypesOptions>();
    CLI::App *types =
        app.add_subcommand("types", "List the record types and their sizes, or one type's layout");
    types->add_option("TYPE", options->type, "One record type's fields, in any case")
        ->type_name("");
    // The check admits only these two words, which lets run_types treat whatever is not "json" as
    // text.
    types
        ->add_option("--format", options->format,
                     "Output: text, or json (one object per type, with its fields)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
    types->footer(
        "Without TYPE, one 'NAME SIZE' line per type; with it, the type's fields: byte\n"
        "offset, width in bytes of one element, element count of an array, signedness,\n"
        "kind, JSON key and printed label (an array's with its index as printed).\n"
        "V_READ adds the record it carries at offset 8 and the data types that carry\n"
        "each; QAX_V_TDR the cells of its grid. JSON gives the same, one line per type:\n"
        "{\"type\":NAME,\"size\":N,\"fields\":[{\"key\",\"label\",\"kind\",\"offset\",\"width\",\n"
        "\"signed\"[,\"count\"][,\"record\"]}...][,\"carried\":{...}][,\"cells\":[...]]}.\n"
        "COAUTHINFO is not listed: its layout depends on the build.\n"
        "Exit status: 0 listed; 2 an unknown type, a write error or bad usage.\n"
        "\n"
        "Examples:\n"
        "  qaxdbg types                  # 'V_FRAME 32', ...\n"
        "  qaxdbg types v_read           # V_READ's fields and what it carries\n"
        "  qaxdbg types --format json    # every type's fields, one JSON line each");
    return {types, [options] { return run_types(*options); }};
}

} // namespace qaxdbg
