// The envelope captions in the text output of qaxdbg print: the library
// writes them as code-page-932 bytes; --encoding=utf-8 shows them as UTF-8,
// and only them (every other byte of the output stays as the library wrote
// it).
#ifndef QAXDBG_TOOL_CAPTIONS_HPP
#define QAXDBG_TOOL_CAPTIONS_HPP

#include "records/catalog.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qaxdbg {

// The values of --encoding.
inline const std::vector<std::string> kEncodings = {"auto", "cp932", "utf-8"};

// Whether captions go out in UTF-8: "utf-8", or "auto" when standard output
// is a terminal whose locale's character set is UTF-8.
bool utf8_captions(std::string_view encoding);

// A line that says its text also in UTF-8 (a caption line), with that text
// in place of the code-page-932 bytes between its parentheses.
std::string caption_line_utf8(const qax::Line &line);

// Prints record as print_record does to stream; with utf8, the caption
// line of an envelope in UTF-8.
void print_text(std::FILE *stream, const qax::RecordDescriptor &type, const unsigned char *record,
                bool utf8);

// Appends to text the bytes print_text writes, each line formatted by the
// library into memory: for a C runtime with no stream over memory (msvcrt).
// false, with the text whole up to the record, for a record with a line
// the library writes to standard output or that reads through a pointer.
bool append_text(std::string &text, const qax::RecordDescriptor &type, const unsigned char *record,
                 bool utf8);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_CAPTIONS_HPP
