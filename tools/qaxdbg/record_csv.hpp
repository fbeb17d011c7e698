// The CSV of records of one type (RFC 4180: fields with a comma, a double
// quote or a line end between double quotes, each double quote doubled;
// lines end in CR LF), its columns and values as the walk over the record's
// fields (output/walk.hpp) gives them:
//   index,input_offset  the record's number and byte offset in the input
//   key           a field of one value, as JSON gives it
//   key[i]        element i of an array
//   key[i].sub    member sub of embedded record i
//   caption, record_type, record.key...
//                 a carrier's caption (UTF-8), the type it carries (empty for
//                 none), and the union of the carried types' columns, empty
//                 where the record carried lacks one
#ifndef QAXDBG_TOOL_RECORD_CSV_HPP
#define QAXDBG_TOOL_RECORD_CSV_HPP

#include "element_cut.hpp"
#include "records/catalog.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace qaxdbg {

// fields as one CSV line, line end included, appended to out.
void append_csv_line(std::string &out, const std::vector<std::string> &fields);

// Reusable across records; not shared between threads while it runs (a
// copy per thread).
class RecordCsv {
  public:
    // selected: the type's fields to write, in that order (empty: all);
    // lead and trail: columns before and after the record's (print's index
    // and input_offset by default).
    RecordCsv(const qax::RecordDescriptor &record_type,
              std::span<const qax::FieldRow *const> selected,
              std::vector<std::string> lead = {"index", "input_offset"},
              std::vector<std::string> trail = {});

    // The header line, line end included.
    std::string header() const;

    // The line of one record, line end included, appended to out.
    void append(std::string &out, std::uint64_t index, std::uint64_t offset,
                const unsigned char *record);

    // A line made in parts: begin() empties every cell, set() fills a lead,
    // trail or carrier's column by name, fill() the columns of the fields
    // of walked (the record type or a part of its rows) of record, each
    // named after prefix (of the element cut, the rows it holds only);
    // end() appends the line to out.
    void begin();
    void set(const std::string &column, std::string value);
    void fill(const qax::RecordDescriptor &walked, const unsigned char *record,
              const std::string &prefix = {}, const ElementCut &cut = {});
    void end(std::string &out) const;

  private:
    const qax::RecordDescriptor &type_;
    std::vector<std::string> columns_;
    std::unordered_map<std::string, std::size_t> column_of_;
    std::vector<std::string> cells_;
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_RECORD_CSV_HPP
