// What the fuzz targets share: a stream that swallows output, an input cut
// into a few leading choice bytes and the rest, and a check that stops the
// run loudly when an invariant of the code under test does not hold.
#ifndef QAXDBG_FUZZ_COMMON_HPP
#define QAXDBG_FUZZ_COMMON_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qaxfuzz {

// /dev/null, opened once per process: formatting runs in full, nothing is kept.
inline std::FILE *null_stream()
{
    static std::FILE *const stream = std::fopen("/dev/null", "wb");
    if (stream == nullptr) {
        std::abort();
    }
    return stream;
}

// An invariant of the code under test; a failure is a finding.
#define QAXFUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// What write(stream) writes, as text (a memory stream: the fuzzers run on
// Linux only).
template <typename Write> std::string capture(Write &&write)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *stream = open_memstream(&buffer, &size);
    QAXFUZZ_CHECK(stream != nullptr);
    write(stream);
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// All that source gives when the i-th read asks for step(i) bytes, to the
// first short read; once short, the source stays at its end.
template <typename Source, typename Step>
std::vector<unsigned char> read_in_steps(Source &source, Step step)
{
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> buffer;
    for (std::size_t i = 0;; ++i) {
        const std::size_t want = step(i);
        buffer.resize(want);
        const std::size_t got = source.read(buffer.data(), want);
        QAXFUZZ_CHECK(got <= want);
        bytes.insert(bytes.end(), buffer.begin(),
                     buffer.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < want) {
            break;
        }
    }
    unsigned char more[8];
    QAXFUZZ_CHECK(source.read(more, sizeof more) == 0);
    return bytes;
}

// The input read front to back: choice bytes first (0 once it is used up),
// then the rest as the data.
class Input {
  public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size)
    {
    }
    std::uint8_t byte()
    {
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return *data_++;
    }
    std::uint32_t word()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        }
        return value;
    }
    const std::uint8_t *rest() const
    {
        return data_;
    }
    std::size_t rest_size() const
    {
        return size_;
    }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
};

} // namespace qaxfuzz

#endif // QAXDBG_FUZZ_COMMON_HPP
