/*
 * Builds a chain of byte sources over one input and reports what went wrong in it. Bytes flow from
 * the file or its follower through the meter, then through whichever of the decompressor, text
 * decoder, prefix remover and hex decoder the input needs; top_ points to the last one made.
 * decode() drops these decoders from the top down and builds them from the bottom up, both at
 * construction and at a restart, while the file and meter stay.
 */
#include "source_stack.hpp"

#include "exit_status.hpp"

#include <cstring>

namespace qaxdbg {
namespace {

FollowSource::Fill fill_of(SourceStack::Follow follow)
{
    return follow == SourceStack::Follow::whole ? FollowSource::Fill::whole
                                                : FollowSource::Fill::some;
}

} // namespace

// The meter binds to follow_ or file_, so both must stay declared before it. With Follow::arriving
// a FollowSource is made but followed_ stays false, so Ctrl-C is not caught and compressed input
// is not refused.
SourceStack::SourceStack(const Input &input, const std::string &path, Reads reads, Follow follow,
                         Progress &progress, const qax::LinePrefix *prefix, bool decompress)
    : input_(input), reads_(reads), decompresses_(decompress || reads != Reads::bytes),
      file_(input.file()),
      follow_(follow == Follow::no ? nullptr
                                   : std::make_unique<FollowSource>(
                                         input.file(), path == "-" ? "" : path, fill_of(follow))),
      metered_(follow_ ? static_cast<qax::ByteSource &>(*follow_) : file_, progress),
      prefix_(prefix), followed_(follow == Follow::whole || follow == Follow::some)
{
    if (followed_) {
        catch_interrupt();
    }
    decode();
}

void SourceStack::decode()
{
    hex_.reset();
    prefixed_.reset();
    text_.reset();
    decompress_.reset();
    // For bytes without decompression nothing is added below, and the meter itself is what gets
    // read.
    top_ = &metered_;
    if (decompresses_) {
        top_ = &decompress_.emplace(metered_);
    }
    if (reads_ != Reads::bytes) {
        // A log reads on past a bad place of its UTF-16 text, which damages
        // its line only; the bytes of hex text stop there.
        top_ = &text_.emplace(*top_, reads_ == Reads::text ? qax::TextSource::OnBad::mark
                                                           : qax::TextSource::OnBad::stop);
    }
    if (reads_ == Reads::hex) {
        if (prefix_ != nullptr) {
            top_ = &prefixed_.emplace(*text_, *prefix_);
        }
        top_ = &hex_.emplace(*top_);
    }
}

bool SourceStack::follows_compressed()
{
    // followed_ is tested first because compression() may read the input's first bytes.
    if (!followed_ || compression() == qax::Compression::none) {
        return false;
    }
    message("--follow: %s is %s-compressed; a compressed file is read whole, without --follow",
            input_.name(), qax::compression_name(compression()));
    return true;
}

bool SourceStack::restarted()
{
    if (!follow_ || follow_->restarted() == nullptr) {
        return false;
    }
    message("%s: %s; reading it from its start", input_.name(), follow_->restarted());
    // The new text_ starts without the old one's damage, so report_damage() then speaks only of
    // text read since the restart.
    decode();
    return true;
}

bool SourceStack::interrupted() const
{
    return follow_ && follow_->interrupted();
}

int SourceStack::report_damage() const
{
    if (!text_ || text_->damage().empty()) {
        return kSuccess;
    }
    char what[160];
    for (const qax::TextError &error : text_->damage()) {
        qax::format_text_error(what, sizeof what, error);
        message("%s:%s", input_.name(), what);
    }
    return kBadData;
}

int SourceStack::report_failure() const
{
    char what[160];
    // Asked from the top layer down: the first decoder with an error of its own names the cause,
    // and when none has one the failure is the file's.
    if (hex_ && hex_->error() != nullptr) {
        qax::format_hex_error(what, sizeof what, *hex_->error());
        message("%s:%s", input_.name(), what);
        return kBadData;
    }
    if (text_ && text_->error() != nullptr) {
        qax::format_text_error(what, sizeof what, *text_->error());
        message("%s:%s", input_.name(), what);
        return kBadData;
    }
    if (decompress_ && decompress_->error() != nullptr) {
        // Compressed data cut short or damaged: the input's fault.
        message("%s: %s", input_.name(), decompress_->error());
        return kBadData;
    }
    message("%s: read error: %s", input_.name(),
            std::strerror(follow_ ? follow_->error() : file_.error()));
    return kTrouble;
}

} // namespace qaxdbg
