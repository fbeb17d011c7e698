// qaxdbg dump: the library's hex dump of a file, streamed in chunks whose
// addresses and line numbers go on across chunks, so the output is that of
// one fDumpData call over the whole range, page prompts included.
#include "dump/dump.hpp"

#include "commands.hpp"
#include "dump_blocks.hpp"
#include "exit_status.hpp"
#include "host.hpp"
#include "input/decompress.hpp"
#include "input/reader.hpp"
#include "input_file.hpp"
#include "numbers.hpp"
#include "progress.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qaxdbg {
namespace {

struct DumpOptions {
    std::string file = "-";
    std::string skip = "0";
    std::string length;
    std::string address;
    bool no_pager = false;
    bool decompress = false;
    ProgressOptions progress;
};

// A multiple of 16, so that only the last chunk can end in a short line.
constexpr std::size_t kChunk = std::size_t{64} * 1024;
static_assert(kChunk % qax::kDumpBytesPerLine == 0);

// On a terminal, the prompt that the dump left standing (the reader quit,
// or the last line filled a page) is blanked, so what the shell writes next
// starts on a clean line. Files and pipes get the library's bytes alone.
void clear_prompt()
{
    constexpr std::size_t kWidth = sizeof qax::kDumpPrompt - 1;
    std::printf("\r%*s\r", static_cast<int>(kWidth), "");
}

int run_dump(const DumpOptions &options)
{
    Input input(options.file);
    if (input.file() == nullptr) {
        return kTrouble;
    }
    const std::optional<std::uint64_t> skip = resolve_skip(options.skip, input, options.decompress);
    if (!skip) {
        return kBadUsage;
    }
    std::uint64_t remaining = options.length.empty() ? UINT64_MAX : *parse_number(options.length);
    // The address shown for the first byte: its offset in the input unless
    // given, modulo 2^32 as every address of the dump.
    const std::uint32_t base = options.address.empty()
                                   ? static_cast<std::uint32_t>(*skip)
                                   : static_cast<std::uint32_t>(*parse_number(options.address));
    const bool paging = !options.no_pager && standard_output_is_terminal();
    // Output that is no terminal never pages: whole blocks of lines.
    std::optional<DumpBlocks> blocks;
    if (!paging && !standard_output_is_terminal()) {
        blocks.emplace(kChunk);
    }

    // The bytes to be shown, when the input is a regular file; of a
    // compressed one decompressed, the meter counts its own bytes.
    const bool compressed = options.decompress && input.compression() != qax::Compression::none;
    std::optional<std::uint64_t> total = input.bytes_left();
    if (total && !compressed) {
        total = std::min(*total > *skip ? *total - *skip : 0, remaining);
    }
    Progress progress(options.progress, total);
    qax::FileSource file(input.file());
    MeteredSource metered(file, progress);
    std::optional<qax::DecompressSource> decompressed;
    qax::ByteSource &bytes = options.decompress
                                 ? static_cast<qax::ByteSource &>(decompressed.emplace(metered))
                                 : metered;
    // A regular file that is not compressed is sought in (the meter counts
    // bytes read, and so those read through to skip decompressed ones).
    bytes.skip(*skip);
    // Blocks read into their own chunk, placed beside their text.
    std::vector<unsigned char> own_chunk(blocks ? 0 : kChunk);
    unsigned char *const chunk = blocks ? blocks->chunk() : own_chunk.data();
    std::uint64_t offset = 0; // from the first byte shown
    while (remaining != 0 && !bytes.failed()) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, remaining));
        const std::size_t got = bytes.read(chunk, want);
        if (got == 0) {
            break;
        }
        const auto address = base + static_cast<std::uint32_t>(offset);
        bool quit = false;
        if (blocks) {
            blocks->write(stdout, chunk, got, address);
        } else {
            quit = qax::dump_lines(stdout, chunk, got, address, offset / qax::kDumpBytesPerLine,
                                   paging);
        }
        if (quit) {
            clear_prompt();
            return kSuccess;
        }
        if (output_failed()) {
            return kSuccess; // reported on the way out
        }
        offset += got;
        remaining -= got;
        if (got < want) {
            break;
        }
    }
    // The last line shown ended a page: its prompt was answered with "\r".
    const std::uint64_t lines = qax::dump_line_count(offset);
    if (paging && lines > 1 && (lines - 1) % qax::kDumpLinesPerPage == 0) {
        clear_prompt();
    }
    if (decompressed && decompressed->error() != nullptr) {
        message("%s: %s", input.name(), decompressed->error());
        return kBadData;
    }
    if (file.failed()) {
        message("%s: read error: %s", input.name(), std::strerror(file.error()));
        return kTrouble;
    }
    // An input shorter than asked for is dumped as far as it goes, as xxd -l
    // and od -N do.
    return kSuccess;
}

} // namespace

Command add_dump(CLI::App &app)
{
    auto options = std::make_shared<DumpOptions>();
    CLI::App *dump =
        app.add_subcommand("dump", "Hex and character dump of a file, 16 bytes a line");
    dump->add_option("FILE", options->file, "Input file; '-' or none: standard input")
        ->type_name("");
    dump->add_option("-s,--skip", options->skip,
                     "Bytes to skip first; -N: start N bytes before the end")
        ->type_name("BYTES")
        ->check(skip_check());
    dump->add_option("-n,-l,--length", options->length, "Bytes to show (default: to the end)")
        ->type_name("BYTES")
        ->check(number_check());
    dump->add_option("--address", options->address,
                     "Address shown for the first byte (default: its offset)")
        ->type_name("A")
        ->check(number_check(UINT32_MAX));
    dump->add_flag("--no-pager", options->no_pager,
                   "Never stop for a key (output that is not a terminal never pages)");
    dump->add_flag("--decompress", options->decompress,
                   "Dump what a gzip, xz or zstd file holds, decompressed (--skip and --length "
                   "count its bytes)");
    add_progress_options(*dump, options->progress);
    dump->footer(std::string("On a terminal the dump stops after every 16 lines with the library's "
                             "prompt:\n"
                             "Enter goes on, q ends. An input shorter than asked for is shown "
                             "whole.\n"
                             "Addresses have 32 bits: a line shows the first byte's address (its "
                             "offset,\n"
                             "or --address) plus the line's distance from it, modulo 2^32, so "
                             "from\n"
                             "offset 4 GiB on the addresses start again at 00000000.\n"
                             "Numbers: ") +
                 kNumberForms +
                 ".\n"
                 "Exit status: 0 the bytes shown, as far as the input goes; 2 trouble (a\n"
                 "missing or unreadable input, a read or write error) or bad usage.\n"
                 "\n"
                 "Examples:\n"
                 "  qaxdbg dump examples/V_SINF.bin --skip 0x140 --length 64\n"
                 "  qaxdbg dump -s -32 examples/V_SINF.bin    # the last 32 bytes\n"
                 "  qaxdbg dump -n 1k --address 0x00401000 < examples/V_FRAME.bin\n"
                 "  qaxdbg dump --decompress frames.bin.gz");
    return {dump, [options] { return run_dump(*options); }};
}

} // namespace qaxdbg
