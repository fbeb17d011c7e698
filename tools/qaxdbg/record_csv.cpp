#include "record_csv.hpp"

#include "output/walk.hpp"
#include "pointer_hex.hpp"

#include <string_view>
#include <utility>

namespace qaxdbg {
namespace {

// The columns of row's values, each name after prefix.
void add_columns(const qax::FieldRow &row, const std::string &prefix,
                 std::vector<std::string> &columns)
{
    const std::string name = prefix + row.name;
    switch (row.kind) {
    case qax::RowKind::array:
        for (std::uint32_t i = 0; i < row.count; ++i) {
            columns.push_back(name + "[" + std::to_string(i) + "]");
        }
        return;
    case qax::RowKind::records:
        for (std::uint32_t i = 0; i < row.count; ++i) {
            for (const qax::FieldRow &member : row.element->rows) {
                add_columns(member, name + "[" + std::to_string(i) + "].", columns);
            }
        }
        return;
    case qax::RowKind::pointer_text:
        columns.push_back(name);
        columns.push_back(prefix + row.forms->text_name);
        return;
    default:
        columns.push_back(name);
        return;
    }
}

// Puts each value the walk gives in its column's cell; a value of no
// column (a field not selected) is left out.
class CellWriter : public qax::FieldVisitor {
  public:
    CellWriter(const std::unordered_map<std::string, std::size_t> &column_of,
               std::vector<std::string> &cells, const std::string &prefix)
        : column_of_(column_of), cells_(cells), prefix_(prefix)
    {
    }
    void value(const qax::FieldRow &row, std::int64_t value, std::uint32_t /*widened*/)
    {
        put(prefix_ + row.name, std::to_string(value));
    }
    void pointer(const qax::FieldRow &row, std::uint64_t bits)
    {
        put(prefix_ + row.name, pointer_hex(bits));
    }
    void text(const qax::FieldRow &row, const std::string_view *text)
    {
        put(prefix_ + row.forms->text_name, text != nullptr ? std::string(*text) : std::string());
    }
    void element(const qax::FieldRow &row, std::uint32_t index, std::int64_t value,
                 std::uint32_t /*widened*/)
    {
        put(prefix_ + row.name + "[" + std::to_string(index) + "]", std::to_string(value));
    }
    void record_begin(const qax::FieldRow &row, std::uint32_t index)
    {
        lengths_.push_back(prefix_.size());
        prefix_ += std::string(row.name) + "[" + std::to_string(index) + "].";
    }
    void record_end(const qax::FieldRow & /*row*/, std::uint32_t /*index*/)
    {
        prefix_.resize(lengths_.back());
        lengths_.pop_back();
    }
    void carried_begin(const qax::Carried &carried)
    {
        put("caption", std::string(carried.caption));
        put("record_type", carried.type != nullptr ? std::string(carried.type->name) : "");
        prefix_ = "record.";
    }
    void carried_end(const qax::Carried & /*carried*/)
    {
        prefix_.clear();
    }

  private:
    void put(const std::string &column, std::string value)
    {
        const auto found = column_of_.find(column);
        if (found != column_of_.end()) {
            cells_[found->second] = std::move(value);
        }
    }

    const std::unordered_map<std::string, std::size_t> &column_of_;
    std::vector<std::string> &cells_;
    std::string prefix_;
    std::vector<std::size_t> lengths_;
};

// text as one CSV field: between double quotes where it holds a comma, a
// double quote or a line end, each double quote doubled.
void append_field(std::string &out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

} // namespace

void append_csv_line(std::string &out, const std::vector<std::string> &fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        append_field(out, fields[i]);
    }
    out += "\r\n";
}

RecordCsv::RecordCsv(const qax::RecordDescriptor &record_type,
                     std::span<const qax::FieldRow *const> selected, std::vector<std::string> lead,
                     std::vector<std::string> trail)
    : type_(record_type), columns_(std::move(lead))
{
    const std::string top;
    if (selected.empty()) {
        for (const qax::FieldRow &row : record_type.rows) {
            add_columns(row, top, columns_);
        }
    } else {
        for (const qax::FieldRow *row : selected) {
            add_columns(*row, top, columns_);
        }
    }
    for (const qax::LayoutPart &part : record_type.layout) {
        if (part.kind != qax::PartKind::carried) {
            continue;
        }
        columns_.emplace_back("caption");
        columns_.emplace_back("record_type");
        // The carried types' columns, each once, in the order they first come.
        std::vector<std::string> carried;
        for (const qax::RecordDescriptor *type : part.carries) {
            for (const qax::FieldRow &row : type->rows) {
                add_columns(row, "record.", carried);
            }
        }
        for (std::string &column : carried) {
            if (column_of_.emplace(column, 0).second) {
                columns_.push_back(std::move(column));
            }
        }
    }
    for (std::string &column : trail) {
        columns_.push_back(std::move(column));
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        column_of_[columns_[i]] = i;
    }
    cells_.resize(columns_.size());
}

std::string RecordCsv::header() const
{
    std::string out;
    append_csv_line(out, columns_);
    return out;
}

void RecordCsv::append(std::string &out, std::uint64_t index, std::uint64_t offset,
                       const unsigned char *record)
{
    begin();
    cells_[0] = std::to_string(index);
    cells_[1] = std::to_string(offset);
    fill(type_, record);
    end(out);
}

void RecordCsv::begin()
{
    for (std::string &cell : cells_) {
        cell.clear();
    }
}

void RecordCsv::set(const std::string &column, std::string value)
{
    const auto found = column_of_.find(column);
    if (found != column_of_.end()) {
        cells_[found->second] = std::move(value);
    }
}

void RecordCsv::fill(const qax::RecordDescriptor &walked, const unsigned char *record,
                     const std::string &prefix, const ElementCut &cut)
{
    CellWriter writer(column_of_, cells_, prefix);
    walk_fields_cut(walked, record, writer, cut);
}

void RecordCsv::end(std::string &out) const
{
    append_csv_line(out, cells_);
}

} // namespace qaxdbg
