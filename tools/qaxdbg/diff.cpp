// qaxdbg diff: the records of two files of one type compared pairwise, by
// index or by a key field's value; each record that differs shown by the
// lines of it that differ, as the printer writes them.
#include "captions.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "input_file.hpp"
#include "json_writer.hpp"
#include "records/catalog.hpp"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qaxdbg {
namespace {

struct DiffOptions {
    std::string type;
    std::string a;
    std::string b;
    std::string key;
    std::string format = "text";
    std::string encoding = "auto";
};

// Exit statuses as cmp and diff give them.
constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

// The records of a file, each on its own eight-byte boundary, so printers
// may read it in place.
struct Records {
    std::vector<std::uint64_t> storage;
    std::size_t count = 0;
    std::size_t stride = 0; // in words
    const unsigned char *at(std::size_t i) const
    {
        return reinterpret_cast<const unsigned char *>(storage.data() + i * stride);
    }
};

// The records of one input, read whole, record by record; false, after a
// message, for an input that could not be read or ends in a cut record.
bool read_records(const std::string &path, const qax::RecordDescriptor &type, Records &records)
{
    const Input input(path);
    if (input.file() == nullptr) {
        return false;
    }
    records.stride = (std::size_t{type.size} + 7) / 8;
    std::vector<std::uint64_t> record(records.stride);
    std::size_t got = 0;
    while ((got = std::fread(record.data(), 1, type.size, input.file())) == type.size) {
        records.storage.insert(records.storage.end(), record.begin(), record.end());
        ++records.count;
        std::fill(record.begin(), record.end(), 0);
    }
    if (std::ferror(input.file()) != 0) {
        message("%s: %s", input.name(), std::strerror(errno));
        return false;
    }
    if (got != 0) {
        message("%s: truncated %s at offset %" PRIu64 ": expected %" PRIu32
                " bytes, found %" PRIu64,
                input.name(), type.name, std::uint64_t{records.count} * type.size, type.size,
                std::uint64_t{got});
        return false;
    }
    return true;
}

// The JSON key of the member at offset in a record of type, as CSV names
// its column ("vtimer[3].t_ack", "record.src_stn"); empty for none.
std::string key_at(const qax::RecordDescriptor &type, const unsigned char *record,
                   std::uint32_t offset)
{
    for (const qax::FieldRow &row : type.rows) {
        const std::uint32_t end = row.offset + row.width * row.count;
        if (offset < row.offset || offset >= end) {
            continue;
        }
        const std::uint32_t index = (offset - row.offset) / row.width;
        switch (row.kind) {
        case qax::RowKind::records:
            return std::string(row.name) + "[" + std::to_string(index) + "]." +
                   key_at(*row.element, record + row.offset + std::size_t{index} * row.width,
                          (offset - row.offset) % row.width);
        case qax::RowKind::array:
            return std::string(row.name) + "[" + std::to_string(index) + "]";
        default:
            return row.name;
        }
    }
    qax::Carried carried{};
    if (qax::carried_by(type, record, carried) && carried.type != nullptr &&
        offset >= carried.offset) {
        return "record." + key_at(*carried.type, record + carried.offset, offset - carried.offset);
    }
    return {};
}

// line as printed, without its line end (an envelope's caption in UTF-8
// with utf8).
std::string text_of(const qax::Line &line, bool utf8)
{
    std::string text;
    if (utf8 && !line.utf8.empty()) {
        text = caption_line_utf8(line);
    } else {
        char buffer[1024];
        const int size = qax::format_line(buffer, sizeof buffer, line);
        text.assign(buffer, size > 0 ? static_cast<std::size_t>(size) : 0);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Whether two lines print the same because they are made the same: the same
// format with the same arguments and texts (lines that are not may still
// print the same).
bool made_alike(const qax::Line &a, const qax::Line &b)
{
    if (a.format != b.format || a.count != b.count || a.text != b.text || a.wide != b.wide ||
        a.utf8 != b.utf8 || a.after != b.after || a.live != b.live) {
        return false;
    }
    for (std::uint32_t k = 0; k < a.count; ++k) {
        if (a.args[k].value != b.args[k].value) {
            return false;
        }
    }
    return true;
}

// The JSON key of the field line shows, of record; empty for a line that
// shows none (a caption, a timer's header). Of a line that shows several
// (a grid's), the first whose value differs from other's (the other side's
// line, where there is one).
std::string key_of(const qax::RecordDescriptor &type, const unsigned char *record,
                   const qax::Line &line, const qax::Line *other)
{
    const qax::LineArg *first = nullptr;
    for (std::uint32_t a = 0; a < line.count; ++a) {
        const qax::LineArg &arg = line.args[a];
        if (arg.kind == qax::ArgKind::count) {
            continue;
        }
        first = first != nullptr ? first : &arg;
        if (other != nullptr && a < other->count && other->args[a].value != arg.value) {
            return key_at(type, record, arg.offset);
        }
    }
    return first != nullptr ? key_at(type, record, first->offset) : std::string();
}

// The label of a field line as printed (its text to the colon, without the
// padding); empty for other lines.
std::string label_of(const qax::Line &line, const std::string &text)
{
    if (line.row == nullptr || line.row->kind == qax::RowKind::records) {
        return {};
    }
    std::string label = text.substr(0, std::min(text.find(": "), text.size()));
    while (!label.empty() && label.back() == ' ') {
        label.pop_back();
    }
    return label;
}

// text as a JSON string (bytes that are not UTF-8 as U+FFFD), or null for
// none.
void text_or_null(JsonWriter &json, const std::string &text)
{
    if (text.empty()) {
        json.null();
    } else {
        json.string_replacing(text);
    }
}

class Report {
  public:
    Report(const qax::RecordDescriptor &type, bool json, bool utf8)
        : type_(type), json_(json), utf8_(utf8)
    {
    }

    // Records i of A and j of B, which differ in some byte: their lines
    // side by side, those that print differently shown.
    void differ(std::size_t i, const unsigned char *a, std::size_t j, const unsigned char *b)
    {
        std::string out;
        JsonWriter json(out);
        if (json_) {
            json.begin_object().key("type").string(type_.name);
            position(json, "a", i);
            position(json, "b", j);
            json.key("lines").begin_array();
        } else {
            out = head(i, j);
        }
        qax::LineCursor left(type_, a);
        qax::LineCursor right(type_, b);
        qax::Line l{};
        qax::Line r{};
        bool has_l = left.next(l);
        bool has_r = right.next(r);
        for (std::uint64_t n = 1; has_l || has_r; ++n) {
            if (!(has_l && has_r && made_alike(l, r))) {
                const std::string text_l = has_l ? text_of(l, utf8_) : std::string();
                const std::string text_r = has_r ? text_of(r, utf8_) : std::string();
                if (!(has_l && has_r && text_l == text_r)) {
                    if (json_) {
                        const qax::Line &named = has_l ? l : r;
                        json.begin_object().key("line").number(n);
                        text_or_null(json.key("key"), key_of(type_, has_l ? a : b, named,
                                                             has_l && has_r ? &r : nullptr));
                        text_or_null(json.key("label"), label_of(named, has_l ? text_l : text_r));
                        text_or_null(json.key("a"), text_l);
                        text_or_null(json.key("b"), text_r);
                        json.end_object();
                    } else {
                        out += has_l ? "-" + text_l + "\n" : "";
                        out += has_r ? "+" + text_r + "\n" : "";
                    }
                }
            }
            has_l = has_l && left.next(l);
            has_r = has_r && right.next(r);
        }
        if (json_) {
            json.end_array().end_object();
            out += '\n';
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }

    // Record i of one side (a: A's) that has no partner in the other.
    void only(bool a, std::size_t i)
    {
        std::string out;
        if (json_) {
            JsonWriter json(out);
            json.begin_object().key("type").string(type_.name);
            position(json, a ? "a" : "b", i);
            json.key("only").string(a ? "a" : "b").end_object();
            out += '\n';
        } else {
            char text[96];
            std::snprintf(text, sizeof text, "# %s %s %" PRIu64 " at 0x%08" PRIX64 " only\n",
                          type_.name, a ? "A" : "B", std::uint64_t{i},
                          std::uint64_t{i} * type_.size);
            out = text;
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }

  private:
    void position(JsonWriter &json, const char *side, std::size_t i) const
    {
        json.key(std::string("index_") + side).number(std::uint64_t{i});
        json.key(std::string("offset_") + side).number(std::uint64_t{i} * type_.size);
    }
    std::string head(std::size_t i, std::size_t j) const
    {
        char text[128];
        std::snprintf(text, sizeof text,
                      "# %s A %" PRIu64 " at 0x%08" PRIX64 ", B %" PRIu64 " at 0x%08" PRIX64 "\n",
                      type_.name, std::uint64_t{i}, std::uint64_t{i} * type_.size, std::uint64_t{j},
                      std::uint64_t{j} * type_.size);
        return text;
    }

    const qax::RecordDescriptor &type_;
    bool json_;
    bool utf8_;
};

int run_diff(const DiffOptions &options)
{
    const qax::RecordDescriptor *type = qax::find_record_type(options.type);
    if (type == nullptr) {
        message("unknown record type '%s' ('qaxdbg types' lists them)", options.type.c_str());
        return kTrouble;
    }
    const qax::FieldRow *key = nullptr;
    if (!options.key.empty()) {
        for (const qax::FieldRow &row : type->rows) {
            if (options.key == row.name && qax::single_value(row)) {
                key = &row;
            }
        }
        if (key == nullptr) {
            std::string keys;
            for (const qax::FieldRow &row : type->rows) {
                if (qax::single_value(row)) {
                    keys += keys.empty() ? "" : ",";
                    keys += row.name;
                }
            }
            message("--key: no field '%s' of one value; the fields of %s that may be keys: %s",
                    options.key.c_str(), type->name, keys.c_str());
            return kTrouble;
        }
    }
    if (options.a == "-" && options.b == "-") {
        message("standard input can be only one of the two files");
        return kTrouble;
    }
    Records a;
    Records b;
    if (!read_records(options.a, *type, a) || !read_records(options.b, *type, b)) {
        return kTrouble;
    }

    Report report(*type, options.format == "json", utf8_captions(options.encoding));
    bool differ = false;
    const auto compare = [&](std::size_t i, std::size_t j) {
        if (std::memcmp(a.at(i), b.at(j), type->size) != 0) {
            report.differ(i, a.at(i), j, b.at(j));
            differ = true;
        }
    };
    if (key == nullptr) {
        const std::size_t common = std::min(a.count, b.count);
        for (std::size_t i = 0; i < common; ++i) {
            compare(i, i);
        }
        for (std::size_t i = common; i < a.count; ++i) {
            report.only(true, i);
        }
        for (std::size_t j = common; j < b.count; ++j) {
            report.only(false, j);
        }
        return differ || a.count != b.count ? kDiffer : kSame;
    }
    // By key: the n-th record of A with a value pairs with the n-th of B with it.
    std::map<std::int64_t, std::vector<std::size_t>> in_b;
    for (std::size_t j = b.count; j-- > 0;) {
        in_b[qax::member_value(*key, b.at(j))].push_back(j); // last first: taken from the back
    }
    std::vector<bool> paired(b.count, false);
    for (std::size_t i = 0; i < a.count; ++i) {
        auto found = in_b.find(qax::member_value(*key, a.at(i)));
        if (found == in_b.end() || found->second.empty()) {
            report.only(true, i);
            differ = true;
            continue;
        }
        const std::size_t j = found->second.back();
        found->second.pop_back();
        paired[j] = true;
        compare(i, j);
    }
    for (std::size_t j = 0; j < b.count; ++j) {
        if (!paired[j]) {
            report.only(false, j);
            differ = true;
        }
    }
    return differ ? kDiffer : kSame;
}

} // namespace

Command add_diff(CLI::App &app)
{
    auto options = std::make_shared<DiffOptions>();
    CLI::App *diff = app.add_subcommand("diff", "Compare the records of two files of one type");
    diff->add_option("TYPE", options->type, "Record type, in any case")->required()->type_name("");
    diff->add_option("A", options->a, "The first file; '-': standard input")
        ->required()
        ->type_name("");
    diff->add_option("B", options->b, "The second file")->required()->type_name("");
    diff->add_option("--key", options->key,
                     "Pair the records by this field's value (its JSON key), not by index")
        ->type_name("FIELD");
    diff->add_option("--format", options->format, "Output: text or json (one object per record)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
    diff->add_option("--encoding", options->encoding,
                     "Envelope captions in text: cp932, utf-8 or auto, as print's")
        ->type_name("ENC")
        ->check(CLI::IsMember(kEncodings));
    diff->footer(
        "For each pair of records that differ, '# TYPE A I at 0xOFFSET, B J at 0xOFFSET',\n"
        "then each printed line that differs, A's after '-', B's after '+'; a record\n"
        "with no partner is '# TYPE A I at 0xOFFSET only' (or B). JSON: one object per\n"
        "such record, "
        "{\"type\",\"index_a\",\"offset_a\",\"index_b\",\"offset_b\",\"lines\":[{\"line\",\n"
        "\"key\",\"label\",\"a\",\"b\"}...]} or {...,\"only\":\"a\"}. With --key, the n-th record "
        "of\n"
        "A with a value pairs with the n-th of B with it.\n"
        "Exit status: 0 the same, 1 different, 2 trouble (as cmp and diff).\n"
        "\n"
        "Examples:\n"
        "  qaxdbg diff V_FRAME good.bin bad.bin\n"
        "  qaxdbg diff V_ERR --key rqid --format json good.bin bad.bin");
    return {diff, [options] { return run_diff(*options); }};
}

} // namespace qaxdbg
