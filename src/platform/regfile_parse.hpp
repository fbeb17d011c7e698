// The reader of .reg files: "REGEDIT4" (single-byte text) and "Windows
// Registry Editor Version 5.00" (UTF-16LE with its byte-order mark, or
// UTF-8).
//
//   [HKEY_CURRENT_USER\Software\Key]     open or create a key
//   [-HKEY_CURRENT_USER\Software\Key]    delete a key and all below it
//   "name"="text"   @="text"             a REG_SZ (\\ and \" escaped)
//   "name"=dword:0000002a                a REG_DWORD
//   "name"=hex:01,02,\                   REG_BINARY, continued on the
//     03                                 next line after a final "\"
//   "name"=hex(7):41,00,00,00            any type N, bytes as for hex:
//   "name"=-                             delete a value
//   ; a comment
//
// In version 5.00 text the data of hex(1), hex(2) and hex(7) is UTF-16LE
// and becomes a narrow (UTF-8) string; REGEDIT4 data stays as it is.
//
// The reader runs in one pass with memory for one line's entry at a time,
// and no recursion, so that no input can make it slow or deep.
#ifndef QAXPLATFORM_REGFILE_PARSE_HPP
#define QAXPLATFORM_REGFILE_PARSE_HPP

#include "QaxPlatform.h"

#include <cstddef>
#include <string_view>

namespace qaxreg {

// What a file asks for, entry by entry, in order.
class RegSink {
  public:
    virtual ~RegSink() = default;
    // path: the key below the root, parts joined by "\" (may be empty).
    virtual void open_key(int root, std::string_view path) = 0;
    virtual void delete_key(int root, std::string_view path) = 0;
    // name: empty for the default value. Only after open_key.
    virtual void set_value(std::string_view name, DWORD type, const BYTE *data,
                           std::size_t size) = 0;
    virtual void delete_value(std::string_view name) = 0;
};

struct ParseError {
    std::size_t line = 0;   // from 1
    std::size_t column = 0; // from 1, in characters
    const char *expected = "";
};

// Reads a whole file's bytes. False at the first fault, with error set;
// the sink has then been told the entries before it.
bool parse_reg(const unsigned char *bytes, std::size_t size, RegSink &sink, ParseError &error);

} // namespace qaxreg

#endif // QAXPLATFORM_REGFILE_PARSE_HPP
