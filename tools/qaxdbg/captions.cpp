#include "captions.hpp"

#include "host.hpp"

#include <cstddef>

namespace qaxdbg {

bool utf8_captions(std::string_view encoding)
{
    return encoding == "utf-8" || (encoding == "auto" && terminal_shows_utf8());
}

std::string caption_line_utf8(const qax::ReadCaption &caption)
{
    // "                  (" text ")\n": the text between the first "(" and
    // the last ")".
    const std::size_t open = caption.line.find('(');
    const std::size_t close = caption.line.rfind(')');
    return std::string(caption.line.substr(0, open + 1)) + std::string(caption.utf8) +
           std::string(caption.line.substr(close));
}

void print_text(std::FILE *stream, const qax::RecordDescriptor &type, const unsigned char *record,
                bool utf8)
{
    if (!utf8 || type.print != &qax::print_read) {
        qax::print_as(type, stream, record);
        return;
    }
    const std::string line = caption_line_utf8(qax::envelope_of(record).caption);
    qax::print_read_captioned(stream, record, line.c_str());
}

} // namespace qaxdbg
