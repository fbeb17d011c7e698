// The log scanner of `qaxdbg scan` over arbitrary text: every block it
// reports prints back, through the library's own printers, to the very
// lines it was read from (a partial block: to the lines before its break),
// and the blocks and the lines passed over account for every line once, in
// order (a block may begin on a time's line, after the time).
//
// Input: the text itself.
#include "com/coauthinfo.hpp"
#include "com/principal_name.hpp"
#include "common.hpp"
#include "dump/dump.hpp"
#include "input/log_scan.hpp"
#include "output/output.h"
#include "records/catalog.hpp"
#include "records/envelope.hpp"
#include "time/system_time.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <variant>

namespace {

// The grid, as print_tdr writes it to standard output.
std::string tdr_text(const unsigned char *record)
{
    const qax::FieldRow &row = qax::qax_v_tdr_descriptor.rows[0];
    std::string text;
    for (std::uint32_t l = 0; l < qax::kTdrLines; ++l) {
        std::uint32_t v[qax::kTdrColumns];
        for (std::uint32_t c = 0; c < qax::kTdrColumns; ++c) {
            v[c] = qax::widened(row, record, l + c * qax::kTdrLines);
        }
        char line[128];
        const auto n = [l](std::uint32_t c) {
            return static_cast<int>(l + c * qax::kTdrLines + 1);
        };
        qax_snprintf(line, sizeof line, QAX_TDR_LINE_FORMAT, n(0), v[0], v[0], n(1), v[1], v[1],
                     n(2), v[2], v[2], n(3), v[3], v[3]);
        text += line;
    }
    return text;
}

// The lines of a COAUTHINFO, the principal name's from the text read (its
// pointer is only a number here).
std::string coauthinfo_text(const qax::CoauthinfoBlock &block)
{
    std::string text;
    for (std::size_t k = 0; k < qax::kCoauthinfoLines; ++k) {
        char line[256];
        if (k != qax::kCoauthinfoPrincipalLine) {
            QAXFUZZ_CHECK(qax::format_coauthinfo_line(line, sizeof line, k, block.members) > 0);
            text += line;
            continue;
        }
        QAXFUZZ_CHECK(qax::format_principal_head(line, sizeof line, qax::coauthinfo_label(k),
                                                 block.members.pwszServerPrincName) > 0);
        text += line;
        if (block.principal_name) {
            text += *block.principal_name;
            text += qax::kPrincipalNameEnd;
        }
    }
    return text;
}

std::string printed(const qax::LogBlock &block)
{
    if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
        return qaxfuzz::capture([&](std::FILE *out) {
            qax::dump_lines(out, dump->bytes.data(), dump->bytes.size(), dump->address, 0, false);
        });
    }
    if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
        return qaxfuzz::capture([&](std::FILE *out) {
            switch (time->layout) {
            case qax::TimeLayout::date_and_time:
                qax::print_system_time(out, &time->time);
                break;
            case qax::TimeLayout::date:
                qax::print_system_date(out, &time->time);
                break;
            case qax::TimeLayout::time_of_day:
                qax::print_time_of_day(out, &time->time);
                break;
            }
        });
    }
    if (const auto *coauthinfo = std::get_if<qax::CoauthinfoBlock>(&block.content)) {
        return coauthinfo_text(*coauthinfo);
    }
    const qax::TypeMatch &match = *std::get<qax::RecordBlock>(block.content).match;
    if (match.type == &qax::qax_v_tdr_descriptor) {
        return tdr_text(match.bytes.data());
    }
    return qaxfuzz::capture(
        [&](std::FILE *out) { qax::print_record(out, match.bytes.data(), *match.type); });
}

struct Lines {
    std::uint64_t next = 1; // the line the next block or passed-over line must start at
    std::uint64_t time = 0; // the line of a time block just before: a block may begin on it
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qax::MemorySource source(std::span(data, size));
    qax::LogScanner scanner(source);
    Lines lines;
    scanner.on_passed_over(
        [](void *context, std::uint64_t line, std::string_view) {
            auto &seen = *static_cast<Lines *>(context);
            QAXFUZZ_CHECK(line == seen.next);
            seen.next = line + 1;
        },
        &lines);
    qax::LogBlock block;
    while (scanner.next(block)) {
        QAXFUZZ_CHECK(block.line == lines.next || block.line == lines.time);
        const auto *record = std::get_if<qax::RecordBlock>(&block.content);
        const bool time = std::holds_alternative<qax::TimeBlock>(block.content);
        lines.time = time ? block.line : 0;
        const std::string text = printed(block);
        // The lines read, one by one, against the printed lines.
        std::size_t at = 0;
        for (std::uint64_t k = 0; k < block.lines; ++k) {
            const std::size_t end = text.find('\n', at);
            const std::string_view line = scanner.line_text(block.line + k);
            if (time) {
                // No line end: the time is the start of its line.
                QAXFUZZ_CHECK(line.substr(0, text.size()) == text);
                break;
            }
            QAXFUZZ_CHECK(end != std::string::npos);
            const std::string_view want = std::string_view(text).substr(at, end - at);
            if (k == 1 && record != nullptr && record->match->type == &qax::v_read_descriptor) {
                // The caption prints in code page 932; the log may hold it in UTF-8.
                const qax::ReadCaption caption =
                    qax::envelope_of(record->match->bytes.data()).caption;
                QAXFUZZ_CHECK(want == caption.line.substr(0, want.size()));
                QAXFUZZ_CHECK(qax::is_caption(line, caption));
            } else {
                QAXFUZZ_CHECK(want == line);
            }
            at = end + 1;
        }
        if (block.partial()) {
            QAXFUZZ_CHECK(block.broke == block.line + block.lines);
            lines.next = std::max(block.broke, block.line + 1);
        } else {
            QAXFUZZ_CHECK(block.lines > 0);
            if (!time) {
                QAXFUZZ_CHECK(at == text.size()); // every line of the block
            }
            if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
                QAXFUZZ_CHECK(dump->bytes.size() <= qax::kScanDumpPiece);
            }
            lines.next = block.line + block.lines;
        }
        if (record == nullptr) {
            continue;
        }
        if (record->cut != nullptr) {
            QAXFUZZ_CHECK(!block.partial() && !record->cut->complete);
            QAXFUZZ_CHECK(record->cut->lines > record->match->lines);
        }
        for (const qax::TypeMatch *other : record->also) {
            QAXFUZZ_CHECK(other->complete == record->match->complete);
            QAXFUZZ_CHECK(other->lines <= record->match->lines);
        }
    }
    return 0;
}
