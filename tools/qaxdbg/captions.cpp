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
    qax::CaptionParts parts;
    if (!qax::caption_parts(line, parts)) {
        return line.format;
    }
    return std::string(parts.before) + std::string(line.utf8) + std::string(parts.after);
}

void print_text(std::FILE *stream, const qax::RecordDescriptor &type, const unsigned char *record,
                bool utf8)
{
    if (!utf8) {
        qax::print_record(stream, record, type);
        return;
    }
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
