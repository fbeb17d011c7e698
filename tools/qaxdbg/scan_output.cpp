/*
 * Turns the blocks and passed-over lines of a scan into steps of output bytes and messages, then
 * writes a range of those steps to standard output in their order. select_blocks checks the
 * options and makes the Selection that later decides which blocks are rendered and which of a
 * block's record matches is used. StepRenderer appends JSON, CSV, raw bytes or a message to the
 * ScanSteps behind steps_, and ends one step per block or line, even when it wrote nothing.
 * Nothing reaches the output until write_steps, which also counts the steps in the tally.
 */
#include "scan_output.hpp"

#include "common/ascii_case.hpp"
#include "common/hex_digits.hpp"
#include "escaped_text.hpp"
#include "input/line_prefix.hpp"
#include "input_kind.hpp"
#include "records/catalog.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <variant>

namespace qaxdbg {
namespace {

// The type names of blocks that are no records.
constexpr const char *kDumpType = "dump";
constexpr const char *kTimeType = "time";

// The match of the selected record type in block, if it has one.
const qax::TypeMatch *selected(const Selection &selection, const qax::LogBlock &block)
{
    // Dump and time blocks have no match, so null here does not by itself mean that the block is
    // unwanted: wanted() looks at those two kinds first.
    const auto *record = std::get_if<qax::RecordBlock>(&block.content);
    if (record == nullptr) {
        return nullptr;
    }
    // With no type asked for, the block's own match is taken. Otherwise the asked type may be one
    // of the others that read the same lines, so a block is still found under --type when its own
    // match is of another type.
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
    return selected(selection, block) != nullptr;
}

// The rows of a record that a partial match read in full.
qax::RecordDescriptor rows_read(const qax::RecordDescriptor &type, std::uint32_t from,
                                std::uint32_t rows)
{
    // Here rows is the row to stop before, not a count: from 2 and rows 5 give rows 2, 3 and 4.
    // Where rows is not above from, the result is empty; the bare unsigned subtraction would wrap
    // around.
    qax::RecordDescriptor read = type;
    read.rows = type.rows.subspan(from, rows > from ? rows - from : 0);
    read.layout = {};
    return read;
}

// What a partial match read of its record's own rows: those read in full,
// then of the row it broke in (an array or a records row) the elements read,
// as a shorter array, the last records row's element with the rows it read.
class PartRead {
  public:
    explicit PartRead(const qax::TypeMatch &match)
    {
        const qax::RecordDescriptor &type = *match.type;
        // The rows read in full run from row_from up to to, exclusive. A match that stopped before
        // finishing its first row may have rows no higher than row_from, and max then makes the
        // range empty instead of running it backwards.
        const std::uint32_t to = std::max(match.rows, match.row_from);
        rows_.assign(type.rows.begin() + match.row_from, type.rows.begin() + to);
        // An element begun but not finished counts as one more. With row_from 1, rows 3, elements
        // 2 and an open element, rows 1 and 2 are taken whole and row 3 follows as an array of 3
        // elements, the last of them cut.
        const std::uint32_t elements = match.elements + (match.element_open ? 1 : 0);
        // Reserved whole: cut_ points into it.
        rows_.reserve(rows_.size() + 1);
        // There is no broken row when all the type's rows were read, and one of which no element
        // was read is left out altogether.
        if (to < type.rows.size() && elements > 0) {
            rows_.push_back(type.rows[to]);
            rows_.back().count = elements;
            if (match.element_open) {
                // Indexes count from 0, so the number of finished elements is also the index of
                // the open one; element_rows says how many of its rows were read.
                cut_ = {&rows_.back(), match.elements, match.element_rows};
            }
        }
        type_ = type;
        // type_ only views rows_, so the descriptor from type() is usable no longer than this
        // object.
        type_.rows = rows_;
        type_.layout = {};
    }
    // A copy's type_ and cut_ would still point into the rows_ of the object it was copied from.
    PartRead(const PartRead &) = delete;
    PartRead &operator=(const PartRead &) = delete;

    const qax::RecordDescriptor &type() const
    {
        return type_;
    }
    const ElementCut &cut() const
    {
        return cut_;
    }

  private:
    std::vector<qax::FieldRow> rows_;
    qax::RecordDescriptor type_{};
    ElementCut cut_;
};

// Whether a partial match of a carrier read the row that selects the record
// it carries.
bool selection_read(const qax::TypeMatch &match, const qax::LayoutPart &part)
{
    // The index comes from subtracting pointers, so part has to be a part of match.type itself,
    // not of a descriptor with its own rows such as PartRead makes. A row before row_from was not
    // read either: with row_from 3, a selecting row 1 gives false however far the match went on.
    const auto row = static_cast<std::uint32_t>(part.selected_by - match.type->rows.data());
    return row >= match.row_from && row < match.rows;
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

// "fields" of what a partial match read of its record's own rows.
void write_fields_read(JsonWriter &json, const qax::TypeMatch &match)
{
    // A named object, because the descriptor and the cut point into its rows and must last through
    // write_fields.
    const PartRead read(match);
    RecordJson(read.type()).write_fields(json, match.bytes.data(), read.cut());
}

// Only members that the layout prints are written, so that a zero is not shown for one the log
// never gave. A date has no clock members, a time of day has no date members, and milliseconds
// come with a time of day alone.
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

} // namespace

// Gives nothing, after a message, when the options do not go together or the type is unknown.
// Without a type the Selection keeps its defaults, with csv set; binary and csv both need a type,
// so a renderer for either can count on one being chosen.
std::optional<Selection> select_blocks(const std::optional<std::string> &type, bool binary,
                                       bool csv)
{
    Selection selection;
    selection.csv = csv;
    if (binary && csv) {
        message("--binary and --format csv: one output or the other");
        return std::nullopt;
    }
    if (!type) {
        if (binary) {
            message("--binary needs --type: the records of one type go back to back");
            return std::nullopt;
        }
        if (csv) {
            message("--format csv needs --type: one header for the blocks of one type");
            return std::nullopt;
        }
        return selection;
    }
    selection.all = false;
    selection.asked = *type;
    // The type name is tried as dump, as time and as a record type; only when all three fail is it
    // unknown. Letter case does not matter for the first two.
    selection.dump = qax::ascii::equal_ignoring_case(*type, kDumpType);
    selection.time = qax::ascii::equal_ignoring_case(*type, kTimeType);
    selection.record = qax::find_block_record_type(*type);
    if (!selection.dump && !selection.time && selection.record == nullptr) {
        message("unknown block type '%s' (dump, time, COAUTHINFO or a record type: 'qaxdbg "
                "types')",
                type->c_str());
        return std::nullopt;
    }
    // Pointer values mean nothing outside the process they came from, so such records are refused
    // as raw bytes before the scan begins. JSON and CSV still take them.
    if (binary && selection.record != nullptr && qax::holds_pointers(*selection.record)) {
        message("--binary: a %s holds pointers of the program that printed it",
                selection.record->name);
        return std::nullopt;
    }
    return selection;
}

namespace {

// The columns of a time block: its layout, then the members of every layout.
const std::vector<std::string> kTimeColumns = {"line",       "layout",        "wYear",  "wMonth",
                                               "wDayOfWeek", "wDay",          "wHour",  "wMinute",
                                               "wSecond",    "wMilliseconds", "partial"};

// Both the header and the lines of record blocks are made from this one column set, which keeps
// them in step: a column added here appears in both.
std::unique_ptr<RecordCsv> record_csv(const qax::RecordDescriptor &type)
{
    return std::make_unique<RecordCsv>(type, std::span<const qax::FieldRow *const>(),
                                       std::vector<std::string>{"line"},
                                       std::vector<std::string>{"partial"});
}

} // namespace

// The file column stands first, where write_csv puts the file name in each line, so file has to be
// true exactly when the renderer is given a file. A Selection with no type gives no columns.
std::string scan_csv_header(const Selection &selection, bool file)
{
    std::string out = file ? "file," : "";
    if (selection.dump) {
        append_csv_line(out, {"line", "address", "bytes", "partial"});
    } else if (selection.time) {
        append_csv_line(out, kTimeColumns);
    } else if (selection.record != nullptr) {
        out += record_csv(*selection.record)->header();
    }
    return out;
}

// A piece stores only where it ends in text_; it begins where the piece before it ends. Three
// bytes out and then a two-byte note give ends 3 and 5, so the note is bytes 3 and 4.
void ScanSteps::out(std::string_view bytes)
{
    text_ += bytes;
    pieces_.push_back(Piece{text_.size(), 0});
}

void ScanSteps::note(std::string_view text)
{
    text_ += text;
    pieces_.push_back(Piece{text_.size(), 1});
}

// The step's end is a count of pieces, not of bytes. A step that added none has the same end as
// the step before it, and writes nothing.
void ScanSteps::end_step(bool block, bool bad, bool passed)
{
    steps_.push_back(Step{pieces_.size(), block ? 1U : 0U, bad ? 1U : 0U, passed ? 1U : 0U});
}

// Steps index pieces and pieces index the text, so the three have to be emptied together.
void ScanSteps::clear()
{
    text_.clear();
    pieces_.clear();
    steps_.clear();
}

void ScanSteps::write(std::size_t first, std::size_t last) const
{
    // This also keeps last at 1 or more, which steps_[last - 1] below relies on.
    if (first >= last) {
        return;
    }
    // Steps give the range of pieces, and pieces the range of bytes. If step 0 ends at piece 2 and
    // piece 1 ends at byte 5, writing from step 1 begins with piece 2 at byte 5.
    std::size_t piece = first == 0 ? 0 : steps_[first - 1].end;
    const std::size_t end = steps_[last - 1].end;
    std::size_t from = piece == 0 ? 0 : pieces_[piece - 1].end;
    // Writes the output bytes gathered since the last message and moves from past them. The result
    // of fwrite is not looked at here; write_steps asks output_failed afterwards.
    const auto flush = [&](std::size_t to) {
        std::fwrite(text_.data() + from, 1, to - from, stdout);
        from = to;
    };
    for (; piece < end; ++piece) {
        if (pieces_[piece].message) {
            const std::size_t begin = piece == 0 ? 0 : pieces_[piece - 1].end;
            // The bytes that came before the message go out first, which keeps the order in which
            // they were added. Moving from past the message below keeps its text out of standard
            // output.
            flush(begin);
            message_with(std::string_view(text_.data() + begin, pieces_[piece].end - begin), "%s",
                         "");
            from = pieces_[piece].end;
        }
    }
    // The loop flushes only ahead of a message, so the bytes after the last one, or all of them if
    // there was none, are still to be written.
    flush(piece == 0 ? 0 : pieces_[piece - 1].end);
}

void report_no_block(const Input &input)
{
    if (const char *what = input_looks_like(input.head(4096))) {
        message("%s: no block found (it looks like %s)", input.name(), what);
    } else {
        message("%s: no block found", input.name());
    }
}

void ScanTally::sum_up(const char *what) const
{
    // Silent when every block was whole and no line was passed over. Otherwise it reads like "2
    // blocks, 1 partial, 1 line passed over", where the partial blocks are not taken off the
    // number of blocks.
    if (partial != 0 || passed != 0) {
        const auto plural = [](std::uint64_t n) { return n == 1 ? "" : "s"; };
        message("%s: %" PRIu64 " block%s, %" PRIu64 " partial, %" PRIu64 " line%s passed over",
                what, blocks, plural(blocks), partial, passed, plural(passed));
    }
}

// The steps are counted even if writing them failed. A failed output gives false only when the
// range held a block, so a range of nothing but passed-over lines does not stop the caller.
bool write_steps(const ScanSteps &steps, std::size_t first, std::size_t last, ScanTally &tally)
{
    steps.write(first, last);
    bool block = false;
    for (std::size_t i = first; i < last; ++i) {
        tally.count(steps[i]);
        block = block || steps[i].block;
    }
    return !(block && output_failed());
}

// name and file are kept as pointers, so their strings have to outlive the renderer. A null file
// leaves the file member and column out.
StepRenderer::StepRenderer(const Selection &selection, bool binary, bool verbose, const char *name,
                           const std::string *file, bool prefixed)
    : selection_(selection), binary_(binary), verbose_(verbose), name_(name), file_(file),
      prefixed_(prefixed)
{
}

// Formats into line_, so no argument may point into line_, and steps_ has to be set before the
// call.
void StepRenderer::note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs a copy of its own, made
    // beforehand.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // One byte more than the text, for the null that vsnprintf writes and pop_back removes: a text
    // of 5 characters takes 6 bytes. A negative result counts as 0 and ends as an empty note.
    line_.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    std::vsnprintf(line_.data(), line_.size(), format, again);
    va_end(again);
    line_.pop_back();
    steps_->note(line_);
}

bool StepRenderer::block(const qax::LogBlock &block)
{
    if (!wanted(selection_, block)) {
        // An unwanted block still ends a step, an empty one, flagged neither as a block nor as
        // passed over, so the tally takes it for neither.
        steps_->end_step(false, false);
        return true;
    }
    const qax::TypeMatch *match = selected(selection_, block);
    if (selection_.csv) {
        write_csv(block);
    } else if (!binary_) {
        // From here on the output is binary, and the order of the cases matters. Records there go
        // back to back with nothing to mark a gap, so a block that lacks its first lines or is cut
        // short gives a message in place of bytes. The ambiguous case comes before the plain
        // partial one because its message says more.
        write_json(block);
    } else if (match != nullptr && match->first_line > 0) {
        note("%s:%" PRIu64 ": %s without its first lines: the block begins at its line %" PRIu32,
             name_, block.line, match->type->name, match->first_line);
    } else if (block.ambiguous) {
        note("%s:%" PRIu64 ": %s cut short: line %" PRIu64 " could be another block's", name_,
             block.line, selection_.asked.c_str(), block.broke);
    } else if (block.partial()) {
        note("%s:%" PRIu64 ": %s cut short: line %" PRIu64 " does not go on with it", name_,
             block.line, selection_.asked.c_str(), block.broke);
    } else if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
        steps_->out({reinterpret_cast<const char *>(dump->bytes.data()), dump->bytes.size()});
    } else if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
        steps_->out({reinterpret_cast<const char *>(&time->time), sizeof time->time});
    } else if (match != nullptr) {
        steps_->out({reinterpret_cast<const char *>(match->bytes.data()), match->bytes.size()});
    }
    // The step counts as a block even where binary output got only a message, so such a block
    // still counts as found.
    steps_->end_step(true, block.partial());
    return true;
}

bool StepRenderer::passed_over(std::uint64_t line, std::string_view text)
{
    // Column 0 stands for a whole line; pass_over then leaves the column out of its message.
    pass_over(line, 0, text);
    return true;
}

bool StepRenderer::rest_passed_over(std::uint64_t line, std::size_t column, std::string_view text)
{
    pass_over(line, column, text);
    return true;
}

void StepRenderer::pass_over(std::uint64_t line, std::size_t column, std::string_view text)
{
    // What journalctl shows of a message that is not valid text (code-page
    // 932 bytes) unless run with -a: the message is lost here.
    if (prefixed_ && qax::is_journal_blob(text)) {
        // Said with or without verbose, since here a message is missing from the log itself. The
        // step is marked bad as well as passed over. The precision is needed because a string_view
        // does not end in a null.
        note("%s:%" PRIu64 ": %.*s: the message is not in the log; read the journal with "
             "journalctl -a",
             name_, line, static_cast<int>(text.size()), text.data());
        steps_->end_step(false, true, true);
        return;
    }
    if (verbose_) {
        char number[48];
        if (column != 0) {
            std::snprintf(number, sizeof number, ":%" PRIu64 ":%" PRIu64 ": passed over: ", line,
                          static_cast<std::uint64_t>(column));
        } else {
            std::snprintf(number, sizeof number, ":%" PRIu64 ": passed over: ", line);
        }
        line_.assign(name_);
        line_ += number;
        append_escaped(line_, text);
        steps_->note(line_);
    }
    steps_->end_step(false, false, true);
}

void StepRenderer::write_json(const qax::LogBlock &block)
{
    // One buffer serves block after block. The writer appends to it, so it has to be emptied
    // first, and the finished line is copied into the steps.
    line_.clear();
    JsonWriter json(line_);
    json.begin_object();
    if (file_ != nullptr) {
        json.key("file").string_replacing(*file_);
    }
    if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
        // The address's four bytes, most significant first.
        const std::uint32_t a = dump->address;
        // Shifting gives the same order on any machine, where the integer's own bytes in memory
        // would come out reversed on a little-endian one: 0x0012FF40 gives 00, 12, FF, 40.
        const unsigned char address[] = {
            static_cast<unsigned char>(a >> 24), static_cast<unsigned char>(a >> 16),
            static_cast<unsigned char>(a >> 8), static_cast<unsigned char>(a)};
        write_head(json, block, kDumpType);
        json.key("address").hex(address);
        json.key("bytes").hex(dump->bytes);
    } else if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
        write_time(json, block, *time);
    } else {
        // selected() cannot be null here: block() has already turned away any record block without
        // a match for the selection. A new caller would have to check that first.
        write_record(json, block, std::get<qax::RecordBlock>(block.content),
                     *selected(selection_, block));
    }
    if (block.partial()) {
        json.key("partial").boolean(true);
        json.key("broke").number(block.broke);
    }
    if (block.ambiguous) {
        json.key("ambiguous").boolean(true);
    }
    // Lines between its own: where its last line stands, and how many.
    if (const std::uint64_t skipped = block.skipped(); skipped != 0) {
        json.key("last_line").number(block.numbers.back());
        json.key("skipped").number(skipped);
    }
    // A record's block that begins at line k > 0 of its layout.
    if (const qax::TypeMatch *match = selected(selection_, block);
        match != nullptr && match->first_line > 0) {
        json.key("headless").boolean(true);
        json.key("first_line").number(std::uint64_t{match->first_line});
    }
    if (!block.prefix.empty()) {
        json.key("prefix").string(block.prefix);
    }
    json.end_object();
    // One object a line, so a reader can take the output line by line.
    line_ += '\n';
    steps_->out(line_);
}

// The block's CSV line: its first line, its values (of a partial block those
// it read; the others empty), whether it is partial.
void StepRenderer::write_csv(const qax::LogBlock &block)
{
    line_.clear();
    const std::string partial = block.partial() ? "true" : "false";
    if (const auto *dump = std::get_if<qax::DumpBlock>(&block.content)) {
        // Eight hex digits and the null.
        char address[9];
        std::snprintf(address, sizeof address, "%08" PRIx32, dump->address);
        std::string bytes;
        for (const unsigned char b : dump->bytes) {
            // High digit first: the byte 0xAF becomes "af".
            bytes += qax::hex::kLowerDigits[b >> 4];
            bytes += qax::hex::kLowerDigits[b & 0x0F];
        }
        append_csv_line(line_, {std::to_string(block.line), address, bytes, partial});
    } else if (const auto *time = std::get_if<qax::TimeBlock>(&block.content)) {
        const SYSTEMTIME &t = time->time;
        // The indexes below follow the order of kTimeColumns, so a column added or moved there has
        // to be moved here too. Cells left unset stay empty and hold their place, which keeps the
        // later values under their headers.
        std::vector<std::string> cells(kTimeColumns.size());
        cells[0] = std::to_string(block.line);
        cells[1] = qax::time_layout_name(time->layout);
        if (time->layout != qax::TimeLayout::time_of_day) {
            cells[2] = std::to_string(t.wYear);
            cells[3] = std::to_string(t.wMonth);
            cells[4] = std::to_string(t.wDayOfWeek);
            cells[5] = std::to_string(t.wDay);
        }
        if (time->layout != qax::TimeLayout::date) {
            cells[6] = std::to_string(t.wHour);
            cells[7] = std::to_string(t.wMinute);
            cells[8] = std::to_string(t.wSecond);
        }
        if (time->layout == qax::TimeLayout::time_of_day) {
            cells[9] = std::to_string(t.wMilliseconds);
        }
        cells[10] = partial;
        append_csv_line(line_, cells);
    } else {
        const qax::TypeMatch &match = *selected(selection_, block);
        const qax::RecordDescriptor &type = *match.type;
        // Built at the first record block and kept. That is enough because CSV needs --type, so
        // each match that comes here is of the one selected type.
        if (csv_ == nullptr) {
            csv_ = record_csv(type);
        }
        const unsigned char *bytes = match.bytes.data();
        csv_->begin();
        csv_->set("line", std::to_string(block.line));
        if (match.complete) {
            csv_->fill(type, bytes);
        } else {
            const PartRead read(match);
            csv_->fill(read.type(), bytes, {}, read.cut());
            // A carrier cut short after its caption, or inside the record it
            // carries.
            qax::Carried carried{};
            const qax::LayoutPart *part = qax::carried_part(type);
            if (part != nullptr && qax::carried_by(type, bytes, carried)) {
                // The caption and the carried record are two separate steps of reading, so a block
                // cut between them fills the caption column and leaves the record's columns empty.
                if (match.caption) {
                    csv_->set("caption", std::string(carried.caption));
                }
                // The carried record is written only when the carrier's own rows were read to the
                // last, the row that selects its type was among them, and that type is known. If
                // the block began after the selecting row, the type would rest on a value that the
                // log did not show.
                if (match.rows == type.rows.size() && selection_read(match, *part) &&
                    carried.type != nullptr) {
                    csv_->set("record_type", carried.type->name);
                    // carried_rows counts the carried type's own rows from 0, and its bytes lie at
                    // an offset inside the carrier's. The prefix keeps its columns apart from
                    // carrier columns of the same name.
                    csv_->fill(rows_read(*carried.type, 0, match.carried_rows),
                               bytes + carried.offset, "record.");
                }
            }
        }
        csv_->set("partial", partial);
        csv_->end(line_);
    }
    if (file_ != nullptr) {
        std::string cell;
        // Formatted as a CSV line of one cell, so that the name is treated like any other cell;
        // the line end is then cut off and a comma put in its place.
        append_csv_line(cell, {*file_});
        cell.resize(cell.size() - 2); // its CR LF
        line_.insert(0, cell + ",");
    }
    steps_->out(line_);
}

// "line","type","fields" of print --format json, with what a partial match
// read and the other types that match.
void StepRenderer::write_record(JsonWriter &json, const qax::LogBlock &block,
                                const qax::RecordBlock &record, const qax::TypeMatch &match)
{
    const qax::RecordDescriptor &type = *match.type;
    const unsigned char *bytes = match.bytes.data();
    if (match.complete) {
        // The RecordJson of a type is made at its first complete block and found again by the
        // descriptor's address. Partial matches do not use it, as their rows differ from block to
        // block.
        const RecordJson &record_json = records_.try_emplace(&type, type).first->second;
        json.key("line").number(block.line);
        record_json.write_type(json);
        record_json.write_fields(json, bytes);
    } else {
        write_head(json, block, type.name);
        write_fields_read(json, match);
        // A carrier cut short after its caption, or inside the record it
        // carries.
        qax::Carried carried{};
        const qax::LayoutPart *part = qax::carried_part(type);
        if (part != nullptr && qax::carried_by(type, bytes, carried)) {
            if (match.caption) {
                json.key("caption").string_replacing(carried.caption);
            }
            // The same conditions as for the CSV line; a change to one belongs in the other, or
            // the two formats will differ on the same block.
            if (match.rows == type.rows.size() && selection_read(match, *part) &&
                carried.type != nullptr) {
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
        // Compares addresses, so match has to be the very object that selected() found in this
        // record. With own match A and others B and C, --type B lists A and C; with no type, B and
        // C are listed.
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

} // namespace qaxdbg
