#include "escaped_text.hpp"

#include "common/utf8.hpp"

#include <cstddef>

namespace qaxdbg {

namespace {

// C0 controls but the tab, DEL, and the C1 controls (U+0080 to U+009F).
bool is_control(char32_t c)
{
    return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F);
}

void append_byte(std::string &out, unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

} // namespace

void append_escaped(std::string &out, std::string_view text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII, the most of a log, a run at a time.
        std::size_t run = i;
        while (run < text.size() && bytes[run] >= 0x20 && bytes[run] < 0x7F) {
            ++run;
        }
        out.append(text, i, run - i);
        i = run;
        if (i == text.size()) {
            break;
        }
        const qax::utf8::Decoded decoded = qax::utf8::decode(bytes + i, text.size() - i);
        if (decoded.well_formed && !is_control(decoded.character)) {
            out.append(text, i, decoded.size);
        } else {
            // An ill-formed part byte by byte, as a control character's bytes.
            for (std::size_t k = 0; k < decoded.size; ++k) {
                append_byte(out, bytes[i + k]);
            }
        }
        i += decoded.size;
    }
}

std::string escaped(std::string_view text)
{
    std::string out;
    append_escaped(out, text);
    return out;
}

} // namespace qaxdbg
