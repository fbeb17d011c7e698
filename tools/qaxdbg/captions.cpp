#include "captions.hpp"

#include "common.hpp"
#include "host.hpp"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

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

RecordText::~RecordText()
{
    if (scratch_ != nullptr) {
        std::fclose(scratch_);
    }
}

void RecordText::print(std::FILE *stream, const qax::RecordDescriptor &type,
                       const unsigned char *record)
{
    if (!utf8_ || type.print != &qax::print_read) {
        qax::print_as(type, stream, record);
        return;
    }
    // The envelope's text goes to a scratch file first; its caption line,
    // whose bytes are known exactly, is then the one thing replaced.
    if (scratch_ == nullptr && (scratch_ = std::tmpfile()) == nullptr) {
        message("cannot make a scratch file for the caption: %s", std::strerror(errno));
        qax::print_as(type, stream, record);
        return;
    }
    std::rewind(scratch_);
    qax::print_as(type, scratch_, record);
    const long length = std::ftell(scratch_);
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::rewind(scratch_);
    const std::size_t got = std::fread(text.data(), 1, text.size(), scratch_);
    std::string out(text.data(), got);
    const qax::ReadCaption caption = qax::envelope_of(record).caption;
    if (const std::size_t at = out.find(caption.line); at != std::string::npos) {
        out.replace(at, caption.line.size(), caption_line_utf8(caption));
    }
    std::fwrite(out.data(), 1, out.size(), stream);
}

} // namespace qaxdbg
