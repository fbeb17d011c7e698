// qaxdbg types, qaxdbg print: the record catalog and records read back to back.
#include "captions.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "follow.hpp"
#include "input/hex_text.hpp"
#include "input/reader.hpp"
#include "input/text_source.hpp"
#include "input_file.hpp"
#include "numbers.hpp"
#include "print_output.hpp"
#include "progress.hpp"
#include "records/catalog.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qaxdbg {
namespace {

struct PrintOptions {
    std::string type;
    std::string file = "-";
    std::string skip = "0";
    std::string count;
    bool hex = false;
    std::string format = "text";
    std::string encoding = "auto";
    std::string jobs = "0";          // 0: the default of default_jobs
    std::string chunk_records = "0"; // 0: default_chunk_records
    ProgressOptions progress;
    bool follow = false;
};

// Why the source stopped, in the words of a message.
void report_failure(const Input &input, const qax::HexTextSource *hex,
                    const qax::TextSource *text_source, int read_error)
{
    char text[160];
    if (hex != nullptr && hex->error() != nullptr) {
        qax::format_hex_error(text, sizeof text, *hex->error());
        message("%s:%s", input.name(), text);
    } else if (text_source != nullptr && text_source->error() != nullptr) {
        qax::format_text_error(text, sizeof text, *text_source->error());
        message("%s:%s", input.name(), text);
    } else {
        message("%s: read error: %s", input.name(), std::strerror(read_error));
    }
}

int run_print(const PrintOptions &options)
{
    const qax::RecordDescriptor *type = qax::find_record_type(options.type);
    if (type == nullptr) {
        message("unknown record type '%s' ('qaxdbg types' lists them)", options.type.c_str());
        return kBadUsage;
    }
    Input input(options.file);
    if (input.file() == nullptr) {
        return kBadData;
    }
    if (options.hex && options.skip.starts_with('-')) {
        message("--skip %s: counting from the end needs bytes, not --hex text",
                options.skip.c_str());
        return kBadUsage;
    }
    const std::optional<std::uint64_t> skip = resolve_skip(options.skip, input);
    if (!skip) {
        return kBadUsage;
    }
    // The bytes to be read, when the input is a regular file (with --hex,
    // its text).
    // A followed file has no size to come.
    std::optional<std::uint64_t> total = input.bytes_left();
    if (total && !options.hex) {
        *total = *total > *skip ? *total - *skip : 0;
    }
    if (options.follow) {
        total.reset();
    }
    Progress progress(options.progress, total);
    qax::FileSource file(input.file());
    std::unique_ptr<FollowSource> follow;
    if (options.follow) {
        catch_interrupt();
        follow =
            std::make_unique<FollowSource>(input.file(), options.file == "-" ? "" : options.file);
    }
    MeteredSource metered(follow ? static_cast<qax::ByteSource &>(*follow) : file, progress);
    // Hex text may come in UTF-16 (as Windows PowerShell writes it).
    std::unique_ptr<qax::TextSource> text;
    std::unique_ptr<qax::HexTextSource> hex;
    qax::ByteSource *source = &metered;
    if (options.hex) {
        text = std::make_unique<qax::TextSource>(metered);
        hex = std::make_unique<qax::HexTextSource>(*text);
        source = hex.get();
    }
    const std::uint64_t count =
        options.count.empty() ? qax::RecordReader::kNoLimit : *parse_number(options.count);
    std::optional<qax::RecordReader> reader;
    reader.emplace(*source, type->size, *skip, count);

    const bool json = options.format == "json";
    const auto jobs = static_cast<unsigned>(*parse_number(options.jobs));
    const auto chunk_records = static_cast<std::size_t>(*parse_number(options.chunk_records));
    const std::unique_ptr<RecordSink> sink = make_record_sink(
        *type, json, utf8_captions(options.encoding),
        // Followed, each record goes out as soon as it is whole.
        options.follow ? 1
        : jobs != 0    ? jobs
                       : default_jobs(input.file(), *skip),
        chunk_records != 0 ? chunk_records : default_chunk_records(type->size), input.file());

    for (;;) {
        std::size_t records = 0;
        const qax::ReadResult result = reader->next_records(sink->room(), records);
        if (result == qax::ReadResult::record) {
            sink->add(records, reader->index(), reader->offset());
            if (output_failed()) {
                return kBadData;
            }
            continue;
        }
        sink->finish(); // the records before any message
        if (follow && follow->interrupted() && result != qax::ReadResult::failed) {
            return kSuccess; // Ctrl-C: a record still being written is no loss
        }
        if (follow && follow->restarted() != nullptr) {
            message("%s: %s; reading it from its start", input.name(), follow->restarted());
            reader.emplace(*source, type->size, 0, count);
            continue;
        }
        switch (result) {
        case qax::ReadResult::record:
            continue;
        case qax::ReadResult::end:
            // Every whole record there is has been printed, none at all for
            // an empty input or a --skip at or past its end.
            return kSuccess;
        case qax::ReadResult::truncated: {
            char text[160];
            qax::format_truncation(text, sizeof text, type->name, *reader);
            message("%s: %s", input.name(), text);
            return kBadData;
        }
        case qax::ReadResult::failed:
            report_failure(input, hex.get(), text.get(), follow ? follow->error() : file.error());
            return kBadData;
        }
    }
}

} // namespace

Command add_types(CLI::App &app)
{
    CLI::App *types = app.add_subcommand("types", "List the record types and their sizes");
    types->footer(
        "Example:\n  qaxdbg types        # one 'NAME SIZE' line per type, e.g. 'V_FRAME 32'");
    return {types, [] {
                for (const qax::RecordDescriptor *type : qax::record_types()) {
                    std::printf("%s %" PRIu32 "\n", type->name, type->size);
                }
                return kSuccess;
            }};
}

Command add_print(CLI::App &app)
{
    auto options = std::make_shared<PrintOptions>();
    CLI::App *print = app.add_subcommand("print", "Decode records of one type, back to back");
    print
        ->add_option("TYPE", options->type,
                     "Record type, in any case: V_FRAME, V_READ, ... ('qaxdbg types' lists all)")
        ->required()
        ->type_name("");
    print->add_option("FILE", options->file, "Input file; '-' or none: standard input")
        ->type_name("");
    print
        ->add_option("-s,--skip", options->skip,
                     "Bytes to skip before the first record; -N: N bytes before the end")
        ->type_name("BYTES")
        ->check(skip_check());
    print->add_option("-n,--count", options->count, "Print at most N records")
        ->type_name("N")
        ->check(number_check());
    print->add_flag(
        "--hex", options->hex,
        "Input is hex text: the lines of qaxdbg dump, or hex pairs like '0x2A 00,ff' or runs "
        "like '2a0000ff', one run a line (the first line fixes which)");
    print->add_option("--format", options->format, "Output: text (the library's printers) or json")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
    print
        ->add_option("--encoding", options->encoding,
                     "Envelope captions in text: cp932 (the library's bytes), utf-8, or auto "
                     "(utf-8 on a UTF-8 terminal, else cp932)")
        ->type_name("ENC")
        ->check(CLI::IsMember(kEncodings));
    print
        ->add_option("-j,--jobs", options->jobs,
                     "Threads that decode records (default: the cores for a regular file of "
                     "1 MiB or more, else 1)")
        ->type_name("N")
        ->check(number_check(kMaxJobs));
    add_progress_options(*print, options->progress);
    print->add_flag("--follow", options->follow,
                    "Keep reading as the file grows, as tail -F does: each record as soon as it "
                    "is whole, a truncated or replaced file again from its start; Ctrl-C ends");
    // Records per chunk of the threads, for tests of chunk edges.
    print->add_option("--chunk-records", options->chunk_records)
        ->group("")
        ->check(number_check(kMaxChunkRecords));
    static_assert(qax::HexTextSource::kMaxLineBytes == 1 << 20, "the footer names the limit");
    print->footer(std::string("Each record is headed by '# TYPE INDEX at 0xOFFSET'; with --format "
                              "json,\none object per line.\nNumbers: ") +
                  kNumberForms +
                  ".\n"
                  "--hex: a line gives at most 1 MiB of bytes. Dump lines are exactly those of "
                  "qaxdbg dump\n(upper-case digits), each line's address the previous line's "
                  "plus 16; a new dump\nbegins after a short line, a prompt quit at, an empty or "
                  "'#' line, or at the\naddress the first dump began at.\n"
                  "\n"
                  "Examples:\n"
                  "  qaxdbg print V_FRAME examples/V_FRAME.bin\n"
                  "  qaxdbg print V_FRAME -s 0x20 -n 1 examples/V_FRAME.bin   # the second record\n"
                  "  qaxdbg print v_read --format json < examples/V_READ.bin\n"
                  "  qaxdbg print V_READ --encoding=utf-8 examples/V_READ.bin\n"
                  "  qaxdbg dump examples/V_ERR.bin | qaxdbg print V_ERR --hex");
    return {print, [options] { return run_print(*options); }};
}

} // namespace qaxdbg
