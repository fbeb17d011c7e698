/*
 * Prints a record as text, either wholly through print_record or line by line with captions
 * swapped for their UTF-8 form.
 */
#include "captions.hpp"

#include "host.hpp"

#include <cstddef>

namespace qaxdbg {

bool utf8_captions(std::string_view encoding)
{
    return encoding == "utf-8" || (encoding == "auto" && terminal_shows_utf8());
}

std::string caption_line_utf8(const qax::Line &line)
{
    // "                  (" text ")\n": the text between the first "(" and
    // the last ")".
    const std::string_view text = line.format;
    const std::size_t open = text.find('(');
    // Taking the last ")" keeps one inside the text from ending it early: "(a(b))\n" with X gives
    // "(X)\n". The format must hold a ")", or substr below throws.
    const std::size_t close = text.rfind(')');
    return std::string(text.substr(0, open + 1)) + std::string(line.utf8) +
           std::string(text.substr(close));
}

void print_text(std::FILE *stream, const qax::RecordDescriptor &type, const unsigned char *record,
                bool utf8)
{
    if (!utf8) {
        qax::print_record(stream, record, type);
        return;
    }
    // This path bypasses print_record, so null arguments are turned away before LineCursor gets
    // the record.
    if (stream == nullptr || record == nullptr) {
        return;
    }
    qax::LineCursor lines(type, record);
    qax::Line line;
    while (lines.next(line)) {
        if (line.utf8.empty()) {
            qax::write_line(stream, line);
        } else {
            const std::string text = caption_line_utf8(line);
            std::fwrite(text.data(), 1, text.size(), stream);
        }
    }
}

} // namespace qaxdbg
