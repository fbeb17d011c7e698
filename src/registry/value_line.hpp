// The line PrintValue writes for one value, rendered piece by piece into a
// caller's sink: the library writes it to standard output, the qaxdbg tool
// (which reads the registry itself, in UTF-8 on Windows too) into its own
// output. Header only, without allocation.
//
//   \tPath = "C:\dir"\n      a REG_SZ, up to its first zero
//   \tKey = 00 7F FF 10 \n   a REG_BINARY, "XX " per byte
//   \tBus = (unknown)\n      any other type
#ifndef QAXDBG_REGISTRY_VALUE_LINE_HPP
#define QAXDBG_REGISTRY_VALUE_LINE_HPP

#include "common/hex_digits.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qax::registry {

// The registry's type numbers that the line tells apart (REG_SZ, REG_BINARY).
inline constexpr std::uint32_t kStringType = 1;
inline constexpr std::uint32_t kBinaryType = 3;

// put(std::string_view) is called with the line's pieces in order: a tab,
// the name, " = ", then the data by its type (a REG_SZ up to its first zero
// and never past its length bytes, in double quotes) and the line end.
template <class Put>
void render_value_line(Put &&put, std::string_view name, std::uint32_t type,
                       const unsigned char *data, std::size_t length)
{
    put(std::string_view("\t"));
    put(name);
    put(std::string_view(" = "));
    if (type == kStringType) {
        const std::string_view bytes(reinterpret_cast<const char *>(data), length);
        put(std::string_view("\""));
        put(bytes.substr(0, bytes.find('\0')));
        put(std::string_view("\"\n"));
    } else if (type == kBinaryType) {
        for (std::size_t i = 0; i < length; ++i) {
            const char hex[] = {hex::kUpperDigits[data[i] >> 4], hex::kUpperDigits[data[i] & 0x0F],
                                ' '};
            put(std::string_view(hex, sizeof hex));
        }
        put(std::string_view("\n"));
    } else {
        put(std::string_view("(unknown)\n"));
    }
}

} // namespace qax::registry

#endif // QAXDBG_REGISTRY_VALUE_LINE_HPP
