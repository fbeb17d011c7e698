// qaxdbg scan: the blocks the library wrote into a text log, read back as
// data, one JSON line each (or, for one type, as binary records).
#include "com/coauthinfo.hpp"
#include "commands.hpp"
#include "common.hpp"
#include "common/ascii_case.hpp"
#include "follow.hpp"
#include "input/log_scan.hpp"
#include "input/text_source.hpp"
#include "json_writer.hpp"
#include "print_output.hpp"
#include "progress.hpp"
#include "scan_jobs.hpp"

#include <cinttypes>
#include <cstdarg>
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
    std::string jobs = "0";        // 0: the default of default_jobs
    std::string chunk_bytes = "0"; // 0: by the log's size
    bool follow = false;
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
    const std::size_t first = coauthinfo.first_line;
    for (std::size_t k = first; k < first + block.lines; ++k) {
        json.key(qax::coauthinfo_member(k)).number(coauthinfo.values[k]);
    }
    json.end_object();
    if (first <= qax::kCoauthinfoPrincipalLine &&
        first + block.lines > qax::kCoauthinfoPrincipalLine) {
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
        if (const std::uint32_t first = first_line(block); first > 0) {
            json.key("headless").boolean(true);
            json.key("first_row").number(std::uint64_t{first});
        }
        json.end_object();
    }

  private:
    // The line of its record or COAUTHINFO a block begins at: 0, or k > 0
    // of a headless block.
    std::uint32_t first_line(const qax::LogBlock &block) const
    {
        if (const auto *coauthinfo = std::get_if<qax::CoauthinfoBlock>(&block.content)) {
            return coauthinfo->first_line;
        }
        const qax::TypeMatch *match = selected(selection_, block);
        return match != nullptr ? match->first_line : 0;
    }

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

void write_binary(const qax::LogBlock &block, const Selection &selection, ScanSteps &steps)
{
    const auto bytes = [&](const void *data, std::size_t size) {
        steps.out(std::string_view(static_cast<const char *>(data), size));
    };
    if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
        bytes(dump->bytes.data(), dump->bytes.size());
    } else if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
        bytes(&time->time, sizeof time->time);
    } else if (const qax::TypeMatch *match = selected(selection, block)) {
        bytes(match->bytes.data(), match->bytes.size());
    }
    // A COAUTHINFO is refused before the scan: its pointers mean nothing here.
}

// A message's text (after "qaxdbg: ") for steps.
void note(ScanSteps &steps, const char *format, ...) __attribute__((format(printf, 2, 3)));
void note(ScanSteps &steps, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    steps.note(text);
}

// What scan writes for each block and line passed over.
class Renderer final : public ScanRenderer {
  public:
    Renderer(const ScanOptions &options, const Selection &selection, const char *name)
        : options_(options), selection_(selection), name_(name), json_(selection)
    {
    }

    ScanStep block(const qax::LogBlock &block, ScanSteps &steps) override
    {
        ScanStep step;
        if (!wanted(selection_, block)) {
            return step;
        }
        step.block = true;
        step.bad = block.partial();
        if (!options_.binary) {
            json_.write(line_, block);
            line_ += '\n';
            steps.out(line_);
        } else if (const qax::TypeMatch *match = selected(selection_, block);
                   match != nullptr && match->first_line > 0) {
            note(steps,
                 "%s:%" PRIu64
                 ": %s without its first lines: the block begins at its line %" PRIu32,
                 name_, block.line, match->type->name, match->first_line);
        } else if (block.partial()) {
            note(steps, "%s:%" PRIu64 ": %s cut short: line %" PRIu64 " does not go on with it",
                 name_, block.line, options_.type->c_str(), block.broke);
        } else {
            write_binary(block, selection_, steps);
        }
        return step;
    }

    void passed_over(std::uint64_t line, std::string_view text, ScanSteps &steps) override
    {
        if (options_.verbose) {
            char number[32];
            std::snprintf(number, sizeof number, ":%" PRIu64 ": passed over: ", line);
            line_.assign(name_);
            line_ += number;
            line_ += text;
            steps.note(line_);
        }
    }

  private:
    const ScanOptions &options_;
    const Selection &selection_;
    const char *name_;
    BlockJson json_;
    std::string line_;
};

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
    // A followed log has no size to come, and is scanned on one thread.
    Progress progress(options.progress, options.follow ? std::nullopt : input.bytes_left());
    const ScanRendererFactory renderers = [&] {
        return std::make_unique<Renderer>(options, selection, input.name());
    };
    unsigned jobs = static_cast<unsigned>(*parse_number(options.jobs));
    if (jobs == 0) {
        jobs = default_jobs(input.file(), 0);
    }
    if (!options.follow && jobs > 1 && scans_on_threads(input)) {
        return scan_on_threads(input, jobs, *parse_number(options.chunk_bytes), renderers,
                               progress);
    }
    qax::FileSource file(input.file());
    std::unique_ptr<FollowSource> follow;
    if (options.follow) {
        catch_interrupt();
        // Each line reaches the scanner as soon as it is written.
        follow = std::make_unique<FollowSource>(
            input.file(), options.file == "-" ? "" : options.file, FollowSource::Fill::some);
    }
    // A log read from a regular file is written some 64 KiB at a time (a log
    // of one-line records made a write a line), or every few thousand steps
    // (lines passed over and blocks of other types write nothing, and must
    // not pile up); other input, and a followed log above all, a block at a
    // time.
    const bool batched = !options.follow && input.bytes_left().has_value();
    MeteredSource metered(follow ? static_cast<qax::ByteSource &>(*follow) : file, progress);
    const std::unique_ptr<ScanRenderer> renderer = renderers();
    ScanSteps steps;
    ScanTally tally;
    for (;;) {
        // A log may be UTF-16 (as Windows PowerShell writes with ">").
        qax::TextSource text(metered);
        qax::LogScanner scanner(text);
        constexpr std::size_t kBatchBytes = std::size_t{64} * 1024;
        constexpr std::size_t kBatchSteps = 4096;
        if (!scan_steps(scanner, *renderer, steps, Carries::left_out,
                        [&](ScanSteps &step) {
                            return (batched && step.bytes() < kBatchBytes &&
                                    step.size() < kBatchSteps) ||
                                   write_steps(step, tally);
                        }) ||
            !write_steps(steps, tally)) {
            return kBadData; // the output failed
        }
        if (scanner.failed()) {
            if (const qax::TextError *error = text.error()) {
                char what[160];
                qax::format_text_error(what, sizeof what, *error);
                message("%s:%s", input.name(), what);
            } else {
                message("%s: read error: %s", input.name(),
                        std::strerror(follow ? follow->error() : file.error()));
            }
            return kBadData;
        }
        if (follow && follow->interrupted()) {
            // Ctrl-C: the blocks so far are out; one it cut short was
            // reported as such, as at the end of any log.
            return tally.bad ? kBadData : kSuccess;
        }
        if (follow && follow->restarted() != nullptr) {
            // The file's old text ended as a log does; the new one is
            // scanned from its first line.
            message("%s: %s; reading it from its start", input.name(), follow->restarted());
            continue;
        }
        break;
    }
    return tally.status(input);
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
    scan->add_option("-j,--jobs", options->jobs,
                     "Threads that scan the log (default: the cores for a regular file of "
                     "1 MiB or more, else 1)")
        ->type_name("N")
        ->check(number_check(kMaxJobs));
    scan->add_flag("--follow", options->follow,
                   "Keep reading as the log grows, as tail -F does: each block as soon as it is "
                   "complete, a truncated or replaced log again from its start, on one thread "
                   "(-j is ignored); Ctrl-C ends");
    // Log bytes per chunk of the threads, for tests of the seams.
    scan->add_option("--chunk-bytes", options->chunk_bytes)
        ->group("")
        ->check(number_check(kMaxScanChunkBytes));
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
