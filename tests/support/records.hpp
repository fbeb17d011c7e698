// Records and bytes filled for tests: every byte alike, or each byte its own
// offset, so that a field's printed value tells where the field lies.
#ifndef QAXDBG_TEST_RECORDS_HPP
#define QAXDBG_TEST_RECORDS_HPP

#include <cstddef>
#include <cstring>
#include <vector>

namespace qaxtest {

// Bytes 0x00, 0x01, 0x02, ... (modulo 256).
inline std::vector<unsigned char> counting(std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    return bytes;
}

// A record of type R with every byte set to byte.
template <typename R> R filled(unsigned char byte)
{
    R record;
    std::memset(&record, byte, sizeof record);
    return record;
}

// A record of type R whose byte k holds first + k (modulo 256).
template <typename R> R ramp(unsigned char first = 0)
{
    R record;
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    for (std::size_t k = 0; k < sizeof record; ++k) {
        bytes[k] = static_cast<unsigned char>(first + k);
    }
    return record;
}

// A zeroed record of type R, then changed by set.
template <typename R> R with(void (*set)(R &))
{
    R record{};
    set(record);
    return record;
}

} // namespace qaxtest

#endif // QAXDBG_TEST_RECORDS_HPP
