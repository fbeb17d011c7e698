// qaxdbg print: records of one type read back to back.
#include "captions.hpp"
#include "commands.hpp"
#include "exit_status.hpp"
#include "field_selection.hpp"
#include "input/hex_text.hpp"
#include "input/reader.hpp"
#include "input/text_source.hpp"
#include "input_file.hpp"
#include "numbers.hpp"
#include "prefix_option.hpp"
#include "print_output.hpp"
#include "progress.hpp"
#include "records/catalog.hpp"
#include "source_stack.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qaxdbg {
namespace {

// The options as CLI11 fills them in. Numbers stay as text, checked while the command line is
// parsed and turned into values in run_print; the defaults do not pass through those checks, so
// each must be a text that run_print can use as it stands.
struct PrintOptions {
    std::string type;
    std::string file = "-";
    std::string skip = "0";
    std::string count;
    bool hex = false;
    std::optional<std::string> prefix; // --prefix: a logger's, before each --hex line
    std::string format = "text";
    std::string fields;
    std::string encoding = "auto";
    std::string jobs = "0";          // 0: the default of default_jobs
    std::string chunk_records = "0"; // 0: by their text (chunk_records_for_text)
    ProgressOptions progress;
    bool follow = false;
    bool decompress = false;
};

// Returns the exit status. What can be refused without the input is refused first, then the input
// is opened, and the remaining refusals come before the CSV header, so that bad usage leaves no
// header behind. After that, one loop moves records from the reader to the sink until the input
// ends, fails or is interrupted.
int run_print(const PrintOptions &options)
{
    const qax::RecordDescriptor *type = qax::find_record_type(options.type);
    if (type == nullptr) {
        message("unknown record type '%s' ('qaxdbg types' lists them)", options.type.c_str());
        return kBadUsage;
    }
    if (!options.fields.empty() && options.format == "text") {
        message("--fields: only for --format json or csv (the printers write every field)");
        return kBadUsage;
    }
    const std::optional<std::vector<const qax::FieldRow *>> fields =
        select_fields(*type, options.fields);
    if (!fields) {
        return kBadUsage;
    }
    // From here on the input counts too: one that cannot be opened ends in kTrouble, even if
    // --prefix or --skip would have been refused further down.
    Input input(options.file);
    if (input.file() == nullptr) {
        return kTrouble;
    }
    if (options.prefix && !options.hex) {
        message("--prefix needs --hex: a logger's prefix stands before lines of text");
        return kBadUsage;
    }
    if (options.hex && options.skip.starts_with('-')) {
        message("--skip %s: counting from the end needs bytes, not --hex text",
                options.skip.c_str());
        return kBadUsage;
    }
    // --hex text is decompressed when compressed, bytes with --decompress.
    const bool decompresses = options.hex || options.decompress;
    // Without decompression the input counts as uncompressed whatever its bytes are, so a
    // compressed file is then measured and read as plain bytes.
    const qax::Compression compression =
        decompresses ? input.compression() : qax::Compression::none;
    const std::optional<std::uint64_t> skip = resolve_skip(options.skip, input, decompresses);
    if (!skip) {
        return kBadUsage;
    }
    // The bytes to be read, when the input is a regular file (with --hex,
    // its text; compressed, all of its own bytes). A followed file has no
    // size to come.
    std::optional<std::uint64_t> total = input.bytes_left();
    // The skip comes off only where it counts the file's own bytes; with --hex or decompression it
    // counts bytes that come out of the text or the stream. With 100 bytes left, a skip of 32
    // gives 68, and one of 200 gives 0 where a bare subtraction would wrap round.
    if (total && !options.hex && compression == qax::Compression::none) {
        *total = *total > *skip ? *total - *skip : 0;
    }
    if (options.follow) {
        total.reset();
    }
    Progress progress(options.progress, total);
    // The source stack is given the address of the value in here, so this must be declared before
    // the stack and outlive it.
    const std::optional<qax::LinePrefix> prefix = line_prefix(options.prefix);
    SourceStack sources(input, options.file,
                        options.hex ? SourceStack::Reads::hex : SourceStack::Reads::bytes,
                        options.follow ? SourceStack::Follow::whole : SourceStack::Follow::no,
                        progress, prefix ? &*prefix : nullptr, options.decompress);
    // Following a compressed input is refused at this point, once the stack has been set up, but
    // still before a reader exists or the CSV header is written.
    if (sources.follows_compressed()) {
        return kBadUsage;
    }
    // A compressed stream is decompressed on this thread, and its records
    // decoded here too.
    const bool compressed = sources.compression() != qax::Compression::none;
    // No --count means no limit, whereas "0" is a limit of zero. The dereference relies on
    // number_check having accepted the text.
    const std::uint64_t count =
        options.count.empty() ? qax::RecordReader::kNoLimit : *parse_number(options.count);
    // Held in an optional so that the loop can build a fresh reader in its place when the input
    // starts over.
    std::optional<qax::RecordReader> reader;
    reader.emplace(sources.source(), type->size, *skip, count);

    RecordFormat format;
    format.kind = options.format == "json"  ? RecordFormat::Kind::json
                  : options.format == "csv" ? RecordFormat::Kind::csv
                                            : RecordFormat::Kind::text;
    format.utf8_captions = utf8_captions(options.encoding);
    format.fields = *fields;
    if (format.kind == RecordFormat::Kind::csv) {
        // The header first, whatever follows: records, none, or a message.
        const std::string header = RecordCsv(*type, *fields).header();
        std::fwrite(header.data(), 1, header.size(), stdout);
    }
    const auto jobs = static_cast<unsigned>(*parse_number(options.jobs));
    const auto chunk_records = static_cast<std::size_t>(*parse_number(options.chunk_records));
    // The number of threads: --follow or a compressed input forces one, even with -j 8; otherwise
    // a nonzero --jobs is used as given, and 0, its default, leaves the choice to default_jobs.
    const std::unique_ptr<RecordSink> sink =
        make_record_sink(*type, format,
                         // Followed, each record goes out as soon as it is whole.
                         options.follow || compressed ? 1
                         : jobs != 0                  ? jobs
                                                      : default_jobs(input.file(), *skip),
                         chunk_records, input.file());

    // Each turn reads as many records as come at once, or learns why none came. The reader puts
    // them straight into the room the sink offers, and add then tells the sink how many there are
    // and where they stand in the input, so every read needs a fresh call of room.
    for (;;) {
        std::size_t records = 0;
        const qax::ReadResult result = reader->next_records(sink->room(), records);
        if (result == qax::ReadResult::record) {
            sink->add(records, reader->index(), reader->offset());
            // Checked after each batch, since a long or followed input would otherwise be read on
            // with nowhere for its records to go.
            if (output_failed()) {
                return kTrouble;
            }
            continue;
        }
        // The loop may go on after this, with the same sink, when the input has been restarted;
        // finish therefore has to leave the sink ready for more records.
        sink->finish(); // the records before any message
        // This stands before the switch because a record cut off by the interruption would
        // otherwise come out as truncated and return kBadData. A failed read is still reported,
        // interrupted or not.
        if (sources.interrupted() && result != qax::ReadResult::failed) {
            return kSuccess; // Ctrl-C: a record still being written is no loss
        }
        // A restart is looked for before the result is judged, so an end or a cut-off record in
        // the old contents does not end the run. The new reader skips nothing: --skip applied to
        // the first contents only.
        if (sources.restarted()) {
            reader.emplace(sources.source(), type->size, 0, count);
            continue;
        }
        switch (result) {
        case qax::ReadResult::record:
            continue;
        case qax::ReadResult::end:
            // Every whole record there is has been printed, none at all for
            // an empty input or a --skip at or past its end.
            return kSuccess;
        // The whole records before the cut have already been given out by finish; the message and
        // kBadData concern only the incomplete one at the end.
        case qax::ReadResult::truncated: {
            char text[160];
            qax::format_truncation(text, sizeof text, type->name, *reader);
            message("%s: %s", input.name(), text);
            return kBadData;
        }
        case qax::ReadResult::failed:
            return sources.report_failure();
        }
    }
}

} // namespace

// Declares the command's options and pairs them with the function that runs it. Nothing is read
// here: the values exist only after the application has parsed its arguments, so the returned
// function must not be called before that.
Command add_print(CLI::App &app)
{
    // CLI11 keeps references to these members and writes to them during parsing, after this
    // function has returned. The object is therefore shared, and the returned function's copy of
    // the pointer keeps it alive.
    auto options = std::make_shared<PrintOptions>();
    CLI::App *print = app.add_subcommand("print", "Decode records of one type, back to back");
    print
        ->add_option("TYPE", options->type,
                     "Record type, in any case: V_FRAME, V_READ, ... ('qaxdbg types' lists all)")
        ->required()
        ->type_name("");
    print->add_option("FILE", options->file, "Input file; '-' or none: standard input")
        ->type_name("");
    // Kept as text because "-N" can be resolved only once the input is open; the check judges its
    // form alone.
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
    add_prefix_option(*print, options->prefix,
                      "With --hex: take a logger's prefix off each line first: syslog, iso or "
                      "regex:PATTERN (as for scan)");
    // The fixed list matters to run_print, which takes whatever is neither json nor csv as text.
    print
        ->add_option("--format", options->format,
                     "Output: text (the library's printers), json or csv")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json", "csv"}));
    print
        ->add_option("--fields", options->fields,
                     "JSON and CSV: only these fields, in this order (KEY,...: JSON keys, as "
                     "'qaxdbg types TYPE' lists them)")
        ->type_name("KEYS");
    print
        ->add_option("--encoding", options->encoding,
                     "Envelope captions in text: cp932 (the library's bytes), utf-8, or auto "
                     "(utf-8 on a UTF-8 terminal, else cp932)")
        ->type_name("ENC")
        ->check(CLI::IsMember(kEncodings));
    // The check caps the value before run_print narrows it to unsigned.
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
    print->add_flag("--decompress", options->decompress,
                    "Records from a gzip, xz or zstd file: decompress it (--hex text always is)");
    // Records per chunk of the threads, for tests of chunk edges.
    print->add_option("--chunk-records", options->chunk_records)
        ->group("")
        ->check(number_check(kMaxChunkRecords));
    // The footer spells the limit out as "1 MiB", which is 1 << 20 = 1048576 bytes; changing the
    // constant stops the build until the text is changed with it.
    static_assert(qax::HexTextSource::kMaxLineBytes == 1 << 20, "the footer names the limit");
    // The first piece is made a std::string because kNumberForms is a pointer, which cannot be
    // added to a literal; the neighbouring literals are joined by the compiler.
    print->footer(std::string("Each record is headed by '# TYPE INDEX at 0xOFFSET'; with --format "
                              "json,\none object per line; with --format csv, a header line, "
                              "then one line per\nrecord (RFC 4180, CR LF): index, input_offset, "
                              "then the fields, arrays as\nkey[i], embedded records as "
                              "key[i].sub; V_READ adds caption, record_type and\nrecord.KEY for "
                              "the keys of every type it carries (empty where the one\ncarried "
                              "lacks it).\nNumbers: ") +
                  kNumberForms +
                  ".\n"
                  "Compressed input (gzip, xz, zstd: by its first bytes) is decompressed for "
                  "--hex, and\nfor records with --decompress (records may begin with those "
                  "bytes); it is read on\none thread, and not with --follow.\n"
                  "--hex: a line gives at most 1 MiB of bytes. Dump lines are exactly those of "
                  "qaxdbg dump\n(upper-case digits), each line's address the previous line's "
                  "plus 16; a new dump\nbegins after a short line, a prompt quit at, an empty or "
                  "'#' line, or at the\naddress the first dump began at.\n"
                  "Lines end in LF or CRLF (a lone CR ends none). Tabs stand for spaces to "
                  "8-column\nstops; a dump line may lack the spaces it ended in (an editor's), "
                  "its bytes then\nthose of its hex digits.\n"
                  "Exit status: 0 every record read whole (or none: an empty input), 1 a record\n"
                  "cut short or --hex text that cannot be read, 2 trouble (a missing or\n"
                  "unreadable input, a read or write error) or bad usage.\n"
                  "\n"
                  "Examples:\n"
                  "  qaxdbg print V_FRAME examples/V_FRAME.bin\n"
                  "  qaxdbg print V_FRAME -s 0x20 -n 1 examples/V_FRAME.bin   # the second record\n"
                  "  qaxdbg print v_read --format json < examples/V_READ.bin\n"
                  "  qaxdbg print V_FRAME --format csv --fields src_stn,dest_stn "
                  "examples/V_FRAME.bin\n"
                  "  qaxdbg print V_READ --encoding=utf-8 examples/V_READ.bin\n"
                  "  qaxdbg print V_FRAME --decompress frames.bin.gz\n"
                  "  qaxdbg dump examples/V_ERR.bin | qaxdbg print V_ERR --hex");
    // The capture copies the shared pointer and not the options, so the function sees the values
    // that parsing stores later.
    return {print, [options] { return run_print(*options); }};
}

} // namespace qaxdbg
