// qaxdbg scan: the blocks the library wrote into a text log, read back as
// data, one JSON line each (or, for one type, as binary records).
#include "com/coauthinfo.hpp"
#include "commands.hpp"
#include "common.hpp"
#include "common/ascii_case.hpp"
#include "input/log_scan.hpp"
#include "input/text_source.hpp"
#include "json_writer.hpp"
#include "progress.hpp"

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
    ProgressOptions progress;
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
qax::RecordDescriptor rows_read(const qax::RecordDescriptor &type, std::uint32_t from,
                                std::uint32_t rows)
{
    return {type.name, type.size, type.rows.subspan(from, rows > from ? rows - from : 0), {}};
}

// "line":..,"type":.. of a block, as the first members of json's object.
void write_head(JsonWriter &json, const qax::LogBlock &block, std::string_view type)
{
    json.key("line").number(block.line);
    json.key("type").string(type);
}

// "fields" of the rows of record that a partial match read in full.
void write_fields_read(JsonWriter &json, const qax::RecordDescriptor &type, std::uint32_t from,
                       std::uint32_t rows, const void *record)
{
    RecordJson(rows_read(type, from, rows))
        .write_fields(json, static_cast<const unsigned char *>(record));
}

void write_time(JsonWriter &json, const qax::LogBlock &block, const qax::TimeBlock &time)
{
    const SYSTEMTIME &t = time.time;
    write_head(json, block, kTimeType);
    json.key("layout").string(qax::time_layout_name(time.layout));
    json.key("fields").begin_object();
    if (time.layout != qax::TimeLayout::time_of_day) {
        json.key("wYear").number(t.wYear);
        json.key("wMonth").number(t.wMonth);
        json.key("wDayOfWeek").number(t.wDayOfWeek);
        json.key("wDay").number(t.wDay);
    }
    if (time.layout != qax::TimeLayout::date) {
        json.key("wHour").number(t.wHour);
        json.key("wMinute").number(t.wMinute);
        json.key("wSecond").number(t.wSecond);
    }
    if (time.layout == qax::TimeLayout::time_of_day) {
        json.key("wMilliseconds").number(t.wMilliseconds);
    }
    json.end_object();
}

// The members by the names their labels give, the pointers as numbers, and
// the principal name's text (null for NULL).
void write_coauthinfo(JsonWriter &json, const qax::LogBlock &block,
                      const qax::CoauthinfoBlock &coauthinfo)
{
    write_head(json, block, kCoauthinfoType);
    json.key("fields").begin_object();
    for (std::size_t k = 0; k < block.lines; ++k) {
        json.key(qax::coauthinfo_member(k)).number(coauthinfo.values[k]);
    }
    json.end_object();
    if (block.lines > qax::kCoauthinfoPrincipalLine) {
        json.key("principal_name");
        if (coauthinfo.principal_name) {
            // In the printing program's encoding: bytes that are not UTF-8
            // become U+FFFD.
            json.string_replacing(*coauthinfo.principal_name);
        } else {
            json.null();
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
        JsonWriter json(out);
        json.begin_object();
        if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
            // The address's four bytes, most significant first.
            const std::uint32_t a = dump->address;
            const unsigned char address[] = {
                static_cast<unsigned char>(a >> 24), static_cast<unsigned char>(a >> 16),
                static_cast<unsigned char>(a >> 8), static_cast<unsigned char>(a)};
            write_head(json, block, kDumpType);
            json.key("address").hex(address);
            json.key("bytes").hex(dump->bytes);
        } else if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
            write_time(json, block, *time);
        } else if (const auto *coauthinfo = std::get_if<qax::CoauthinfoBlock>(&block.content)) {
            write_coauthinfo(json, block, *coauthinfo);
        } else {
            write_record(json, block, std::get<qax::RecordBlock>(block.content),
                         *selected(selection_, block));
        }
        if (block.partial()) {
            json.key("partial").boolean(true);
            json.key("broke").number(block.broke);
        }
        if (const qax::TypeMatch *match = selected(selection_, block);
            match != nullptr && match->first_line > 0) {
            json.key("headless").boolean(true);
            json.key("first_row").number(std::uint64_t{match->first_line});
        }
        json.end_object();
    }

  private:
    // "line","type","fields" of print --format json, with what a partial
    // match read and the other types that match.
    void write_record(JsonWriter &json, const qax::LogBlock &block, const qax::RecordBlock &record,
                      const qax::TypeMatch &match)
    {
        const qax::RecordDescriptor &type = *match.type;
        const unsigned char *bytes = match.bytes.data();
        if (match.complete) {
            const RecordJson &record_json = records_.try_emplace(&type, type).first->second;
            json.key("line").number(block.line);
            record_json.write_type(json);
            record_json.write_fields(json, bytes);
        } else {
            write_head(json, block, type.name);
            write_fields_read(json, type, match.row_from, match.rows, bytes);
            // A carrier cut short inside the record it carries.
            qax::Carried carried{};
            if (match.rows == type.rows.size() && qax::carried_by(type, bytes, carried)) {
                json.key("caption").string_replacing(carried.caption);
                if (carried.type != nullptr) {
                    json.key("record").begin_object();
                    json.key("type").string(carried.type->name);
                    write_fields_read(json, *carried.type, 0, match.carried_rows,
                                      bytes + carried.offset);
                    json.end_object();
                }
            }
        }
        // The other types that read the same lines completely: beside the
        // block's own, or, where --type chose one of them, the others.
        if (!record.also.empty()) {
            json.key("also").begin_array();
            if (record.match != &match) {
                json.string(record.match->type->name);
            }
            for (const qax::TypeMatch *other : record.also) {
                if (other != &match) {
                    json.string(other->type->name);
                }
            }
            json.end_array();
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
    Progress progress(options.progress, input.bytes_left());
    qax::FileSource file(input.file());
    MeteredSource metered(file, progress);
    // A log may be UTF-16 (as Windows PowerShell writes with ">").
    qax::TextSource text(metered);
    qax::LogScanner scanner(text);
    if (options.verbose) {
        scanner.on_passed_over(&report_passed_over, &input);
    }
    bool cut = false;
    bool found = false;
    BlockJson json(selection);
    std::string line;
    qax::LogBlock scanned;
    while (scanner.next(scanned)) {
        const qax::LogBlock &block = scanned;
        if (!wanted(selection, block)) {
            continue;
        }
        found = true;
        if (block.partial()) {
            cut = true;
        }
        if (!options.binary) {
            json.write(line, block);
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
        } else if (const qax::TypeMatch *match = selected(selection, block);
                   match != nullptr && match->first_line > 0) {
            message("%s:%" PRIu64
                    ": %s without its first lines: the block begins at its line %" PRIu32,
                    input.name(), block.line, match->type->name, match->first_line);
        } else if (block.partial()) {
            message("%s:%" PRIu64 ": %s cut short: line %" PRIu64 " does not go on with it",
                    input.name(), block.line, options.type->c_str(), block.broke);
        } else {
            write_binary(block, selection);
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
    if (!found) {
        message("%s: no block found", input.name());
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
    add_progress_options(*scan, options->progress);
    scan->footer("One JSON line per block: line, type, fields (as 'print --format json'),\n"
                 "also (other types that read the same lines completely), partial and\n"
                 "broke (a block cut short; the exit status is then 1), headless and\n"
                 "first_row (a record whose first lines are missing or damaged, from its\n"
                 "line first_row on). Dumps: address and bytes in hex, in pieces cut at\n"
                 "multiples of 4096. Times: layout and the members shown. COAUTHINFO:\n"
                 "the members and principal_name. No block found: exit status 1.\n"
                 "\n"
                 "Examples:\n"
                 "  qaxdbg scan app.log\n"
                 "  qaxdbg scan app.log --type V_FRAME --binary | qaxdbg print V_FRAME -");
    return {scan, [options] { return run_scan(*options); }};
}

} // namespace qaxdbg
