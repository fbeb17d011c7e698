// How a pointer member of COAUTHINFO prints: upper-case hexadecimal digits,
// at least eight, then its signed decimal in parentheses. A 32-bit build
// shows the 32-bit form "%08X(%d)"; a 64-bit build shows all the pointer's
// digits and its decimal as a signed 64-bit value, so a null or a small
// pointer prints the same on both. Readers of a log take either form,
// whichever build printed it.
#ifndef QAXDBG_POINTER_HPP
#define QAXDBG_POINTER_HPP

#include <cstdint>

namespace qax {

#define QAX_POINTER32_FORMAT "%08X(%d)"
#define QAX_POINTER64_FORMAT "%08llX(%lld)"

// The form of a build of either width.
enum class PointerWidth : std::uint8_t { bits32, bits64 };

#if UINTPTR_MAX > 0xFFFFFFFFu
inline constexpr PointerWidth kPointerWidth = PointerWidth::bits64;
#else
inline constexpr PointerWidth kPointerWidth = PointerWidth::bits32;
#endif

// The two arguments of either form for a pointer's bits.
struct Pointer32Value {
    unsigned hex;
    int decimal;
};
struct Pointer64Value {
    unsigned long long hex;
    long long decimal;
};

inline Pointer32Value pointer32_value(std::uint64_t bits)
{
    return {static_cast<unsigned>(bits), static_cast<int>(static_cast<std::uint32_t>(bits))};
}

inline Pointer64Value pointer64_value(std::uint64_t bits)
{
    return {static_cast<unsigned long long>(bits), static_cast<long long>(bits)};
}

} // namespace qax

#endif // QAXDBG_POINTER_HPP
