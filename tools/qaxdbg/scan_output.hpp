// What qaxdbg scan writes: each step of a scan (a block found, or a line
// passed over) rendered into bytes for standard output (a JSON line, or the
// block's bytes with --binary) and messages for standard error, kept in
// order until they are written, and what the steps written tell the exit
// status.
#ifndef QAXDBG_TOOL_SCAN_OUTPUT_HPP
#define QAXDBG_TOOL_SCAN_OUTPUT_HPP

#include "exit_status.hpp"
#include "input_file.hpp"
#include "json_writer.hpp"
#include "record_csv.hpp"
#include "record_json.hpp"
#include "scan/log_scanner.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qaxdbg {

// What --type asks for: a record type (the catalog's or COAUTHINFO),
// dumps or times; all: every block.
struct Selection {
    std::string asked; // the type as --type gave it
    const qax::RecordDescriptor *record = nullptr;
    bool dump = false;
    bool time = false;
    bool all = true;
    bool csv = false; // the blocks as CSV lines of the one type's columns
};

// The selection of type (none: every block); empty after a message when
// type names no block type, or when binary asks for blocks that cannot be
// written as bytes.
std::optional<Selection> select_blocks(const std::optional<std::string> &type, bool binary,
                                       bool csv = false);

// The CSV header of the blocks selection asks for (line end included):
// line, the type's columns as print's CSV gives them (a dump: address and
// bytes; a time: layout and its members), partial.
// With file, a first column "file".
std::string scan_csv_header(const Selection &selection, bool file = false);

// Steps with what they write, in order.
class ScanSteps {
  public:
    // Bytes for standard output, and a message's text (after "qaxdbg: ").
    void out(std::string_view bytes);
    void note(std::string_view text);
    // The pieces since the last step are a step's: a block written (of the
    // type asked for), one cut short or a line lost (bad: exit status 1), a
    // line passed over.
    void end_step(bool block, bool bad, bool passed = false);
    void clear();

    std::size_t size() const
    {
        return steps_.size();
    }
    // The bytes and message text the steps hold.
    std::size_t bytes() const
    {
        return text_.size();
    }
    // Writes the pieces of steps first to last - 1, the bytes between two
    // messages in one write.
    void write(std::size_t first, std::size_t last) const;

    // Eight bytes a step and a piece: a log of short lines has a step a
    // line, and every chunk a thread scans holds its steps.
    struct Step {
        std::uint64_t end : 61; // its pieces end here
        std::uint64_t block : 1;
        std::uint64_t bad : 1;
        std::uint64_t passed : 1;
    };
    const Step &operator[](std::size_t i) const
    {
        return steps_[i];
    }

  private:
    struct Piece {
        std::uint64_t end : 63; // in text_
        std::uint64_t message : 1;
    };
    std::string text_;
    std::vector<Piece> pieces_;
    std::vector<Step> steps_;
};

// What the steps written tell the exit status.
struct ScanTally {
    std::uint64_t blocks = 0;  // written
    std::uint64_t partial = 0; // of them cut short
    std::uint64_t passed = 0;  // lines passed over
    std::uint64_t lost = 0;    // of them reported as lost (exit status 1)

    void count(const ScanSteps::Step &step)
    {
        blocks += step.block ? 1 : 0;
        partial += step.block && step.bad ? 1 : 0;
        passed += step.passed ? 1 : 0;
        lost += step.passed && step.bad ? 1 : 0;
    }
    ScanTally &operator+=(const ScanTally &other)
    {
        blocks += other.blocks;
        partial += other.partial;
        passed += other.passed;
        lost += other.lost;
        return *this;
    }
    // Whether the scan read anything damaged, cut short or lost (exit status 1).
    bool bad() const
    {
        return partial != 0 || lost != 0;
    }
    // The line that sums up a scan of what (a log's name, "3 files") with
    // partial blocks or lines passed over; none without.
    void sum_up(const char *what) const;
};

// "FILE: no block found", with what the file looks like when it is no log
// text.
void report_no_block(const Input &input);

// Writes steps first to last - 1 and counts them in tally; false when the
// output failed and they held a block.
bool write_steps(const ScanSteps &steps, std::size_t first, std::size_t last, ScanTally &tally);

// What scan writes for the blocks of a selection and the lines it passes
// over, of the input name (each thread has its own): a sink that renders
// each step into the steps it is given. With file (a scan of several
// logs), each JSON line begins with "file", each CSV line with its column.
class StepRenderer : public qax::ScanSink {
  public:
    // prefixed: the log's lines were read without a logger's prefix.
    StepRenderer(const Selection &selection, bool binary, bool verbose, const char *name,
                 const std::string *file = nullptr, bool prefixed = false);

    void target(ScanSteps &steps)
    {
        steps_ = &steps;
    }
    bool block(const qax::LogBlock &block) override;
    bool passed_over(std::uint64_t line, std::string_view text) override;
    bool rest_passed_over(std::uint64_t line, std::size_t column, std::string_view text) override;

  private:
    void note(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void write_json(const qax::LogBlock &block);
    void write_record(JsonWriter &json, const qax::LogBlock &block, const qax::RecordBlock &record,
                      const qax::TypeMatch &match);
    void write_csv(const qax::LogBlock &block);
    // A line passed over, or the rest of a time's line from column (0: none).
    void pass_over(std::uint64_t line, std::size_t column, std::string_view text);

    const Selection &selection_;
    bool binary_;
    bool verbose_;
    const char *name_;
    const std::string *file_;
    bool prefixed_;
    ScanSteps *steps_ = nullptr;
    std::map<const qax::RecordDescriptor *, RecordJson> records_; // each type's JSON, made once
    std::unique_ptr<RecordCsv> csv_;                              // --type's CSV, with csv
    std::string line_;
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_SCAN_OUTPUT_HPP
