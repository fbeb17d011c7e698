#include "scan/line_shape.hpp"

#include "records/catalog.hpp"
#include "scan/format_scan.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qax {
namespace {

// The lines the record of type takes, zero bytes in it.
std::size_t line_count(const RecordDescriptor &type)
{
    std::vector<unsigned char> zero(type.size);
    LineCursor lines(type, zero.data());
    Line line{};
    std::size_t count = 0;
    while (lines.next(line)) {
        ++count;
    }
    return count;
}

// The literal text a line's format begins with: up to its first
// conversion, or for a line that says its text in UTF-8 too, up to the
// parenthesis before that text.
std::string_view literal_prefix(const Line &line)
{
    const std::string_view format = line.format;
    const std::size_t end = line.utf8.empty() ? format.find('%') : format.find('(');
    return format.substr(0, end == std::string_view::npos ? format.size() : end);
}

} // namespace

LineShape shape_of(const Line &line)
{
    return {line.format, literal_prefix(line), line.count > 0};
}

bool LineShape::admits(std::string_view text) const
{
    if (!text.starts_with(prefix)) {
        return false;
    }
    std::int64_t values[kMaxLineArgs];
    return !converts || scan_format(format, text, values, kMaxLineArgs).fit != Fit::none;
}

LineShape first_line_shape(const RecordDescriptor &type)
{
    std::vector<unsigned char> zero(type.size);
    LineCursor lines(type, zero.data());
    Line line{};
    return lines.next(line) ? shape_of(line) : LineShape{};
}

std::size_t longest_record_lines()
{
    // A carrier's lines: its own, and those of the longest record it may carry.
    std::size_t longest = 0;
    for (const RecordDescriptor *type : record_types()) {
        longest = std::max(longest, line_count(*type));
    }
    std::size_t most = longest;
    for (const RecordDescriptor *type : record_types()) {
        Carried carried{};
        std::vector<unsigned char> zero(type->size);
        if (carried_by(*type, zero.data(), carried)) {
            most = std::max(most, line_count(*type) + longest);
        }
    }
    return most;
}

bool is_line_text(std::string_view text, const Line &line)
{
    std::string_view written = line.format;
    if (!written.empty() && written.back() == '\n') {
        written.remove_suffix(1);
    }
    if (text == written) {
        return true;
    }
    // The UTF-8 form: the same text around the parentheses.
    CaptionParts parts;
    if (!caption_parts(line, parts)) {
        return false;
    }
    const std::string_view after = parts.after.substr(0, parts.after.size() - 1); // no "\n"
    return text.size() == parts.before.size() + line.utf8.size() + after.size() &&
           text.starts_with(parts.before) && text.ends_with(after) &&
           text.substr(parts.before.size(), line.utf8.size()) == line.utf8;
}

} // namespace qax
