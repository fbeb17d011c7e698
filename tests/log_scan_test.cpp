// The log scanner: text the library printed, read back. Random records of
// every type, envelopes of every data type and dumps come back as the same
// bytes, except exactly the bytes the text does not show; logs with foreign
// lines, CRLF, page prompts, cut and adjacent blocks and ambiguous types give
// the blocks, the lines passed over and the breaks they should.
#include "QaxDbg.h"
#include "com/coauthinfo.hpp"
#include "dump/dump.hpp"
#include "output/lines.hpp"
#include "records/catalog.hpp"
#include "scan/log_scanner.hpp"
#include "support/capture.hpp"
#include "support/exported_printers.hpp"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

enum class Kind : std::uint8_t { record, dump, time, coauthinfo };

struct Found {
    Kind kind;
    std::uint64_t line;
    std::uint64_t lines;
    bool partial;
    std::uint64_t broke;
    std::string type; // record blocks
    std::vector<std::string> also;
    std::vector<unsigned char> bytes; // the chosen type's record, or the dump
    std::vector<std::vector<unsigned char>> also_bytes;
    std::uint32_t address;
    qax::TimeLayout layout;
    SYSTEMTIME time;
    std::vector<std::uint64_t> coauthinfo; // the values by line
    bool has_name;
    std::string principal_name;
};

struct Scan {
    std::vector<Found> blocks;
    std::vector<std::uint64_t> passed_over;
};

// Every step of a scan, as the scanner hands it over.
class Collect final : public qax::ScanSink {
  public:
    bool passed_over(std::uint64_t line, std::string_view /*text*/) override
    {
        out.passed_over.push_back(line);
        return true;
    }
    bool block(const qax::LogBlock &block) override
    {
        Found f{};
        f.line = block.line;
        f.lines = block.lines;
        f.partial = block.partial();
        f.broke = block.broke;
        if (const auto *record = std::get_if<qax::RecordBlock>(&block.content)) {
            const qax::TypeMatch &match = *record->match;
            f.kind = match.type == &qax::coauthinfo_descriptor ? Kind::coauthinfo : Kind::record;
            f.type = match.type->name;
            f.bytes.assign(match.bytes.begin(), match.bytes.end());
            for (const qax::TypeMatch *other : record->also) {
                f.also.emplace_back(other->type->name);
                f.also_bytes.emplace_back(other->bytes.begin(), other->bytes.end());
            }
            if (f.kind == Kind::coauthinfo) {
                for (const qax::FieldRow &row : match.type->rows) {
                    f.coauthinfo.push_back(row.width == 8
                                               ? qax::pointer_bits(row, match.bytes.data())
                                               : static_cast<std::uint64_t>(
                                                     qax::member_value(row, match.bytes.data())));
                }
                const qax::FieldRow &name = match.type->rows[2];
                f.has_name = qax::pointer_bits(name, match.bytes.data()) != 0 &&
                             match.first_line + match.lines > 2;
                f.principal_name = f.has_name
                                       ? std::string(qax::pointer_text(name, match.bytes.data()))
                                       : std::string();
            }
        } else if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
            f.kind = Kind::dump;
            f.address = dump->address;
            f.bytes.assign(dump->bytes.begin(), dump->bytes.end());
        } else {
            const auto &time = std::get<qax::TimeBlock>(block.content);
            f.kind = Kind::time;
            f.layout = time.layout;
            f.time = time.time;
        }
        out.blocks.push_back(std::move(f));
        return true;
    }

    Scan out;
};

Scan scan(const std::string &text)
{
    qax::MemorySource source(
        std::span(reinterpret_cast<const unsigned char *>(text.data()), text.size()));
    qax::LogScanner scanner(source);
    Collect collect;
    EXPECT_TRUE(scanner.scan(collect));
    return std::move(collect.out);
}

// What the exported printer of type writes for record (the grid goes to
// standard output).
std::string printed(const char *type, const void *record)
{
    for (const qaxtest::ExportedPrinter &p : qaxtest::kExportedPrinters) {
        if (std::strcmp(p.name, type) == 0) {
            if (std::strcmp(type, "QAX_V_TDR") == 0) {
                return qaxtest::capture_stdout([&] { p.print(stdout, record); });
            }
            return qaxtest::capture([&](std::FILE *out) { p.print(out, record); });
        }
    }
    ADD_FAILURE() << "no printer " << type;
    return {};
}

// Marks the bytes the rows print.
void mark(std::span<const qax::FieldRow> rows, std::vector<bool> &shown, std::size_t base)
{
    for (const qax::FieldRow &row : rows) {
        for (std::uint32_t i = 0; i < row.count; ++i) {
            const std::size_t at = base + row.offset + std::size_t{i} * row.width;
            if (row.kind == qax::RowKind::records) {
                mark(row.element->rows, shown, at);
            } else {
                std::fill_n(shown.begin() + static_cast<std::ptrdiff_t>(at), row.width, true);
            }
        }
    }
}

struct RoundTrip {
    const char *type;
    std::int32_t data_type; // envelopes
    // The bytes the text cannot carry: [from, to) ranges, checked against
    // the field tables and then against the scan.
    std::vector<std::pair<std::size_t, std::size_t>> unprinted;
};

// Every record type; the envelope with every data type that carries a
// record and two that do not. The envelope's union is 40 bytes from offset 8:
// past the carried record nothing is shown.
const RoundTrip kRoundTrips[] = {
    {"V_FRAME", 0, {}},        {"V_ERR", 0, {}},          {"V_STATUS", 0, {}},
    {"V_TIME", 0, {}},         {"V_VTIME", 0, {}},        {"V_VTC", 0, {}},
    {"V_VTCREG", 0, {}},       {"V_READ", 1, {{40, 48}}}, {"V_READ", 2, {{40, 48}}},
    {"V_READ", 3, {{24, 48}}}, {"V_READ", 4, {}},         {"V_READ", 7, {{16, 48}}},
    {"V_READ", 5, {{8, 48}}},  {"V_READ", -1, {{8, 48}}}, {"V_SINF", 0, {}},
    {"VTIMER", 0, {}},         {"V_LOG", 0, {}},          {"V_DEFRSC", 0, {}},
    {"V_DEFSC", 0, {}},        {"V_RDRSC", 0, {}},        {"V_WRTSC", 0, {}},
    {"V_IOR", 0, {}},          {"V_DEBUG", 0, {}},        {"QAX_V_TDR", 0, {}},
};

TEST(LogScan, RoundTripOfEveryRecordType)
{
    std::mt19937 random(20261223);
    for (const RoundTrip &c : kRoundTrips) {
        const qax::RecordDescriptor *type = qax::find_record_type(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        std::vector<bool> shown(type->size, false);
        mark(type->rows, shown, 0);
        const bool envelope = std::strcmp(c.type, "V_READ") == 0;
        if (envelope) {
            V_READ head{};
            head.data_type = c.data_type;
            qax::Carried carried{};
            if (qax::carried_by(*type, &head, carried) && carried.type != nullptr) {
                mark(carried.type->rows, shown, carried.offset);
            }
        }
        std::vector<bool> listed(type->size, false);
        for (const auto &[from, to] : c.unprinted) {
            std::fill(listed.begin() + static_cast<std::ptrdiff_t>(from),
                      listed.begin() + static_cast<std::ptrdiff_t>(to), true);
        }
        for (std::size_t k = 0; k < type->size; ++k) {
            EXPECT_EQ(!shown[k], listed[k]) << c.type << " " << c.data_type << " byte " << k;
        }
        for (int round = 0; round < 20; ++round) {
            // Never zero, so that every byte the text drops differs.
            std::vector<unsigned char> record(type->size);
            for (unsigned char &b : record) {
                b = static_cast<unsigned char>(1 + random() % 255);
            }
            if (envelope) {
                std::memcpy(record.data(), &c.data_type, sizeof c.data_type);
            }
            const std::string text = printed(c.type, record.data());
            const Scan got = scan(text);
            ASSERT_EQ(got.blocks.size(), 1U) << c.type << "\n" << text;
            ASSERT_TRUE(got.passed_over.empty()) << c.type;
            const Found &b = got.blocks[0];
            EXPECT_FALSE(b.partial) << c.type;
            EXPECT_EQ(b.line, 1U);
            EXPECT_EQ(b.lines,
                      static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')));
            // The type itself, or (as V_VTCREG beside V_VTC) one of the others.
            const std::vector<unsigned char> *bytes = b.type == c.type ? &b.bytes : nullptr;
            for (std::size_t i = 0; i < b.also.size() && bytes == nullptr; ++i) {
                if (b.also[i] == c.type) {
                    bytes = &b.also_bytes[i];
                }
            }
            ASSERT_NE(bytes, nullptr) << c.type << " found as " << b.type;
            for (std::size_t k = 0; k < type->size; ++k) {
                ASSERT_EQ((*bytes)[k], listed[k] ? 0 : record[k])
                    << c.type << " " << c.data_type << " byte " << k;
            }
        }
    }
}

std::string dump_text(const std::vector<unsigned char> &bytes, std::uint32_t address)
{
    return qaxtest::capture([&](std::FILE *out) {
        qax::dump_lines(out, bytes.data(), bytes.size(), address, 0, false);
    });
}

// A dump comes back whole, in pieces cut where a line begins past a
// multiple of the piece size: the same pieces wherever reading started.
TEST(LogScan, DumpsComeInPiecesCutAtMultiplesOfThePieceSize)
{
    std::mt19937 random(7);
    for (const std::size_t length : {1U, 15U, 16U, 17U, 4096U, 4097U, 10000U}) {
        for (const std::uint32_t address : {0U, 0x00401000U, 0x00400FF8U, 0xFFFFFFF8U}) {
            std::vector<unsigned char> bytes(length);
            for (unsigned char &b : bytes) {
                b = static_cast<unsigned char>(random());
            }
            const std::string text = dump_text(bytes, address);
            const Scan got = scan(text);
            std::vector<unsigned char> joined;
            std::uint64_t line = 1;
            std::vector<std::uint32_t> starts;
            for (const Found &b : got.blocks) {
                ASSERT_EQ(b.kind, Kind::dump);
                EXPECT_FALSE(b.partial);
                EXPECT_LE(b.bytes.size(), qax::kScanDumpPiece);
                EXPECT_EQ(b.line, line);
                EXPECT_EQ(b.address, static_cast<std::uint32_t>(address + joined.size()));
                // Its lines begin between two multiples of the piece size.
                const auto last =
                    static_cast<std::uint32_t>(b.address + (b.bytes.size() - 1) / 16 * 16);
                EXPECT_EQ(last / qax::kScanDumpPiece, b.address / qax::kScanDumpPiece)
                    << length << " at " << address;
                line += b.lines;
                joined.insert(joined.end(), b.bytes.begin(), b.bytes.end());
                starts.push_back(b.address);
            }
            EXPECT_EQ(joined, bytes) << length << " at " << address;
            // Read from its third line on: the pieces after the first are the same.
            const std::size_t third = text.find('\n', text.find('\n') + 1) + 1;
            if (third == 0 || third >= text.size()) {
                continue;
            }
            std::vector<std::uint32_t> later;
            for (const Found &b : scan(text.substr(third)).blocks) {
                later.push_back(b.address);
            }
            ASSERT_FALSE(later.empty());
            EXPECT_EQ(
                std::vector<std::uint32_t>(later.begin() + 1, later.end()),
                std::vector<std::uint32_t>(
                    starts.begin() + static_cast<std::ptrdiff_t>(starts.size() - later.size() + 1),
                    starts.end()))
                << length << " at " << address;
        }
    }
}

// A block as a test expects it: its first line, type ("dump", "time" or the
// record type), break and other types.
struct Want {
    std::uint64_t line;
    std::string type;
    bool partial;
    std::uint64_t broke;
    std::vector<std::string> also;
};

void expect_blocks(const Scan &got, const std::vector<Want> &want, const std::string &what)
{
    ASSERT_EQ(got.blocks.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Found &b = got.blocks[i];
        const std::string type = b.kind == Kind::dump   ? "dump"
                                 : b.kind == Kind::time ? "time"
                                                        : b.type;
        EXPECT_EQ(b.line, want[i].line) << what << " " << i;
        EXPECT_EQ(type, want[i].type) << what << " " << i;
        EXPECT_EQ(b.partial, want[i].partial) << what << " " << i;
        EXPECT_EQ(b.broke, want[i].broke) << what << " " << i;
        EXPECT_EQ(b.also, want[i].also) << what << " " << i;
    }
}

// The text of a record whose first bytes are given; the rest are zero.
std::string record_text(const char *type, std::vector<unsigned char> record)
{
    const qax::RecordDescriptor *descriptor = qax::find_record_type(type);
    if (descriptor == nullptr) {
        ADD_FAILURE() << "no record type " << type;
        return {};
    }
    record.resize(std::max<std::size_t>(record.size(), descriptor->size));
    return printed(type, record.data());
}

std::vector<unsigned char> le32(std::uint32_t v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// A log as a program writes it: its own lines between the library's blocks.
TEST(LogScan, ALogWithForeignLinesPromptsAndCutBlocks)
{
    V_FRAME frame{};
    frame.request_id = 42;
    frame.a_timer = -1;
    std::vector<unsigned char> frame_bytes(sizeof frame);
    std::memcpy(frame_bytes.data(), &frame, sizeof frame);
    const std::string frame_text = record_text("V_FRAME", frame_bytes);
    std::vector<unsigned char> dump(40);
    for (std::size_t k = 0; k < dump.size(); ++k) {
        dump[k] = static_cast<unsigned char>(k * 7);
    }
    const std::string dump_lines = dump_text(dump, 0x1000);
    // A paged dump: the prompt and "\r" in front of its second line.
    const std::size_t second = dump_lines.find('\n') + 1;
    const std::string paged =
        dump_lines.substr(0, second) + qax::kDumpPrompt + "\r" + dump_lines.substr(second);
    std::string cut = frame_text.substr(0, frame_text.find("dest STN"));

    std::string log;
    log += "app started\n";                                      // 1
    log += frame_text;                                           // 2-16
    log += frame_text;                                           // 17-31
    log += "-- between --\n";                                    // 32
    log += qaxtest::with_crlf(paged);                            // 33-35
    log += cut;                                                  // 36-39
    log += "2024/03/15 Fri 09:07:05 request sent\n";             // 40
    log += record_text("V_DEFRSC", le32(7));                     // 41
    log += record_text("V_DEFSC", {7, 0, 0, 0, 9, 0, 0, 0});     // 42-43
    log += record_text("V_VTCREG", {1, 0, 0, 0, 2, 0, 0, 0});    // 44-45
    log += record_text("V_VTCREG", {0, 0, 0, 0x80, 2, 0, 0, 0}); // 46-47
    log += "09:07:05.042";                                       // 48, no line end

    const Scan got = scan(log);
    // Line 40: the text after the time.
    EXPECT_EQ(got.passed_over, (std::vector<std::uint64_t>{1, 32, 40}));
    expect_blocks(got,
                  {
                      {2, "V_FRAME", false, 0, {}},
                      {17, "V_FRAME", false, 0, {}},
                      {33, "dump", false, 0, {}},
                      {36, "V_FRAME", true, 40, {}},
                      {40, "time", false, 0, {}},
                      {41, "V_DEFRSC", false, 0, {}},
                      {42, "V_DEFSC", false, 0, {}},
                      {44, "V_VTC", false, 0, {"V_VTCREG"}},
                      {46, "V_VTCREG", false, 0, {}},
                      {48, "time", false, 0, {}},
                  },
                  "a program's log");
    ASSERT_EQ(got.blocks.size(), 10U);
    EXPECT_EQ(got.blocks[0].bytes, frame_bytes);
    EXPECT_EQ(got.blocks[1].bytes, frame_bytes);
    EXPECT_EQ(got.blocks[2].bytes, dump);
    EXPECT_EQ(got.blocks[2].address, 0x1000U);
    EXPECT_EQ(got.blocks[4].layout, qax::TimeLayout::date_and_time);
    EXPECT_EQ(got.blocks[4].time.wSecond, 5);
    EXPECT_EQ(got.blocks[9].layout, qax::TimeLayout::time_of_day);
    EXPECT_EQ(got.blocks[9].time.wMilliseconds, 42);
}

// A paged dump's prompt starts the next line: with the "\r" a key other
// than q writes, or standing alone where the reader quit at it and the
// program wrote on.
TEST(LogScan, APromptIsDroppedFromTheLineItStarts)
{
    const std::string prompt = qax::kDumpPrompt;
    std::string dump = dump_text(std::vector<unsigned char>(32, 0x41), 0);
    dump.insert(dump.find('\n') + 1, prompt + "\r");
    for (const std::string &after : {prompt + "\r", prompt}) {
        std::string log = dump;
        log += after;
        log += record_text("V_TIME", {5, 0, 0, 0, 1, 0, 2, 0});
        const Scan got = scan(log);
        expect_blocks(got, {{1, "dump", false, 0, {}}, {3, "V_TIME", false, 0, {}}},
                      after.size() > prompt.size() ? "a key" : "q");
        EXPECT_TRUE(got.passed_over.empty());
    }
}

// Where the reader quit at a prompt the dump ended, and a dump the program
// wrote on after it is a dump of its own, though its address follows on; a
// key pressed at the prompt goes on with the same dump.
TEST(LogScan, ADumpQuitAtItsPromptEndsThere)
{
    const std::string prompt = qax::kDumpPrompt;
    std::vector<unsigned char> bytes(64);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] = static_cast<unsigned char>(k);
    }
    const std::string whole = dump_text(bytes, 0);
    const std::size_t third = whole.find('\n', whole.find('\n') + 1) + 1;
    for (const std::string &at : {prompt + "\r", prompt}) {
        const bool quit = at == prompt;
        const Scan got = scan(whole.substr(0, third) + at + whole.substr(third));
        if (quit) {
            expect_blocks(got, {{1, "dump", false, 0, {}}, {3, "dump", false, 0, {}}}, "q");
            ASSERT_EQ(got.blocks.size(), 2U);
            EXPECT_EQ(got.blocks[0].bytes,
                      std::vector<unsigned char>(bytes.begin(), bytes.begin() + 32));
            EXPECT_EQ(got.blocks[1].bytes,
                      std::vector<unsigned char>(bytes.begin() + 32, bytes.end()));
            EXPECT_EQ(got.blocks[1].address, 32U);
        } else {
            expect_blocks(got, {{1, "dump", false, 0, {}}}, "a key");
            ASSERT_EQ(got.blocks.size(), 1U);
            EXPECT_EQ(got.blocks[0].bytes, bytes);
        }
        EXPECT_TRUE(got.passed_over.empty());
    }
}

// Each of these breaks the block at the line given: the first line of the
// V_TIME block is line 1.
TEST(LogScan, ABlockCutShortBreaksWhereItStops)
{
    struct Case {
        const char *what;
        std::string text;
        std::uint64_t lines; // read before the break
        std::uint64_t broke;
    };
    const std::string sec = "sec             : 0x00000005(5)\n";
    const std::string msec = "msec            :     0x01F4(500)\n";
    const std::string master = "master_stn      :     0x0003(3)\n";
    const Case cases[] = {
        {"the text ends", sec + msec, 2, 3},
        {"a foreign line, and nothing of it after", sec + msec + "hello\n", 2, 3},
        {"a label out of order", sec + master + msec, 1, 2},
        {"16 bits cannot hold it", sec + "msec            :     0x00012345(74565)\n" + master, 1,
         2},
        {"not a sign extension", sec + "msec            :     0x00FF8000(16744448)\n" + master, 1,
         2},
        {"hex and decimal disagree", sec + "msec            :     0x01F4(501)\n" + master, 1, 2},
        {"hex digits too few", sec + "msec            :     0x1F4(500)\n" + master, 1, 2},
        {"first line: hex and decimal disagree", "sec             : 0x00000005(6)\n", 0, 1},
    };
    for (const Case &c : cases) {
        const Scan got = scan(c.text);
        ASSERT_FALSE(got.blocks.empty()) << c.what;
        const Found &b = got.blocks[0];
        EXPECT_EQ(b.type, "V_TIME") << c.what;
        EXPECT_TRUE(b.partial) << c.what;
        EXPECT_EQ(b.lines, c.lines) << c.what;
        EXPECT_EQ(b.broke, c.broke) << c.what;
        EXPECT_TRUE(b.also.empty()) << c.what;
    }
    // V_DEFRSC's one row begins a V_WRTSC cut after two lines: the cut
    // V_WRTSC explains more lines and is the block.
    const Scan wrtsc = scan("bno             : 0x00000001(1)\noffset          : 0x00000002(2)\n");
    ASSERT_EQ(wrtsc.blocks.size(), 1U);
    EXPECT_EQ(wrtsc.blocks[0].type, "V_WRTSC");
    EXPECT_TRUE(wrtsc.blocks[0].partial);
    EXPECT_EQ(wrtsc.blocks[0].broke, 3U);
    EXPECT_TRUE(wrtsc.passed_over.empty());
    // A sign-extended eight-digit value is the 16-bit member's own.
    const Scan negative = scan(sec + "msec            :     0xFFFF8000(-32768)\n" + master);
    ASSERT_EQ(negative.blocks.size(), 1U);
    EXPECT_FALSE(negative.blocks[0].partial);
    EXPECT_EQ(negative.blocks[0].bytes[4], 0x00);
    EXPECT_EQ(negative.blocks[0].bytes[5], 0x80);
}

// The first lines of text.
std::string head(const std::string &text, std::size_t lines)
{
    std::size_t end = 0;
    for (std::size_t k = 0; k < lines; ++k) {
        end = text.find('\n', end) + 1;
    }
    return text.substr(0, end);
}

// A record cut short ends where a whole record begins among its lines and
// goes on past the last of them; a whole record that ends where the cut one
// breaks is no proof that the cut one ended sooner, and stays in it.
TEST(LogScan, ACutRecordEndsWhereAWholeOneGoesOnPastIt)
{
    const std::string vtime = record_text("V_VTIME", std::vector<unsigned char>(16, 1));
    const std::string vtc = record_text("V_VTC", {3, 0, 0, 0, 4, 0, 0, 0});
    const std::string rdrsc = record_text("V_RDRSC", std::vector<unsigned char>(16, 1));
    struct Case {
        const char *what;
        std::string log;
        std::vector<Want> want;
    };
    const Case cases[] = {
        {"V_VTIME cut after npoint, then a V_VTC",
         head(vtime, 4) + vtc,
         {{1, "V_VTIME", true, 5, {}}, {5, "V_VTC", false, 0, {"V_VTCREG"}}}},
        {"V_VTIME cut after flag", head(vtime, 5) + "foreign\n", {{1, "V_VTIME", true, 6, {}}}},
        {"V_RDRSC cut after bno (or after stn, then a V_DEFRSC)",
         head(rdrsc, 2) + "foreign\n",
         {{1, "V_RDRSC", true, 3, {}}}},
    };
    for (const Case &c : cases) {
        expect_blocks(scan(c.log), c.want, c.what);
    }
}

// An envelope's caption line of data_type as written (code page 932), and
// its text in UTF-8.
struct Caption {
    std::string line;
    std::string utf8;
};

Caption caption_of(std::int32_t data_type)
{
    V_READ head{};
    head.data_type = data_type;
    qax::LineCursor lines(*qax::find_record_type("V_READ"), &head);
    qax::Line line{};
    while (lines.next(line)) {
        if (!line.utf8.empty()) {
            return {line.format, std::string(line.utf8)};
        }
    }
    ADD_FAILURE() << "no caption line for data type " << data_type;
    return {};
}

TEST(LogScan, EnvelopeCaptionsAsWrittenOrConvertedToUtf8)
{
    V_READ envelope{};
    envelope.data_type = 3;
    envelope.read_data.err.error_code = 9;
    const std::string text =
        qaxtest::capture([&](std::FILE *out) { fPrint_V_READ(out, &envelope); });
    const std::string written = caption_of(3).line;
    const std::string converted = "                  (" + caption_of(3).utf8 + ")\n";
    std::string utf8 = text;
    utf8.replace(utf8.find(written), written.size(), converted);
    const std::string wrong = text.substr(0, text.find(written)) + caption_of(1).line +
                              text.substr(text.find(written) + written.size());
    for (const auto &[log, partial] : {std::pair{text, false}, {utf8, false}, {wrong, true}}) {
        const Scan got = scan(log);
        ASSERT_FALSE(got.blocks.empty());
        EXPECT_EQ(got.blocks[0].type, "V_READ");
        EXPECT_EQ(got.blocks[0].partial, partial);
        if (partial) {
            EXPECT_EQ(got.blocks[0].broke, 2U);
        } else {
            EXPECT_EQ(got.blocks[0].bytes[8 + offsetof(V_ERR, error_code)], 9);
        }
    }
}

TEST(LogScan, CalendarTimesAtTheStartOfALine)
{
    const SYSTEMTIME t{2024, 3, 9, 15, 9, 7, 5, 42};
    const std::string both = qaxtest::capture([&](std::FILE *out) { PrintSystemTime(out, &t); });
    const std::string date =
        qaxtest::capture([&](std::FILE *out) { PrintSystemTime_Date(out, &t); });
    const std::string clock =
        qaxtest::capture([&](std::FILE *out) { PrintSystemTime_Time(out, &t); });
    const Scan got = scan(both + " rest\n" + date + "\n" + clock + "ms\n" + " " + both + "\n");
    ASSERT_EQ(got.blocks.size(), 3U);
    // The rest of each line after its time, and the line a space begins.
    EXPECT_EQ(got.passed_over, (std::vector<std::uint64_t>{1, 3, 4}));
    EXPECT_EQ(got.blocks[0].layout, qax::TimeLayout::date_and_time);
    EXPECT_EQ(got.blocks[0].time.wDayOfWeek, 9);
    EXPECT_EQ(got.blocks[0].time.wSecond, 5);
    EXPECT_EQ(got.blocks[1].layout, qax::TimeLayout::date);
    EXPECT_EQ(got.blocks[1].time.wHour, 0);
    EXPECT_EQ(got.blocks[2].layout, qax::TimeLayout::time_of_day);
    EXPECT_EQ(got.blocks[2].time.wMilliseconds, 42);
}

// Every weekday's name, and a number past them, reads back.
TEST(LogScan, EveryWeekdayOfADate)
{
    std::string log;
    for (WORD day = 0; day <= 7; ++day) {
        const SYSTEMTIME t{2024, 3, day, 15, 9, 7, 5, 0};
        log += qaxtest::capture([&](std::FILE *out) { PrintSystemTime(out, &t); }) + "\n";
    }
    const Scan got = scan(log);
    ASSERT_EQ(got.blocks.size(), 8U);
    for (WORD day = 0; day <= 7; ++day) {
        EXPECT_EQ(got.blocks[day].kind, Kind::time) << day;
        EXPECT_EQ(got.blocks[day].time.wDayOfWeek, day);
    }
    EXPECT_TRUE(got.passed_over.empty());
}

// The longest line a block may hold is read with its CRLF; one more
// character and it is passed over. A line behind two prompts is read.
TEST(LogScan, TheLongestLineAndALineBehindTwoPrompts)
{
    const COAUTHINFO record{10, 0, nullptr, 6, 3, nullptr, 0};
    std::string lines[7];
    std::istringstream printed(
        qaxtest::capture([&](std::FILE *out) { fPrint_COAUTHINFO(out, &record); }));
    for (std::string &line : lines) {
        std::getline(printed, line);
        line += "\r\n";
    }
    const std::string head = "pwszServerPrincName  : 0x00001000(4096) \"";
    for (const std::size_t length : {qax::kScanMaxLine, qax::kScanMaxLine + 1}) {
        std::string log;
        for (std::size_t k = 0; k < 7; ++k) {
            log += k != 2 ? lines[k] : head + std::string(length - head.size() - 1, 'n') + "\"\r\n";
        }
        const Scan got = scan(log);
        ASSERT_FALSE(got.blocks.empty()) << length;
        EXPECT_EQ(got.blocks[0].partial, length > qax::kScanMaxLine) << length;
        EXPECT_EQ(got.blocks[0].lines, length > qax::kScanMaxLine ? 2U : 7U) << length;
    }
    const std::string prompt = qax::kDumpPrompt;
    const Scan got =
        scan(prompt + "\r" + prompt + "\r" + record_text("V_TIME", {5, 0, 0, 0, 1, 0, 2, 0}));
    expect_blocks(got, {{1, "V_TIME", false, 0, {}}}, "two prompts");
}

// A time has no line end: a record printed right after it starts on its line.
TEST(LogScan, ARecordPrintedRightAfterATimeStartsOnItsLine)
{
    const SYSTEMTIME t{2024, 3, 5, 15, 9, 7, 5, 42};
    const std::string time = qaxtest::capture([&](std::FILE *out) { PrintSystemTime(out, &t); });
    const std::string frame = record_text("V_TIME", {5, 0, 0, 0, 1, 0, 2, 0});
    const Scan got = scan(time + frame + time + " sent\nforeign\n");
    expect_blocks(
        got, {{1, "time", false, 0, {}}, {1, "V_TIME", false, 0, {}}, {4, "time", false, 0, {}}},
        "times and a record");
    EXPECT_EQ(got.passed_over, (std::vector<std::uint64_t>{4, 5}));
}

} // namespace

namespace {

TEST(LogScan, CoauthinfoBlocksComeBackWithTheirNumbersAndName)
{
    static const WCHAR kName[] = {'h', 'o', 's', 't', '/', 's', 'r', 'v', 0};
    // A pointer shows as its number only: any address does.
    static int identity = 0;
    const COAUTHINFO records[] = {
        {10, 0, const_cast<WCHAR *>(kName), 6, 3, nullptr, 0},
        {0xFFFFFFFFu, 2, nullptr, 0, 1, reinterpret_cast<COAUTHIDENTITY *>(&identity), 0x80000001u},
        // Values no table lists: the placeholder before and behind the value.
        {3, 99, const_cast<WCHAR *>(kName), 7, 9, nullptr, 5},
    };
    std::string log = "foreign\n";
    for (const COAUTHINFO &r : records) {
        log += qaxtest::capture([&](std::FILE *out) { fPrint_COAUTHINFO(out, &r); });
    }
    // A block cut after its principal name.
    const std::string first = log.substr(log.find('\n') + 1);
    log += head(first, 3);
    const Scan got = scan(log);
    EXPECT_EQ(got.passed_over, (std::vector<std::uint64_t>{1}));
    ASSERT_EQ(got.blocks.size(), 4U);
    for (std::size_t i = 0; i < 3; ++i) {
        const Found &b = got.blocks[i];
        ASSERT_EQ(b.kind, Kind::coauthinfo) << i;
        EXPECT_FALSE(b.partial) << i;
        EXPECT_EQ(b.line, 2 + 7 * i);
        const COAUTHINFO &want = records[i];
        const std::vector<std::uint64_t> values = {
            want.dwAuthnSvc,
            want.dwAuthzSvc,
            reinterpret_cast<std::uintptr_t>(want.pwszServerPrincName),
            want.dwAuthnLevel,
            want.dwImpersonationLevel,
            reinterpret_cast<std::uintptr_t>(want.pAuthIdentityData),
            want.dwCapabilities};
        EXPECT_EQ(b.coauthinfo, values) << i;
        EXPECT_EQ(b.has_name, want.pwszServerPrincName != nullptr) << i;
        EXPECT_EQ(b.principal_name, b.has_name ? "host/srv" : "") << i;
    }
    EXPECT_TRUE(got.blocks[3].partial);
    EXPECT_EQ(got.blocks[3].lines, 3U);
    EXPECT_EQ(got.blocks[3].broke, 2U + 21 + 3);
}

// A log printed by a 32-bit build (a pointer from 0x80000000 up shows a
// negative decimal) and one printed by a 64-bit build (more digits) read
// whole on either build, with the pointers as the numbers shown.
TEST(LogScan, CoauthinfoPointersOfEitherBuild)
{
    // The other lines as this build prints them.
    const COAUTHINFO record{10, 0, nullptr, 6, 3, nullptr, 0};
    std::string lines[7];
    std::istringstream printed(
        qaxtest::capture([&](std::FILE *out) { fPrint_COAUTHINFO(out, &record); }));
    for (std::string &line : lines) {
        std::getline(printed, line);
        line += '\n';
    }
    const auto log = [&](const std::string &name, const std::string &identity) {
        return lines[0] + lines[1] + name + lines[3] + lines[4] + identity + lines[6];
    };
    struct Case {
        const char *what;
        std::string name;     // the principal name's line
        std::string identity; // pAuthIdentityData's line
        std::uint64_t name_bits;
        std::uint64_t identity_bits;
    };
    const Case cases[] = {
        {"32-bit", "pwszServerPrincName  : 0x80001000(-2147479552) \"host\"\n",
         "pAuthIdentityData    : 80002000(-2147475456)\n", 0x80001000U, 0x80002000U},
        {"64-bit", "pwszServerPrincName  : 0x7FFF80001000(140735340875776) \"host\"\n",
         "pAuthIdentityData    : 80002000(2147491840)\n", 0x7FFF80001000U, 0x80002000U},
    };
    for (const Case &c : cases) {
        const Scan got = scan(log(c.name, c.identity));
        ASSERT_EQ(got.blocks.size(), 1U) << c.what;
        const Found &b = got.blocks[0];
        EXPECT_FALSE(b.partial) << c.what;
        EXPECT_EQ(b.coauthinfo,
                  (std::vector<std::uint64_t>{10, 0, c.name_bits, 6, 3, c.identity_bits, 0}))
            << c.what;
        EXPECT_EQ(b.principal_name, "host") << c.what;
    }
    // A 32-bit pointer beside a 64-bit one is no one build's: the block
    // breaks at the second, whose lines on read as a block without its head.
    const Scan mixed = scan(log(cases[0].name, cases[1].identity));
    ASSERT_EQ(mixed.blocks.size(), 2U);
    EXPECT_TRUE(mixed.blocks[0].partial);
    EXPECT_EQ(mixed.blocks[0].lines, 5U);
    EXPECT_EQ(mixed.blocks[0].broke, 6U);
    EXPECT_EQ(mixed.blocks[1].line, 6U);
    EXPECT_EQ(mixed.blocks[1].lines, 2U);
    EXPECT_TRUE(mixed.blocks[1].partial);
    EXPECT_EQ(mixed.blocks[1].broke, 6U);
    EXPECT_EQ(mixed.blocks[1].coauthinfo,
              (std::vector<std::uint64_t>{0, 0, 0, 0, 0, 0x80002000U, 0}));
}

} // namespace

namespace {

// Text its writer puts down piece by piece, going quiet after each: a read
// gives what has been written; once it is all read, nothing arrives (the
// scanner is told of the quiet) until a read that waits lets the writer put
// down its next piece.
class WrittenInPieces final : public qax::ByteSource {
  public:
    explicit WrittenInPieces(std::vector<std::string> pieces) : pieces_(std::move(pieces))
    {
    }
    std::size_t read(unsigned char *buffer, std::size_t size) override
    {
        if (at_ == written_.size() && written_pieces_ < pieces_.size()) {
            written_ += pieces_[written_pieces_++];
        }
        const std::size_t n = std::min(size, written_.size() - at_);
        std::memcpy(buffer, written_.data() + at_, n);
        at_ += n;
        return n;
    }
    bool failed() const override
    {
        return false;
    }
    bool comes_short() const override
    {
        return true;
    }
    bool arrives_within(int /*milliseconds*/) override
    {
        return at_ < written_.size() || written_pieces_ == pieces_.size();
    }
    std::size_t written_pieces() const
    {
        return written_pieces_;
    }

  private:
    std::vector<std::string> pieces_;
    std::string written_;
    std::size_t at_ = 0;
    std::size_t written_pieces_ = 0;
};

// The blocks, each with the pieces written when it was handed over.
class CollectWhen final : public qax::ScanSink {
  public:
    explicit CollectWhen(const WrittenInPieces &source) : source_(source)
    {
    }
    bool passed_over(std::uint64_t line, std::string_view text) override
    {
        return all.passed_over(line, text);
    }
    bool block(const qax::LogBlock &block) override
    {
        when.push_back(source_.written_pieces());
        return all.block(block);
    }

    Collect all;
    std::vector<std::size_t> when;

  private:
    const WrittenInPieces &source_;
};

// A block at the end of what was written is decided while the writer is
// quiet, unless a further line could change it: that one waits for the next
// piece. Either way the blocks are those of a scan of the whole text.
TEST(LogScan, AQuietEndDecidesTheBlocksNoFurtherLineCouldChange)
{
    const std::string err0 = "# V_ERR 0 at 0x00000000\n"
                             "error stn       :     0x0005(5)\n"
                             "error code      :     0x002A(42)\n"
                             "fatal(reserved) : 0x0000004F(79)\n";
    const std::string err0_rest = "flag(reserved)  :     0x0074(116)\n"
                                  "dummy1(reserved):     0x0099(153)\n"
                                  "rqid(reserved)  : 0x000000BE(190)\n";
    const std::string defrsc = "bno             : 0x00000005(5)\n";
    const std::string whole_dump_lines =
        "00000000          0500 0000 2A00 4F00  7400 9900 BE00 E300     ....*.O.t.......\n"
        "00000010          0801 2D01 5201 7701  9C01 C101 E601 0B02     ..-.R.w.........\n";
    const std::string dump_end =
        "00000020          3002 0000                                    0...\n";
    struct Case {
        const char *what;
        std::vector<std::string> pieces;
        std::vector<std::size_t> when; // the pieces written as each block is handed over
    };
    const Case cases[] = {
        {"a whole record, then another", {err0 + err0_rest, err0 + err0_rest}, {1, 2}},
        {"a record cut where its writer paused", {err0, err0_rest}, {2}},
        {"a V_DEFRSC that becomes a V_DEFSC", {defrsc, "time            : 0x0000002A(42)\n"}, {2}},
        {"a V_DEFRSC that stays one", {defrsc, "program says hello\n", err0 + err0_rest}, {2, 3}},
        {"a line written in two halves", {defrsc.substr(0, 20), defrsc.substr(20) + "x\n"}, {2}},
        {"a dump whose last line is whole, then its short line",
         {whole_dump_lines, dump_end, err0 + err0_rest},
         {2, 3}},
    };
    for (const Case &c : cases) {
        WrittenInPieces source(c.pieces);
        qax::LogScanner scanner(source);
        CollectWhen collect(source);
        EXPECT_TRUE(scanner.scan(collect)) << c.what;
        EXPECT_EQ(collect.when, c.when) << c.what;
        std::string whole;
        for (const std::string &piece : c.pieces) {
            whole += piece;
        }
        const Scan want = scan(whole);
        ASSERT_EQ(collect.all.out.blocks.size(), want.blocks.size()) << c.what;
        for (std::size_t i = 0; i < want.blocks.size(); ++i) {
            const Found &got = collect.all.out.blocks[i];
            const Found &expected = want.blocks[i];
            EXPECT_EQ(std::tie(got.kind, got.line, got.lines, got.partial, got.type, got.bytes),
                      std::tie(expected.kind, expected.line, expected.lines, expected.partial,
                               expected.type, expected.bytes))
                << c.what << " " << i;
        }
        EXPECT_EQ(collect.all.out.passed_over, want.passed_over) << c.what;
    }
}

} // namespace
