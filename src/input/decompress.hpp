// Compressed input read as the bytes it holds: gzip, xz and zstd streams,
// recognised by their magic bytes, decompressed front to back; any other
// input comes through byte for byte.
//
// Concatenated streams (as "cat a.gz b.gz" makes) are read whole, as
// "gzip -dc" reads them. A stream that ends before its end marker, corrupt
// data, or bytes after a stream that begin no other stream of its format
// make the source fail with a message saying what and where (the offset in
// the compressed bytes); what was decompressed before that comes out first.
//
// A build reads the formats whose libraries it was linked with
// (QAXDBG_HAVE_ZLIB, QAXDBG_HAVE_LZMA, QAXDBG_HAVE_ZSTD); input of another
// format is still recognised, and fails with a message saying that this
// build does not read it.
#ifndef QAXDBG_INPUT_DECOMPRESS_HPP
#define QAXDBG_INPUT_DECOMPRESS_HPP

#include "input/reader.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qax {

enum class Compression : std::uint8_t { none, gzip, xz, zstd };

// The most bytes compression_of looks at.
inline constexpr std::size_t kMagicBytes = 6;

// The format whose magic bytes begin bytes; none when no format's do, or
// when bytes are too few to tell.
Compression compression_of(std::span<const unsigned char> bytes);

// "gzip", "xz", "zstd" (or "none").
const char *compression_name(Compression compression);

// Whether this build decompresses that format.
bool reads_compression(Compression compression);

class DecompressSource final : public ByteSource {
  public:
    explicit DecompressSource(ByteSource &input);
    ~DecompressSource() override;
    DecompressSource(const DecompressSource &) = delete;
    DecompressSource &operator=(const DecompressSource &) = delete;

    std::size_t read(unsigned char *buffer, std::size_t size) override;
    std::uint64_t skip(std::uint64_t count) override;
    // True when the input failed or the compressed data was at fault.
    bool failed() const override
    {
        return !message_.empty() || input_.failed();
    }
    bool comes_short() const override
    {
        return input_.comes_short();
    }
    // Uncompressed input: the bytes held, else the input's. A decoder fills
    // its whole read, so compressed data is not waited for here.
    bool arrives_within(int milliseconds) override
    {
        const bool held = in_pos_ < in_len_ || in_ended_ || failed();
        return !detected_ || compression_ != Compression::none || held ||
               input_.arrives_within(milliseconds);
    }

    // The format of the input, read from its first bytes (which this reads
    // now when nothing has been read yet).
    Compression compression();

    // What was wrong with the compressed data ("gzip stream cut short at
    // compressed byte 120"), or null when it was not at fault.
    const char *error() const
    {
        return message_.empty() ? nullptr : message_.c_str();
    }

    // Decodes one format: the bytes of in into out, as far as either goes.
    class Decoder;

  private:
    void detect();
    bool refill();
    void fail_with(const char *what);

    ByteSource &input_;
    std::vector<unsigned char> in_;
    std::size_t in_pos_ = 0;
    std::size_t in_len_ = 0;
    bool in_ended_ = false;
    std::uint64_t consumed_ = 0; // compressed bytes decoded so far
    bool detected_ = false;
    bool done_ = false;
    Compression compression_ = Compression::none;
    std::unique_ptr<Decoder> decoder_;
    std::string message_;
};

} // namespace qax

#endif // QAXDBG_INPUT_DECOMPRESS_HPP
