// The decompressing source and its decoders, one a format, each over the
// library this build was linked with.
#include "decompress.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#ifdef QAXDBG_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef QAXDBG_HAVE_LZMA
#include <lzma.h>
#endif
#ifdef QAXDBG_HAVE_ZSTD
#include <zstd.h>
#endif

namespace qax {
namespace {

// A format's magic bytes; the first is compared under first_mask (zstd's
// skippable frames have sixteen magic numbers, 0x184D2A50 to 0x184D2A5F).
struct Magic {
    Compression compression;
    unsigned char first_mask;
    unsigned char size;
    unsigned char bytes[kMagicBytes];
};

constexpr Magic kMagics[] = {
    {Compression::gzip, 0xff, 2, {0x1f, 0x8b}},
    {Compression::xz, 0xff, 6, {0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00}},
    {Compression::zstd, 0xff, 4, {0x28, 0xb5, 0x2f, 0xfd}},
    {Compression::zstd, 0xf0, 4, {0x50, 0x2a, 0x4d, 0x18}},
};

// Whether magic's bytes begin bytes, as far as both go.
bool matches(const Magic &magic, std::span<const unsigned char> bytes)
{
    const std::size_t n = std::min<std::size_t>(magic.size, bytes.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char mask = i == 0 ? magic.first_mask : 0xff;
        if ((bytes[i] & mask) != magic.bytes[i]) {
            return false;
        }
    }
    return true;
}

// Whether more bytes could still make bytes the start of a format.
bool could_begin_magic(std::span<const unsigned char> bytes)
{
    return std::any_of(std::begin(kMagics), std::end(kMagics), [&](const Magic &magic) {
        return bytes.size() < magic.size && matches(magic, bytes);
    });
}

} // namespace

Compression compression_of(std::span<const unsigned char> bytes)
{
    for (const Magic &magic : kMagics) {
        if (bytes.size() >= magic.size && matches(magic, bytes)) {
            return magic.compression;
        }
    }
    return Compression::none;
}

const char *compression_name(Compression compression)
{
    switch (compression) {
    case Compression::gzip:
        return "gzip";
    case Compression::xz:
        return "xz";
    case Compression::zstd:
        return "zstd";
    case Compression::none:
        break;
    }
    return "none";
}

// The formats this build was linked for.
#ifdef QAXDBG_HAVE_ZLIB
constexpr bool kReadsGzip = true;
#else
constexpr bool kReadsGzip = false;
#endif
#ifdef QAXDBG_HAVE_LZMA
constexpr bool kReadsXz = true;
#else
constexpr bool kReadsXz = false;
#endif
#ifdef QAXDBG_HAVE_ZSTD
constexpr bool kReadsZstd = true;
#else
constexpr bool kReadsZstd = false;
#endif

bool reads_compression(Compression compression)
{
    return compression == Compression::none || (compression == Compression::gzip && kReadsGzip) ||
           (compression == Compression::xz && kReadsXz) ||
           (compression == Compression::zstd && kReadsZstd);
}

class DecompressSource::Decoder {
  public:
    enum class Step : std::uint8_t {
        more,      // out is full, or in is used up and more input may follow
        end,       // the last stream has ended with the input
        cut_short, // the input ended inside a stream
        error,     // corrupt data; what() says how
    };
    virtual ~Decoder() = default;
    // Decodes what in holds into out, advancing both; ended: nothing
    // follows in.
    virtual Step decode(std::span<const unsigned char> &in, std::span<unsigned char> &out,
                        bool ended) = 0;
    // Why the last decode gave Step::error.
    const char *what() const
    {
        return what_.c_str();
    }
    // Whether the input a decode used up when it failed ends where the fault
    // was found (libzstd tells not how far it read into a faulty block).
    virtual bool ends_at_fault() const
    {
        return true;
    }
    // False when the decoder could not be set up (what() says why).
    bool ready() const
    {
        return what_.empty();
    }

  protected:
    Decoder() = default;
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    std::string what_;
};

namespace {

using Step = DecompressSource::Decoder::Step;

#ifdef QAXDBG_HAVE_ZLIB
// gzip members one after another, each checked by its CRC and length.
class GzipDecoder final : public DecompressSource::Decoder {
  public:
    GzipDecoder()
    {
        // 16 + the largest window: gzip headers only.
        if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) {
            what_ = "zlib could not be set up";
        }
    }
    ~GzipDecoder() override
    {
        inflateEnd(&stream_);
    }
    Step decode(std::span<const unsigned char> &in, std::span<unsigned char> &out,
                bool ended) override
    {
        for (;;) {
            if (between_) {
                // A member has ended: the input ends, or another begins.
                if (in.empty()) {
                    return ended ? Step::end : Step::more;
                }
                if (in[0] != 0x1f) {
                    what_ = "bytes that are not gzip after the end of a gzip member";
                    return Step::error;
                }
                inflateReset(&stream_);
                between_ = false;
            }
            if (out.empty()) {
                return Step::more;
            }
            const auto in_given = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT_MAX));
            const auto out_given = static_cast<uInt>(std::min<std::size_t>(out.size(), UINT_MAX));
            stream_.next_in = const_cast<Bytef *>(in.data());
            stream_.avail_in = in_given;
            stream_.next_out = out.data();
            stream_.avail_out = out_given;
            const int result = inflate(&stream_, Z_NO_FLUSH);
            in = in.subspan(in_given - stream_.avail_in);
            out = out.subspan(out_given - stream_.avail_out);
            switch (result) {
            case Z_STREAM_END:
                between_ = true;
                continue;
            case Z_OK:
                continue;
            case Z_BUF_ERROR: // no progress: it needs input
                return ended && in.empty() ? Step::cut_short : Step::more;
            default:
                what_ = stream_.msg != nullptr ? stream_.msg : "not gzip data";
                return Step::error;
            }
        }
    }

  private:
    z_stream stream_{};
    bool between_ = false;
};
#endif

#ifdef QAXDBG_HAVE_LZMA
// xz streams one after another, with the padding between them.
class XzDecoder final : public DecompressSource::Decoder {
  public:
    XzDecoder()
    {
        if (lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
            what_ = "liblzma could not be set up";
        }
    }
    ~XzDecoder() override
    {
        lzma_end(&stream_);
    }
    Step decode(std::span<const unsigned char> &in, std::span<unsigned char> &out,
                bool ended) override
    {
        for (;;) {
            if (out.empty()) {
                return Step::more;
            }
            stream_.next_in = in.data();
            stream_.avail_in = in.size();
            stream_.next_out = out.data();
            stream_.avail_out = out.size();
            const lzma_ret result = lzma_code(&stream_, ended ? LZMA_FINISH : LZMA_RUN);
            in = in.subspan(in.size() - stream_.avail_in);
            out = out.subspan(out.size() - stream_.avail_out);
            switch (result) {
            case LZMA_STREAM_END:
                return Step::end;
            case LZMA_OK:
                if (in.empty() && !ended) {
                    return Step::more;
                }
                continue;
            case LZMA_BUF_ERROR: // no progress: it needs input
                return ended ? Step::cut_short : Step::more;
            case LZMA_DATA_ERROR:
                what_ = "the compressed data is corrupt";
                break;
            case LZMA_FORMAT_ERROR:
                what_ = "not xz data";
                break;
            case LZMA_OPTIONS_ERROR:
                what_ = "options this liblzma does not support";
                break;
            case LZMA_MEM_ERROR:
                what_ = "out of memory";
                break;
            default:
                what_ = "liblzma failed";
                break;
            }
            return Step::error;
        }
    }

  private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
};
#endif

#ifdef QAXDBG_HAVE_ZSTD
// zstd frames one after another, skippable frames among them.
class ZstdDecoder final : public DecompressSource::Decoder {
  public:
    ZstdDecoder() : stream_(ZSTD_createDStream())
    {
        if (stream_ == nullptr || ZSTD_isError(ZSTD_initDStream(stream_)) != 0) {
            what_ = "libzstd could not be set up";
        }
    }
    ~ZstdDecoder() override
    {
        ZSTD_freeDStream(stream_);
    }
    Step decode(std::span<const unsigned char> &in, std::span<unsigned char> &out,
                bool ended) override
    {
        for (;;) {
            if (out.empty()) {
                return Step::more;
            }
            ZSTD_inBuffer from{in.data(), in.size(), 0};
            ZSTD_outBuffer to{out.data(), out.size(), 0};
            const std::size_t result = ZSTD_decompressStream(stream_, &to, &from);
            in = in.subspan(from.pos);
            out = out.subspan(to.pos);
            if (ZSTD_isError(result) != 0) {
                what_ = ZSTD_getErrorName(result);
                return Step::error;
            }
            const bool progress = from.pos != 0 || to.pos != 0;
            if (progress) {
                // 0: a frame has ended and all of it is out.
                frame_ended_ = result == 0;
            }
            if (!in.empty()) {
                continue;
            }
            if (!ended) {
                if (!progress || !out.empty()) {
                    return Step::more;
                }
                continue;
            }
            if (frame_ended_) {
                return Step::end;
            }
            if (!progress) {
                return Step::cut_short;
            }
        }
    }

    bool ends_at_fault() const override
    {
        return false;
    }

  private:
    ZSTD_DStream *stream_;
    bool frame_ended_ = false;
};
#endif

std::unique_ptr<DecompressSource::Decoder> make_decoder(Compression compression)
{
    switch (compression) {
#ifdef QAXDBG_HAVE_ZLIB
    case Compression::gzip:
        return std::make_unique<GzipDecoder>();
#endif
#ifdef QAXDBG_HAVE_LZMA
    case Compression::xz:
        return std::make_unique<XzDecoder>();
#endif
#ifdef QAXDBG_HAVE_ZSTD
    case Compression::zstd:
        return std::make_unique<ZstdDecoder>();
#endif
    default:
        break;
    }
    return nullptr;
}

// Compressed bytes read from the input at a time.
constexpr std::size_t kInBytes = std::size_t{64} * 1024;

} // namespace

DecompressSource::DecompressSource(ByteSource &input) : input_(input)
{
}

DecompressSource::~DecompressSource() = default;

Compression DecompressSource::compression()
{
    if (!detected_) {
        detect();
    }
    return compression_;
}

void DecompressSource::detect()
{
    detected_ = true;
    in_.resize(kInBytes);
    // Only the bytes that tell the format: a pipe's reader waits for no more.
    while (in_len_ < kMagicBytes && could_begin_magic({in_.data(), in_len_})) {
        const std::size_t got = input_.read(in_.data() + in_len_, kMagicBytes - in_len_);
        if (got == 0) {
            in_ended_ = true;
            break;
        }
        in_len_ += got;
    }
    compression_ = compression_of({in_.data(), in_len_});
    if (compression_ == Compression::none) {
        return;
    }
    const std::string name = compression_name(compression_);
    if (!reads_compression(compression_)) {
        message_ = name + "-compressed input: this build of qaxdbg does not read " + name +
                   " (decompress it first: " + name + " -dc FILE | qaxdbg ...)";
        return;
    }
    decoder_ = make_decoder(compression_);
    if (!decoder_->ready()) {
        message_ = decoder_->what();
    }
}

bool DecompressSource::refill()
{
    in_pos_ = 0;
    in_len_ = input_.read(in_.data(), in_.size());
    if (in_len_ == 0) {
        in_ended_ = true;
    }
    return in_len_ != 0;
}

void DecompressSource::fail_with(const char *what)
{
    message_ = std::string(compression_name(compression_)) + " " + what;
}

std::size_t DecompressSource::read(unsigned char *buffer, std::size_t size)
{
    if (!detected_) {
        detect();
    }
    if (size == 0 || failed()) {
        return 0;
    }
    if (compression_ == Compression::none) {
        // The bytes that told the format, then the input itself.
        const std::size_t held = std::min(size, in_len_ - in_pos_);
        if (held != 0) {
            std::memcpy(buffer, in_.data() + in_pos_, held);
            in_pos_ += held;
        }
        if (held == size || in_ended_ || (held != 0 && input_.comes_short())) {
            return held;
        }
        return held + input_.read(buffer + held, size - held);
    }
    if (done_) {
        return 0;
    }
    std::span<unsigned char> out(buffer, size);
    while (!out.empty()) {
        if (in_pos_ == in_len_ && !in_ended_ && !refill() && input_.failed()) {
            break; // the read error is the source's
        }
        std::span<const unsigned char> in(in_.data() + in_pos_, in_len_ - in_pos_);
        const std::size_t in_before = in.size();
        const std::size_t out_before = out.size();
        const Step step = decoder_->decode(in, out, in_ended_);
        const std::size_t used = in_before - in.size();
        in_pos_ += used;
        consumed_ += used;
        if (step == Step::end) {
            done_ = true;
            break;
        }
        if (step == Step::cut_short) {
            fail_with(("stream cut short: the input ends inside it, after " +
                       std::to_string(consumed_) + " compressed bytes")
                          .c_str());
            break;
        }
        if (step == Step::error) {
            const std::string where =
                decoder_->ends_at_fault() ? " at compressed byte " + std::to_string(consumed_) : "";
            fail_with(("stream corrupt" + where + ": " + decoder_->what()).c_str());
            break;
        }
        if (!out.empty() && !in.empty() && used == 0 && out.size() == out_before) {
            fail_with("decoder made no progress");
            break;
        }
    }
    return size - out.size();
}

std::uint64_t DecompressSource::skip(std::uint64_t count)
{
    if (!detected_) {
        detect();
    }
    if (compression_ != Compression::none || failed()) {
        return ByteSource::skip(count);
    }
    const auto held = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, static_cast<std::uint64_t>(in_len_ - in_pos_)));
    in_pos_ += held;
    if (held == count || in_ended_) {
        return held;
    }
    return held + input_.skip(count - held);
}

} // namespace qax
