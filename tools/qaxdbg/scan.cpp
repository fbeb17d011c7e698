// qaxdbg scan: the blocks the library wrote into a text log, read back as
// data, one JSON line each (or, for one type, as binary records).
#include "commands.hpp"
#include "exit_status.hpp"
#include "input_file.hpp"
#include "numbers.hpp"
#include "print_output.hpp"
#include "progress.hpp"
#include "scan/log_scanner.hpp"
#include "scan_output.hpp"
#include "scan_threads.hpp"
#include "source_stack.hpp"

#include <memory>
#include <optional>
#include <string>

namespace qaxdbg {
namespace {

struct ScanOptions {
    std::string file = "-";
    std::optional<std::string> type; // none: every block
    bool binary = false;
    std::string format = "json";
    bool verbose = false;
    ProgressOptions progress;
    std::string jobs = "0";        // 0: the default of default_jobs
    std::string chunk_bytes = "0"; // 0: by the log's size
    bool follow = false;
};

// The steps of a one-thread scan, written as they come: a log read from a
// regular file some 64 KiB at a time (a log of one-line records made a
// write a line), or every few thousand steps (lines passed over and blocks
// of other types write nothing, and must not pile up); other input, and a
// followed log above all, a step at a time.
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

int run_scan(const ScanOptions &options)
{
    const std::optional<Selection> selection =
        select_blocks(options.type, options.binary, options.format == "csv");
    if (!selection) {
        return kBadUsage;
    }
    Input input(options.file);
    if (input.file() == nullptr) {
        return kBadData;
    }
    // A followed log has no size to come, and is scanned on one thread.
    Progress progress(options.progress, options.follow ? std::nullopt : input.bytes_left());
    const auto renderer = [&] {
        return std::make_unique<StepRenderer>(*selection, options.binary, options.verbose,
                                              input.name());
    };
    unsigned jobs = static_cast<unsigned>(*parse_number(options.jobs));
    if (jobs == 0) {
        jobs = default_jobs(input.file(), 0);
    }
    const bool threads = !options.follow && jobs > 1 && scans_on_threads(input);
    // A compressed log is decompressed as it is read, on this thread.
    std::optional<SourceStack> stack;
    if (!threads) {
        stack.emplace(input, options.file, SourceStack::Reads::text,
                      // Each line reaches the scanner as soon as it is written.
                      options.follow ? SourceStack::Follow::some : SourceStack::Follow::no,
                      progress);
        if (stack->follows_compressed()) {
            return kBadUsage;
        }
    }
    if (selection->csv) {
        // The header first, whatever follows.
        const std::string header = scan_csv_header(*selection);
        std::fwrite(header.data(), 1, header.size(), stdout);
    }
    if (threads) {
        return scan_on_threads(input, jobs, *parse_number(options.chunk_bytes), renderer, progress);
    }
    SourceStack &sources = *stack;
    const std::unique_ptr<StepRenderer> render = renderer();
    WrittenSteps steps(*render, !options.follow && input.bytes_left().has_value());
    for (;;) {
        qax::LogScanner scanner(sources.source());
        if (!scanner.scan(steps) || !steps.flush()) {
            return kBadData; // the output failed
        }
        if (scanner.failed()) {
            sources.report_failure();
            return kBadData;
        }
        if (sources.interrupted()) {
            // Ctrl-C: the blocks so far are out; one it cut short was
            // reported as such, as at the end of any log.
            return steps.tally().bad ? kBadData : kSuccess;
        }
        // A restarted file's old text ended as a log does; the new one is
        // scanned from its first line.
        if (!sources.restarted()) {
            break;
        }
    }
    return steps.tally().status(input.name());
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
    scan->add_option("--format", options->format,
                     "Output: json (a line per block), or with --type csv (a header, then a "
                     "line per block)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"json", "csv"}));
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
        ->check(number_check(qax::ChunkPlan::kMaxChunkBytes));
    scan->footer("One JSON line per block: line, type, fields (as 'print --format json'),\n"
                 "also (other types that read the same lines completely), partial and\n"
                 "broke (a block cut short; the exit status is then 1), headless and\n"
                 "first_line (a record whose first lines are missing or damaged, from its\n"
                 "line first_line on). Dumps: address and bytes in hex, in pieces cut at\n"
                 "multiples of 4096. Times: layout and the members shown. COAUTHINFO:\n"
                 "the members and principal_name. No block found: exit status 1.\n"
                 "--format csv (with --type): a header, then a line per block: line, the\n"
                 "columns of print --format csv (a dump: address and bytes; a time: layout\n"
                 "and every layout's members), partial; what a partial block did not read\n"
                 "is empty.\n"
                 "A log compressed by gzip, xz or zstd (known by its first bytes) is read\n"
                 "decompressed, on one thread (-j is ignored), and not with --follow.\n"
                 "\n"
                 "Examples:\n"
                 "  qaxdbg scan app.log\n"
                 "  qaxdbg scan app.log --type V_FRAME --binary | qaxdbg print V_FRAME -\n"
                 "  qaxdbg scan app.log --type V_ERR --format csv > errors.csv\n"
                 "  qaxdbg scan app.log.1.gz");
    return {scan, [options] { return run_scan(*options); }};
}

} // namespace qaxdbg
