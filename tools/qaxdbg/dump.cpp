// qaxdbg dump: the library's hex dump of a file, streamed in chunks whose
// addresses and line numbers go on across chunks, so the output is that of
// one fDumpData call over the whole range, page prompts included.
#include "dump/dump.hpp"

#include "commands.hpp"
#include "common.hpp"
#include "host.hpp"
#include "input/reader.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>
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
};

// A multiple of 16, so that only the last chunk can end in a short line.
constexpr std::size_t kChunk = std::size_t{64} * 1024;
static_assert(kChunk % qax::kDumpBytesPerLine == 0);

int run_dump(const DumpOptions &options)
{
    Input input(options.file);
    if (input.file() == nullptr) {
        return kBadData;
    }
    const std::uint64_t skip = *parse_number(options.skip);
    const std::uint64_t asked = options.length.empty() ? UINT64_MAX : *parse_number(options.length);
    std::uint64_t remaining = asked;
    // The address shown for the first byte: its offset in the file unless given.
    const std::uint32_t base = options.address.empty()
                                   ? static_cast<std::uint32_t>(skip)
                                   : static_cast<std::uint32_t>(*parse_number(options.address));
    const bool paging = !options.no_pager && standard_output_is_terminal();

    qax::FileSource file(input.file());
    const std::uint64_t start = qax::skip_bytes(file, skip);
    std::vector<unsigned char> chunk(kChunk);
    std::uint64_t offset = 0; // from the first byte shown
    while (remaining != 0 && !file.failed()) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, remaining));
        const std::size_t got = file.read(chunk.data(), want);
        if (got == 0) {
            break;
        }
        const bool quit =
            qax::dump_lines(stdout, chunk.data(), got, base + static_cast<std::uint32_t>(offset),
                            offset / qax::kDumpBytesPerLine, paging);
        if (quit || output_failed()) {
            return kSuccess; // a failed write is reported on the way out
        }
        offset += got;
        remaining -= got;
        if (got < want) {
            break;
        }
    }
    if (file.failed()) {
        message("%s: read error: %s", input.name(), std::strerror(file.error()));
        return kBadData;
    }
    // What was asked for and is not there: everything that was is dumped.
    if (offset == 0 && asked != 0) {
        message("%s: nothing to dump: the input ends at offset %" PRIu64, input.name(), start);
        return kBadData;
    }
    if (!options.length.empty() && remaining != 0) {
        message("%s: --length %s reaches past the end of the input: %" PRIu64 " bytes dumped",
                input.name(), options.length.c_str(), offset);
        return kBadData;
    }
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
    dump->add_option("--skip", options->skip, "Bytes to skip before the first byte shown")
        ->type_name("BYTES")
        ->check(number_check());
    dump->add_option("--length", options->length, "Bytes to show (default: to the end)")
        ->type_name("BYTES")
        ->check(number_check());
    dump->add_option("--address", options->address,
                     "Address shown for the first byte (default: its file offset)")
        ->type_name("A")
        ->check(number_check(UINT32_MAX));
    dump->add_flag("--no-pager", options->no_pager,
                   "Never stop for a key (output that is not a terminal never pages)");
    dump->footer("On a terminal the dump stops after every 16 lines with the library's prompt:\n"
                 "Enter goes on, q ends. Numbers are decimal or 0x hexadecimal.\n"
                 "\n"
                 "Examples:\n"
                 "  qaxdbg dump examples/V_SINF.bin --skip 0x140 --length 64\n"
                 "  qaxdbg dump --address 0x00401000 < examples/V_FRAME.bin");
    return {dump, [options] { return run_dump(*options); }};
}

} // namespace qaxdbg
