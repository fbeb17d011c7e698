// qaxdbg scan: the blocks the library wrote into a text log, read back as
// data, one JSON line each (or, for one type, as binary records).
#include "com/coauthinfo.hpp"
#include "commands.hpp"
#include "common.hpp"
#include "common/ascii_case.hpp"
#include "common/hex_digits.hpp"
#include "input/log_scan.hpp"
#include "input/text_source.hpp"
#include "json_writer.hpp"

#include <cinttypes>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace qaxdbg {
namespace {

struct ScanOptions {
    std::string file = "-";
    std::optional<std::string> type; // none: every block
    bool binary = false;
    bool verbose = false;
};

// The type names of blocks that are no records.
constexpr const char *kDumpType = "dump";
constexpr const char *kTimeType = "time";
constexpr const char *kCoauthinfoType = "COAUTHINFO";

// What --type asks for: a record type, dumps or times (nothing: every block).
struct Selection {
    const qax::RecordDescriptor *record = nullptr;
    bool dump = false;
    bool time = false;
    bool coauthinfo = false;
    bool all = true;
};

// The match of the selected record type in block, if it has one.
const qax::TypeMatch *selected(const Selection &selection, const qax::LogBlock &block)
{
    const auto *record = std::get_if<qax::RecordBlock>(&block.content);
    if (record == nullptr) {
        return nullptr;
    }
    if (selection.all || record->match->type == selection.record) {
        return record->match;
    }
    for (const qax::TypeMatch *other : record->also) {
        if (other->type == selection.record) {
            return other;
        }
    }
    return nullptr;
}

// The longer match cut short beside a record block, if it has one.
const qax::TypeMatch *cut_of(const qax::LogBlock &block)
{
    const auto *record = std::get_if<qax::RecordBlock>(&block.content);
    return record != nullptr ? record->cut : nullptr;
}

bool wanted(const Selection &selection, const qax::LogBlock &block)
{
    if (std::holds_alternative<qax::DumpBlock>(block.content)) {
        return selection.all || selection.dump;
    }
    if (std::holds_alternative<qax::TimeBlock>(block.content)) {
        return selection.all || selection.time;
    }
    if (std::holds_alternative<qax::CoauthinfoBlock>(block.content)) {
        return selection.all || selection.coauthinfo;
    }
    return selected(selection, block) != nullptr;
}

// The rows of a record that a partial match read in full.
qax::RecordDescriptor rows_read(const qax::RecordDescriptor &type, std::uint32_t rows)
{
    return {type.name, type.size, type.rows.first(rows), {}};
}

// Appends ,"key": to out.
void append_key(std::string &out, std::string_view key)
{
    out += ',';
    append_json_string(out, key);
    out += ':';
}

// {"line":..,"type":.. of a block, left open for more members.
void append_head(std::string &out, const qax::LogBlock &block, std::string_view type)
{
    out += "{\"line\":";
    append_json_number(out, block.line);
    append_key(out, "type");
    append_json_string(out, type);
}

// The fields of the rows of record that a partial match read in full.
void append_fields_read(std::string &out, const qax::RecordDescriptor &type, std::uint32_t rows,
                        const void *record)
{
    append_key(out, "fields");
    RecordJson(rows_read(type, rows))
        .append_fields(out, static_cast<const unsigned char *>(record));
}

std::string hex(std::span<const unsigned char> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) {
        text += qax::hex::kUpperDigits[b >> 4];
        text += qax::hex::kUpperDigits[b & 0xF];
    }
    return text;
}

void append_time(std::string &out, const qax::LogBlock &block, const qax::TimeBlock &time)
{
    const SYSTEMTIME &t = time.time;
    append_head(out, block, kTimeType);
    append_key(out, "layout");
    append_json_string(out, qax::time_layout_name(time.layout));
    append_key(out, "fields");
    char separator = '{';
    const auto member = [&](std::string_view name, WORD value) {
        out += separator;
        separator = ',';
        append_json_string(out, name);
        out += ':';
        append_json_number(out, std::uint64_t{value});
    };
    if (time.layout != qax::TimeLayout::time_of_day) {
        member("wYear", t.wYear);
        member("wMonth", t.wMonth);
        member("wDayOfWeek", t.wDayOfWeek);
        member("wDay", t.wDay);
    }
    if (time.layout != qax::TimeLayout::date) {
        member("wHour", t.wHour);
        member("wMinute", t.wMinute);
        member("wSecond", t.wSecond);
    }
    if (time.layout == qax::TimeLayout::time_of_day) {
        member("wMilliseconds", t.wMilliseconds);
    }
    out += separator == '{' ? "{}" : "}";
}

// The members by the names their labels give, the pointers as numbers, and
// the principal name's text (null for NULL).
void append_coauthinfo(std::string &out, const qax::LogBlock &block,
                       const qax::CoauthinfoBlock &coauthinfo)
{
    append_head(out, block, kCoauthinfoType);
    append_key(out, "fields");
    out += '{';
    for (std::size_t k = 0; k < block.lines; ++k) {
        if (k != 0) {
            out += ',';
        }
        append_json_string(out, qax::coauthinfo_member(k));
        out += ':';
        append_json_number(out, std::uint64_t{qax::coauthinfo_value(coauthinfo.members, k)});
    }
    out += '}';
    if (block.lines > qax::kCoauthinfoPrincipalLine) {
        append_key(out, "principal_name");
        if (coauthinfo.principal_name) {
            // In the printing program's encoding: bytes that are not UTF-8
            // become U+FFFD.
            append_json_string_replacing(out, *coauthinfo.principal_name);
        } else {
            out += "null";
        }
    }
}

// One JSON line per block, with the JSON of each record type made once.
class BlockJson {
  public:
    explicit BlockJson(const Selection &selection) : selection_(selection)
    {
    }

    // The block's line, without its line end, into out (emptied first).
    void write(std::string &out, const qax::LogBlock &block)
    {
        out.clear();
        if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
            char address[9];
            std::snprintf(address, sizeof address, "%08" PRIX32, dump->address);
            append_head(out, block, kDumpType);
            append_key(out, "address");
            append_json_string(out, address);
            append_key(out, "bytes");
            append_json_string(out, hex(dump->bytes));
        } else if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
            append_time(out, block, *time);
        } else if (const auto *coauthinfo = std::get_if<qax::CoauthinfoBlock>(&block.content)) {
            append_coauthinfo(out, block, *coauthinfo);
        } else {
            append_record(out, block, std::get<qax::RecordBlock>(block.content),
                          *selected(selection_, block));
        }
        if (block.partial()) {
            out += ",\"partial\":true";
            append_key(out, "broke");
            append_json_number(out, block.broke);
        }
        if (const qax::TypeMatch *cut = cut_of(block)) {
            append_key(out, "cut");
            out += "{\"type\":";
            append_json_string(out, cut->type->name);
            append_key(out, "broke");
            append_json_number(out, block.line + cut->lines);
            out += '}';
        }
        out += '}';
    }

  private:
    // {"line":..,"type":..,"fields":.. of print --format json, with what a
    // partial match read and the other types that match.
    void append_record(std::string &out, const qax::LogBlock &block, const qax::RecordBlock &record,
                       const qax::TypeMatch &match)
    {
        const qax::RecordDescriptor &type = *match.type;
        const unsigned char *bytes = match.bytes.data();
        if (match.complete) {
            records_.try_emplace(&type, type).first->second.append_open(out, block.line, bytes);
        } else {
            append_head(out, block, type.name);
            append_fields_read(out, type, match.rows, bytes);
            // A carrier cut short inside the record it carries.
            qax::Carried carried{};
            if (match.rows == type.rows.size() && qax::carried_by(type, bytes, carried)) {
                append_key(out, "caption");
                append_json_string_replacing(out, carried.caption);
                if (carried.type != nullptr) {
                    append_key(out, "record");
                    out += "{\"type\":";
                    append_json_string(out, carried.type->name);
                    append_fields_read(out, *carried.type, match.carried_rows,
                                       bytes + carried.offset);
                    out += '}';
                }
            }
        }
        if (!record.also.empty()) {
            append_key(out, "also");
            char separator = '[';
            for (const qax::TypeMatch *other : record.also) {
                out += separator;
                separator = ',';
                append_json_string(out, other->type->name);
            }
            out += ']';
        }
    }

    const Selection &selection_;
    std::map<const qax::RecordDescriptor *, RecordJson> records_;
};

void write_binary(const qax::LogBlock &block, const Selection &selection)
{
    if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
        std::fwrite(dump->bytes.data(), 1, dump->bytes.size(), stdout);
    } else if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
        std::fwrite(&time->time, sizeof time->time, 1, stdout);
    } else if (const qax::TypeMatch *match = selected(selection, block)) {
        std::fwrite(match->bytes.data(), 1, match->bytes.size(), stdout);
    }
    // A COAUTHINFO is refused before the scan: its pointers mean nothing here.
}

// The block as --type sees it: where the selected type is the longer match
// cut short beside a complete block of another type (a V_WRTSC cut after its
// third line, whose first line is a whole V_DEFRSC), that type's own block,
// cut short; else the block itself.
qax::LogBlock as_selected(const Selection &selection, const qax::LogBlock &block)
{
    const qax::TypeMatch *cut = cut_of(block);
    if (selection.all || cut == nullptr || cut->type != selection.record) {
        return block;
    }
    qax::LogBlock own = block;
    own.content = qax::RecordBlock{cut, {}, nullptr};
    own.lines = cut->lines;
    own.broke = block.line + cut->lines;
    return own;
}

void report_passed_over(void *context, std::uint64_t line, std::string_view text)
{
    message_with(text, "%s:%" PRIu64 ": passed over: ", static_cast<const Input *>(context)->name(),
                 line);
}

int run_scan(const ScanOptions &options)
{
    Selection selection;
    if (options.type) {
        selection.all = false;
        selection.dump = qax::ascii::equal_ignoring_case(*options.type, kDumpType);
        selection.time = qax::ascii::equal_ignoring_case(*options.type, kTimeType);
        selection.coauthinfo = qax::ascii::equal_ignoring_case(*options.type, kCoauthinfoType);
        selection.record = qax::find_record_type(*options.type);
        if (!selection.dump && !selection.time && !selection.coauthinfo &&
            selection.record == nullptr) {
            message("unknown block type '%s' (dump, time, COAUTHINFO or a record type: 'qaxdbg "
                    "types')",
                    options.type->c_str());
            return kBadUsage;
        }
        if (selection.coauthinfo && options.binary) {
            message("--binary: a COAUTHINFO holds pointers of the program that printed it");
            return kBadUsage;
        }
    } else if (options.binary) {
        message("--binary needs --type: the records of one type go back to back");
        return kBadUsage;
    }
    Input input(options.file);
    if (input.file() == nullptr) {
        return kBadData;
    }
    qax::FileSource file(input.file());
    // A log may be UTF-16 (as Windows PowerShell writes with ">").
    qax::TextSource text(file);
    qax::LogScanner scanner(text);
    if (options.verbose) {
        scanner.on_passed_over(&report_passed_over, &input);
    }
    bool cut = false;
    BlockJson json(selection);
    std::string line;
    qax::LogBlock scanned;
    while (scanner.next(scanned)) {
        const qax::LogBlock block = as_selected(selection, scanned);
        if (!wanted(selection, block)) {
            continue;
        }
        if (block.partial() || cut_of(block) != nullptr) {
            cut = true;
        }
        if (!options.binary) {
            json.write(line, block);
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
        } else if (block.partial()) {
            message("%s:%" PRIu64 ": %s cut short: line %" PRIu64 " does not go on with it",
                    input.name(), block.line, options.type->c_str(), block.broke);
        } else {
            write_binary(block, selection);
        }
        if (const qax::TypeMatch *longer = cut_of(block); options.binary && longer != nullptr) {
            message("%s:%" PRIu64 ": a %s cut short at line %" PRIu64 " begins here too",
                    input.name(), block.line, longer->type->name, block.line + longer->lines);
        }
        if (output_failed()) {
            return kBadData;
        }
    }
    if (scanner.failed()) {
        if (const qax::TextError *error = text.error()) {
            char what[160];
            qax::format_text_error(what, sizeof what, *error);
            message("%s:%s", input.name(), what);
        } else {
            message("%s: read error: %s", input.name(), std::strerror(file.error()));
        }
        return kBadData;
    }
    return cut ? kBadData : kSuccess;
}

} // namespace

Command add_scan(CLI::App &app)
{
    auto options = std::make_shared<ScanOptions>();
    CLI::App *scan =
        app.add_subcommand("scan", "Find the library's blocks in a text log and read them back");
    scan->add_option("FILE", options->file, "Input log; '-' or none: standard input")
        ->type_name("");
    scan->add_option("--type", options->type,
                     "Only blocks of this type: a record type, dump, time or COAUTHINFO")
        ->type_name("TYPE");
    scan->add_flag("--binary", options->binary,
                   "With --type: write the blocks' bytes back to back, as binary records");
    scan->add_flag("--verbose", options->verbose,
                   "List the lines passed over, with their numbers, on standard error");
    scan->footer("One JSON line per block: line, type, fields (as 'print --format json'),\n"
                 "also (other types that match), partial and broke (a block cut short;\n"
                 "the exit status is then 1), cut (a longer match of another type that\n"
                 "was cut short; exit status 1). Dumps: address and bytes in hex, 4096 bytes\n"
                 "at most a line. Times: layout and the members shown. COAUTHINFO:\n"
                 "the members and principal_name.\n"
                 "\n"
                 "Examples:\n"
                 "  qaxdbg scan app.log\n"
                 "  qaxdbg scan app.log --type V_FRAME --binary | qaxdbg print V_FRAME -");
    return {scan, [options] { return run_scan(*options); }};
}

} // namespace qaxdbg
