// The sources a command reads its input through, one on another: the file
// (followed: as it grows, as tail -F reads it), the progress meter (of the
// file's own bytes), the decompressor of gzip, xz or zstd input (always for
// text; for bytes when asked), and for text its decoding (UTF-16 to UTF-8),
// for hex text its bytes. print and
// scan build their input this way, and start it anew the same way when a
// followed file is truncated or replaced.
#ifndef QAXDBG_TOOL_SOURCE_STACK_HPP
#define QAXDBG_TOOL_SOURCE_STACK_HPP

#include "follow.hpp"
#include "input/decompress.hpp"
#include "input/hex_text.hpp"
#include "input/line_prefix.hpp"
#include "input/reader.hpp"
#include "input/text_source.hpp"
#include "input_file.hpp"
#include "progress.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qaxdbg {

class SourceStack {
  public:
    // What the command reads: bytes, a text (a log may be UTF-16, as
    // Windows PowerShell writes it with ">"), or hex text (the same).
    enum class Reads : std::uint8_t { bytes, text, hex };
    // How a followed file is read: what reaches a text reader at once
    // (scan), or whole reads (print, whose records are whole only so); or,
    // not followed, a pipe or a terminal read as its bytes arrive (scan).
    enum class Follow : std::uint8_t { no, whole, some, arriving };

    // The sources of input, named path on the command line, the meter
    // advanced by what is read; with prefix, hex text is read without the
    // logger's prefix of each line. Text and hex text are decompressed when
    // compressed; bytes only with decompress.
    SourceStack(const Input &input, const std::string &path, Reads reads, Follow follow,
                Progress &progress, const qax::LinePrefix *prefix = nullptr,
                bool decompress = false);
    SourceStack(const SourceStack &) = delete;
    SourceStack &operator=(const SourceStack &) = delete;

    // The top of the stack, to read from.
    qax::ByteSource &source()
    {
        return *top_;
    }
    // The text decoder, of a text or hex text (else null).
    const qax::TextSource *text() const
    {
        return text_ ? &*text_ : nullptr;
    }

    // The compression of the input (reading its first bytes now if
    // nothing has been read yet); none when it is not decompressed.
    qax::Compression compression()
    {
        return decompress_ ? decompress_->compression() : qax::Compression::none;
    }

    // Whether a followed input is compressed, which is refused (after a
    // message): a compressed stream's end is not where its writer stands,
    // and a replaced file's stream cannot be read on.
    bool follows_compressed();

    // After the top came short: whether the followed file was truncated or
    // replaced, and then (after a message saying why) the decoders are made
    // anew for its text, to be read from its first byte.
    bool restarted();
    // After the top came short: whether Ctrl-C ended the following.
    bool interrupted() const;

    // Why the top failed, in a message: the text's bad place or the
    // compressed data's fault (kBadData), or the read error (kTrouble); the
    // exit code.
    int report_failure() const;
    // The bad places of a log's UTF-16 text read so far, each in a message
    // ("app.log:3:5: expected ..."); kBadData when there was one, else
    // kSuccess.
    int report_damage() const;

  private:
    void decode();

    const Input &input_;
    Reads reads_;
    bool decompresses_;
    qax::FileSource file_;
    std::unique_ptr<FollowSource> follow_;
    MeteredSource metered_;
    std::optional<qax::DecompressSource> decompress_;
    std::optional<qax::TextSource> text_;
    const qax::LinePrefix *prefix_;
    bool followed_; // --follow (not a pipe read as it arrives)
    std::optional<qax::PrefixedText> prefixed_;
    std::optional<qax::HexTextSource> hex_;
    qax::ByteSource *top_ = nullptr;
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_SOURCE_STACK_HPP
