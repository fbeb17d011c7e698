// qaxdbg scan: the blocks the library wrote into a text log, read back as
// data, one JSON line each (or, for one type, as binary records).
#include "commands.hpp"
#include "exit_status.hpp"
#include "input_file.hpp"
#include "numbers.hpp"
#include "prefix_option.hpp"
#include "print_output.hpp"
#include "progress.hpp"
#include "scan/log_scanner.hpp"
#include "scan_output.hpp"
#include "scan_threads.hpp"
#include "source_stack.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qaxdbg {
namespace {

struct ScanOptions {
    std::vector<std::string> files;  // none: standard input
    std::optional<std::string> type; // none: every block
    bool binary = false;
    std::string format = "json";
    bool verbose = false;
    ProgressOptions progress;
    std::string jobs = "0";        // 0: the default of default_jobs
    std::string chunk_bytes = "0"; // 0: by the log's size
    bool follow = false;
    std::optional<std::string> prefix; // a logger's, before each line
};

// The steps of a one-thread scan, written as they come: a log read from a
// regular file some 64 KiB at a time (a log of one-line records made a
// write a line), or every few thousand steps (lines passed over and blocks
// of other types write nothing, and must not pile up); other input, and a
// followed log above all, a step at a time. Its source (FollowSource)
// flushes standard output before it waits for input: every block decided
// reaches the output before the scan waits, in writes as large as the input
// runs ahead.
class WrittenSteps final : public qax::ScanSink {
  public:
    WrittenSteps(StepRenderer &renderer, bool batched) : renderer_(renderer), batched_(batched)
    {
        renderer_.target(steps_);
    }
    bool block(const qax::LogBlock &block) override
    {
        renderer_.block(block);
        return stepped();
    }
    bool passed_over(std::uint64_t line, std::string_view text) override
    {
        renderer_.passed_over(line, text);
        return stepped();
    }
    bool rest_passed_over(std::uint64_t line, std::size_t column, std::string_view text) override
    {
        renderer_.rest_passed_over(line, column, text);
        return stepped();
    }
    // Writes what is held; false when the output failed.
    bool flush()
    {
        const bool written = write_steps(steps_, 0, steps_.size(), tally_);
        steps_.clear();
        return written;
    }
    const ScanTally &tally() const
    {
        return tally_;
    }

  private:
    static constexpr std::size_t kBatchBytes = std::size_t{64} * 1024;
    static constexpr std::size_t kBatchSteps = 4096;

    bool stepped()
    {
        return (batched_ && steps_.bytes() < kBatchBytes && steps_.size() < kBatchSteps) || flush();
    }

    StepRenderer &renderer_;
    bool batched_;
    ScanSteps steps_;
    ScanTally tally_;
};

// How the scan of one log ended.
struct LogEnd {
    int failure = kSuccess; // else the exit status after a message: a read error, bad text
    bool interrupted = false;
};

// Scans the log of input (named path on the command line), counting its
// steps in tally. file: the name its JSON lines give, in a scan of several;
// prefix: the logger's prefix its lines have, taken off.
LogEnd scan_log(const ScanOptions &options, const Selection &selection, Input &input,
                const std::string &path, const std::string *file, const qax::LinePrefix *prefix,
                ScanTally &tally)
{
    // A followed log has no size to come, and is scanned on one thread.
    Progress progress(options.progress, options.follow ? std::nullopt : input.bytes_left());
    const auto renderer = [&] {
        return std::make_unique<StepRenderer>(selection, options.binary, options.verbose,
                                              input.name(), file, prefix != nullptr);
    };
    unsigned jobs = static_cast<unsigned>(*parse_number(options.jobs));
    if (jobs == 0) {
        jobs = default_jobs(input.file(), 0);
    }
    if (!options.follow && jobs > 1 && scans_on_threads(input)) {
        return {scan_on_threads(input, jobs, *parse_number(options.chunk_bytes), renderer, progress,
                                prefix, tally)};
    }
    // Each line of a followed log, a pipe or a terminal reaches the scanner
    // as soon as it is written, and each block leaves as soon as it is known.
    const bool regular = input.bytes_left().has_value();
    const SourceStack::Follow follow = options.follow ? SourceStack::Follow::some
                                       : regular      ? SourceStack::Follow::no
                                                      : SourceStack::Follow::arriving;
    SourceStack sources(input, path, SourceStack::Reads::text, follow, progress);
    // A compressed log is decompressed as it is read, on this thread.
    if (sources.follows_compressed()) {
        return {kBadUsage};
    }
    const std::unique_ptr<StepRenderer> render = renderer();
    WrittenSteps steps(*render, follow == SourceStack::Follow::no);
    LogEnd end;
    for (;;) {
        qax::LogScanner scanner(sources.source(), prefix);
        const bool written = scanner.scan(steps) && steps.flush();
        tally = steps.tally(); // of every start of a followed file
        if (!written) {
            end.failure = kTrouble; // the output failed
            return end;
        }
        end.failure = std::max(end.failure, sources.report_damage());
        if (scanner.failed()) {
            end.failure = sources.report_failure();
            return end;
        }
        if (sources.interrupted()) {
            // Ctrl-C: the blocks so far are out; one it cut short was
            // reported as such, as at the end of any log.
            end.interrupted = true;
            return end;
        }
        // A restarted file's old text ended as a log does; the new one is
        // scanned from its first line.
        if (!sources.restarted()) {
            return end;
        }
    }
}

int run_scan(const ScanOptions &options)
{
    const std::optional<Selection> selection =
        select_blocks(options.type, options.binary, options.format == "csv");
    if (!selection) {
        return kBadUsage;
    }
    const std::vector<std::string> paths =
        options.files.empty() ? std::vector<std::string>{"-"} : options.files;
    const bool several = paths.size() > 1;
    if (several && options.follow) {
        message("--follow reads one log, not %u", static_cast<unsigned>(paths.size()));
        return kBadUsage;
    }
    if (selection->csv) {
        // The header first, whatever follows.
        const std::string header = scan_csv_header(*selection, several);
        std::fwrite(header.data(), 1, header.size(), stdout);
    }
    const std::optional<qax::LinePrefix> prefix = line_prefix(options.prefix);
    // One log after another, as a rotated set is read oldest first: each
    // scanned on its own, its lines numbered from 1, no block across two.
    ScanTally all;
    int status = kSuccess;
    std::string one;                                    // the name of the one log
    std::vector<std::unique_ptr<Input>> without_blocks; // for "no block found"
    for (const std::string &path : paths) {
        auto input = std::make_unique<Input>(path);
        if (input->file() == nullptr) {
            status = kTrouble;
            continue;
        }
        one = input->name();
        ScanTally tally;
        const LogEnd end = scan_log(options, *selection, *input, path, several ? &path : nullptr,
                                    prefix ? &*prefix : nullptr, tally);
        all += tally;
        if (end.failure != kSuccess) {
            status = std::max(status, end.failure);
            if (end.failure == kTrouble && output_failed()) {
                return kTrouble;
            }
        }
        if (end.interrupted) {
            // A followed log: no block yet is no fault.
            all.sum_up(one.c_str());
            return std::max(status, all.bad() ? int{kBadData} : int{kSuccess});
        }
        if (tally.blocks == 0 && end.failure == kSuccess) {
            without_blocks.push_back(std::move(input));
        }
    }
    if (all.blocks == 0) {
        for (const auto &input : without_blocks) {
            report_no_block(*input);
        }
        return std::max(status, int{kBadData});
    }
    all.sum_up(several ? (std::to_string(paths.size()) + " logs").c_str() : one.c_str());
    return std::max(status, all.bad() ? int{kBadData} : int{kSuccess});
}

} // namespace

Command add_scan(CLI::App &app)
{
    auto options = std::make_shared<ScanOptions>();
    CLI::App *scan =
        app.add_subcommand("scan", "Find the library's blocks in a text log and read them back");
    scan->add_option("FILE", options->files,
                     "Input logs, read one after another (a rotated set oldest first); '-' or "
                     "none: standard input")
        ->type_name("");
    scan->add_option("--type", options->type,
                     "Only blocks of this type: a record type, dump, time or COAUTHINFO")
        ->type_name("TYPE");
    scan->add_flag("--binary", options->binary,
                   "With --type: write the blocks' bytes back to back, as binary records");
    scan->add_option("--format", options->format,
                     "Output: json (a line per block), or with --type csv (a header, then a "
                     "line per block)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"json", "csv"}));
    add_prefix_option(*scan, options->prefix,
                      "Take a logger's prefix off each line first: syslog ('Jan  4 14:00:00 "
                      "host tag[pid]: '), iso ('2027-01-04T14:00:00+01:00 host tag[pid]: ') or "
                      "regex:PATTERN (its longest match)");
    scan->add_flag("--verbose", options->verbose,
                   "List the lines passed over, with their numbers (the rest of a "
                   "time's line: line:column), on standard error");
    add_progress_options(*scan, options->progress);
    scan->add_option("-j,--jobs", options->jobs,
                     "Threads that scan the log (default: the cores for a regular file of "
                     "1 MiB or more, else 1)")
        ->type_name("N")
        ->check(number_check(kMaxJobs));
    scan->add_flag("--follow", options->follow,
                   "Keep reading as the log grows, as tail -F does: each block as soon as it is "
                   "known (at the end of a log quiet for 250 ms, unless a further line could "
                   "change it), a truncated or replaced log again from its start, on one thread "
                   "(-j is ignored); Ctrl-C ends");
    // Log bytes per chunk of the threads, for tests of the seams.
    scan->add_option("--chunk-bytes", options->chunk_bytes)
        ->group("")
        ->check(number_check(qax::ChunkPlan::kMaxChunkBytes));
    scan->footer("One JSON line per block: line, type, fields (as 'print --format json'),\n"
                 "also (other types that read the same lines completely), partial and\n"
                 "broke (a block cut short), headless and\n"
                 "first_line (a record whose first lines are missing or damaged, from its\n"
                 "line first_line on). A record is read past lines that are not its own\n"
                 "(other output, other threads' records; each of its lines within 1024 of\n"
                 "the one before): last_line and skipped (the lines between not its own);\n"
                 "one whose lines another block could have is partial and ambiguous.\n"
                 "A line that begins with a record's first label\n"
                 "(the text before its first number) but does not read back is a partial\n"
                 "block of that type (the first in 'qaxdbg types' order; also: the others\n"
                 "of that label). Dumps: address and bytes in hex, in pieces cut at\n"
                 "multiples of 4096. Times: layout and the members shown; a time has no\n"
                 "line end: the rest of its line is read as what follows (a dump, a\n"
                 "record, a time) or is text passed over. A time's last member may run on\n"
                 "into digits after it (%0Nd: N to 5 digits, a leading 0 only with N): of\n"
                 "the readings, the first whose rest begins a block wins, else the\n"
                 "fewest digits. COAUTHINFO:\n"
                 "the members and principal_name. Several logs: each line begins with its\n"
                 "log's name as file (CSV: a file column), lines numbered in each log.\n"
                 "--prefix: each line's logger prefix is taken off (tabs expanded first);\n"
                 "a block adds prefix, its first line's; lines of two writers (host\n"
                 "tag[pid]) never join; a journalctl '[N blob data]' line is reported\n"
                 "(exit status 1): run journalctl -a. A regex is an ERE (literals, ., [],\n"
                 "* + ? {m,n}, |, groups), its longest match at the line's start, at most\n"
                 "1024 bytes and 4096 states; a line costs at most states x bytes.\n"
                 "--format csv (with --type): a header, then a line per block: line, the\n"
                 "columns of print --format csv (a dump: address and bytes; a time: layout\n"
                 "and every layout's members), partial; what a partial block did not read\n"
                 "is empty.\n"
                 "Lines end in LF or CRLF (a lone CR ends none). Tabs stand for spaces to\n"
                 "8-column stops, and a line may lack the spaces it ended in (an editor's).\n"
                 "A bad UTF-16 unit damages its line (reported, exit status 1); the scan goes on.\n"
                 "A log compressed by gzip, xz or zstd (known by its first bytes) is read\n"
                 "decompressed, on one thread (-j is ignored), and not with --follow.\n"
                 "A pipe or a terminal is read as it is written, each block written as\n"
                 "soon as it is known, as with --follow (a block at the end of what was\n"
                 "written once nothing came for 250 ms, unless a further line could change\n"
                 "it: a V_DEFRSC may begin a V_DEFSC); a regular file's output is batched.\n"
                 "Exit status: 0 every block complete; 1 a block partial or headless, no block\n"
                 "found (an empty input too), or text that cannot be decoded; 2 trouble (a\n"
                 "missing or unreadable input, a read or write error) or bad usage.\n"
                 "\n"
                 "Examples:\n"
                 "  qaxdbg scan app.log\n"
                 "  qaxdbg scan app.log --type V_FRAME --binary | qaxdbg print V_FRAME -\n"
                 "  qaxdbg scan app.log --type V_ERR --format csv > errors.csv\n"
                 "  journalctl -a -t app | qaxdbg scan --prefix syslog\n"
                 "  qaxdbg scan --prefix 'regex:[0-9:]+ app: ' app.log\n"
                 "  qaxdbg scan app.log.2.gz app.log.1 app.log");
    return {scan, [options] { return run_scan(*options); }};
}

} // namespace qaxdbg
