// How a pointer member of COAUTHINFO prints: upper-case hexadecimal digits,
// at least eight, then its signed decimal in parentheses. On a 32-bit build
// that is exactly the 32-bit form "%08X(%d)"; a 64-bit build shows all the
// pointer's digits and its decimal as a signed 64-bit value, so a null or a
// small pointer prints the same on both.
#ifndef QAXDBG_POINTER_HPP
#define QAXDBG_POINTER_HPP

#include <cstdint>

namespace qax {

#if UINTPTR_MAX > 0xFFFFFFFFu
#define QAX_POINTER_FORMAT "%08llX(%lld)"
struct PointerValue {
    unsigned long long hex;
    long long decimal;
};
#else
#define QAX_POINTER_FORMAT "%08X(%d)"
struct PointerValue {
    unsigned hex;
    int decimal;
};
#endif

// The two arguments of QAX_POINTER_FORMAT for a pointer's bits.
inline PointerValue pointer_value(std::uintptr_t bits)
{
    return {static_cast<decltype(PointerValue::hex)>(bits),
            static_cast<decltype(PointerValue::decimal)>(bits)};
}

// The two arguments of QAX_POINTER_FORMAT for pointer.
inline PointerValue pointer_value(const void *pointer)
{
    return pointer_value(reinterpret_cast<std::uintptr_t>(pointer));
}

} // namespace qax

#endif // QAXDBG_POINTER_HPP
