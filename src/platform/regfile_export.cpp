/*
 * Turns a registry key and what lies below it into .reg text, built wholly in memory as UTF-16.
 * render_reg walks the tree and keeps the current path; for each key it visits, append_key writes
 * the header line and hands the values to append_value, which picks the quoted, dword or hex form.
 * A name with a line break stops the walk with an error, and the text is then incomplete. The walk
 * holds pointers and iterators into the live tree, so the tree must not change until it returns.
 */
#include "regfile_export.hpp"

#include "hex_digits.hpp"
#include "registry_text.hpp"

#include <vector>

namespace qaxreg {
namespace {

// In UTF-16 units, the line end not counted. Only the hex form is wrapped to it.
constexpr std::size_t line_width = 80;

bool holds_line_break(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Widens char by char without decoding, so it is for ASCII only; names and string data go through
// append_utf16.
void append_ascii(std::u16string &out, std::string_view text)
{
    out.append(text.begin(), text.end());
}

// "text" with \ and " escaped.
void append_quoted(std::u16string &out, std::string_view narrow)
{
    std::u16string text;
    append_utf16(text, narrow);
    out.push_back(u'"');
    for (const char16_t c : text) {
        if (c == u'\\' || c == u'"') {
            out.push_back(u'\\');
        }
        out.push_back(c);
    }
    out.push_back(u'"');
}

// A REG_SZ that reads back from "text": its one zero at the end, no line
// break in it.
bool is_plain_string(const Value &value)
{
    // The empty test must come before back(). The bytes of "ab" with one zero at the end are
    // plain; without that zero, or with a second one inside, they go out as hex.
    if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char *>(value.data.data()),
                                value.data.size() - 1);
    return text.find('\0') == std::string_view::npos && !holds_line_break(text);
}

// "hex:" or "hex(N):" and the bytes, two digits each, lines continued with
// "\" to stay within line_width.
void append_hex(std::u16string &out, std::size_t line_start, DWORD type,
                const std::vector<BYTE> &bytes)
{
    if (type == REG_BINARY) {
        append_ascii(out, "hex:");
    } else {
        append_ascii(out, "hex(");
        std::string number;
        // Puts the hex digits in front from the lowest up: 0x1F gives "f", then "1f". The
        // number.empty() test makes type 0 come out as "0".
        for (DWORD rest = type; number.empty() || rest != 0; rest >>= 4) {
            number.insert(number.begin(), qax::hex::kLowerDigits[rest & 0xF]);
        }
        append_ascii(out, number);
        append_ascii(out, "):");
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A byte takes up to three columns with its comma, and two are kept back for the "\". A
        // continuation line starts with 2 columns used and so takes 25 bytes: 2 + 75 = 77, and 77
        // + 3 exceeds 78. The first byte stays beside the name, however long that is.
        if (i > 0 && out.size() - line_start + 3 > line_width - 2) {
            append_ascii(out, "\\\r\n  ");
            // The new line starts at its two spaces of indent, which count towards the width.
            line_start = out.size() - 2;
        }
        out.push_back(static_cast<char16_t>(qax::hex::kLowerDigits[bytes[i] >> 4]));
        out.push_back(static_cast<char16_t>(qax::hex::kLowerDigits[bytes[i] & 0xF]));
        if (i + 1 < bytes.size()) {
            out.push_back(u',');
        }
    }
}

void append_value(std::u16string &out, const Value &value)
{
    const std::size_t line_start = out.size();
    // The value without a name is written as a bare @; a quoted name stands for the others.
    if (value.name.empty()) {
        out.push_back(u'@');
    } else {
        append_quoted(out, value.name);
    }
    out.push_back(u'=');
    if (is_plain_string(value)) {
        append_quoted(out, std::string_view(reinterpret_cast<const char *>(value.data.data()),
                                            value.data.size() - 1));
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        append_ascii(out, "dword:");
        // The data is stored low byte first and the file wants the high digits first: 78 56 34 12
        // becomes dword:12345678. A REG_DWORD of another size falls through to the hex form.
        for (int byte = 3; byte >= 0; --byte) {
            const BYTE b = value.data[static_cast<std::size_t>(byte)];
            out.push_back(static_cast<char16_t>(qax::hex::kLowerDigits[b >> 4]));
            out.push_back(static_cast<char16_t>(qax::hex::kLowerDigits[b & 0xF]));
        }
    } else if (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ) {
        // Text types hold UTF-16 in the file.
        std::u16string text;
        // The whole data is converted, zeros included: a REG_EXPAND_SZ of the bytes 41 00 becomes
        // 41,00,00,00.
        append_utf16(text, std::string_view(reinterpret_cast<const char *>(value.data.data()),
                                            value.data.size()));
        std::vector<BYTE> bytes;
        bytes.reserve(text.size() * 2);
        for (const char16_t c : text) {
            bytes.push_back(static_cast<BYTE>(c));
            bytes.push_back(static_cast<BYTE>(c >> 8));
        }
        append_hex(out, line_start, value.type, bytes);
    } else {
        append_hex(out, line_start, value.type, value.data);
    }
    append_ascii(out, "\r\n");
}

// Returns false for a value name with a line break; what was appended up to then stays in out.
bool append_key(std::u16string &out, const Key &key, const std::u16string &path)
{
    if (key.values.empty() && !key.children.empty()) {
        return true;
    }
    out.push_back(u'[');
    out += path;
    append_ascii(out, "]\r\n");
    for (const Value &value : key.values) {
        if (holds_line_break(value.name)) {
            return false;
        }
        append_value(out, value);
    }
    append_ascii(out, "\r\n");
    return true;
}

} // namespace

LONG render_reg(const Key &top, std::u16string &text)
{
    text.clear();
    append_ascii(text, "Windows Registry Editor Version 5.00\r\n\r\n");
    const std::string top_path = key_path(top);
    // This path begins each header line, so it is checked whole here; further down the child's own
    // name is enough.
    if (holds_line_break(top_path)) {
        return ERROR_INVALID_DATA;
    }
    std::u16string path;
    append_utf16(path, top_path);
    if (!append_key(text, top, path)) {
        return ERROR_INVALID_DATA;
    }
    // Depth first, subkeys in their order, with a stack of our own.
    struct Frame {
        const Key *key;
        Key::Children::const_iterator next;
        // The length of path when it names this key, so that the path can be cut back to it for
        // each child.
        std::size_t path_length;
    };
    std::vector<Frame> stack{{&top, top.children.begin(), path.size()}};
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.key->children.end()) {
            stack.pop_back();
            continue;
        }
        const Key &child = *frame.next->second;
        // Advanced before the push_back below, which may move the stack's storage and leave frame
        // dangling. child refers into the tree and stays valid.
        ++frame.next;
        if (holds_line_break(child.name)) {
            return ERROR_INVALID_DATA;
        }
        // Cuts off what the previous child's subtree left: after A\B\X, the frame of A cuts back
        // to A and appends \C.
        path.resize(frame.path_length);
        path.push_back(u'\\');
        append_utf16(path, child.name);
        if (!append_key(text, child, path)) {
            return ERROR_INVALID_DATA;
        }
        stack.push_back(Frame{&child, child.children.begin(), path.size()});
    }
    return ERROR_SUCCESS;
}

} // namespace qaxreg
