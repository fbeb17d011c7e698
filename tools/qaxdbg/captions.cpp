/*
 * Renders a record as text, with its caption lines in UTF-8 on request. Both routes walk the
 * record with a LineCursor and put caption_line_utf8 in place of a line that has utf8 text:
 * print_text writes to a stream, while append_text gathers the lines in a string and takes them
 * back if one cannot be formatted there.
 */
#include "captions.hpp"

#include "host.hpp"

#include <cstddef>

namespace qaxdbg {

bool utf8_captions(std::string_view encoding)
{
    // The terminal is asked only for "auto"; "cp932" gives false.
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
    // Null arguments end here with nothing written, before the loop uses them.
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

namespace {

// No line of a record is this long; a format that fails in any room ends there.
constexpr std::size_t kMaxLineRoom = std::size_t{1} << 24;

} // namespace

bool append_text(std::string &text, const qax::RecordDescriptor &type, const unsigned char *record,
                 bool utf8)
{
    // Each failure cuts text back to this length, so no part of a record stays behind.
    const std::size_t start = text.size();
    qax::LineCursor lines(type, record);
    qax::Line line;
    while (lines.next(line)) {
        if (line.to_stdout || line.live) {
            text.resize(start);
            return false;
        }
        if (utf8 && !line.utf8.empty()) {
            text += caption_line_utf8(line);
            continue;
        }
        // A line is a label and a few values; a pointer's text read back
        // may be longer, and then the room grows.
        std::size_t room = 256;
        // A negative length means another try with four times the room: 256, 1024 and so on up to
        // 2^24, the ninth and last.
        for (;;) {
            const std::size_t at = text.size();
            text.resize(at + room);
            const int length = qax::format_line(text.data() + at, room, line);
            if (length >= 0) {
                text.resize(at + static_cast<std::size_t>(length));
                break;
            }
            text.resize(at);
            if (room >= kMaxLineRoom) {
                text.resize(start);
                return false;
            }
            room *= 4;
        }
    }
    return true;
}

} // namespace qaxdbg
