// Reading a file that grows, as `tail -F` does, for print --follow and scan
// --follow: at the end of the file a read waits for more instead of coming
// short (inotify where there is one, else a short sleep); a file truncated
// under it is read again from its start, and one replaced by another at its
// name is read to its end, then the other from its start (the two told apart
// by host.hpp's FileId); Ctrl-C ends the wait, and the read then comes short
// as at the end of the input.
#ifndef QAXDBG_TOOL_FOLLOW_HPP
#define QAXDBG_TOOL_FOLLOW_HPP

#include "input/reader.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace qaxdbg {

class FollowSource final : public qax::ByteSource {
  public:
    // How much a read waits for: the whole buffer (for readers that take a
    // short read as the end), or any byte at all (for readers that end only
    // at an empty read, so that what is written reaches them at once).
    enum class Fill : std::uint8_t { whole, some };

    // file, opened from path ("" for standard input, which is never opened
    // again); a stream that is no regular file is read to its end (with
    // Fill::some, each read gives what has arrived).
    FollowSource(std::FILE *file, std::string path, Fill fill = Fill::whole);
    ~FollowSource() override;
    FollowSource(const FollowSource &) = delete;
    FollowSource &operator=(const FollowSource &) = delete;

    // Fills buffer whole (Fill::some: with at least one byte), waiting at the
    // end of the file (or for a pipe's bytes) for the rest, standard output
    // flushed first; comes short (Fill::some: empty) on a
    // failure, after Ctrl-C, or when the file was truncated or replaced (the
    // bytes of this read are then dropped, and the next read starts at the
    // file's start).
    std::size_t read(unsigned char *buffer, std::size_t size) override;
    bool failed() const override
    {
        return error_ != 0;
    }
    bool comes_short() const override
    {
        return fill_ == Fill::some;
    }
    // Whether the file has grown (or was truncated or replaced) within
    // milliseconds; of a pipe, whether bytes or its end arrive. Standard
    // output is flushed before it waits, as before every wait for input.
    bool arrives_within(int milliseconds) override;
    int error() const
    {
        return error_;
    }
    // Whether the last short read came from Ctrl-C.
    bool interrupted() const;
    // Whether the last short read came from the file starting anew, and
    // then why ("truncated", "replaced"); reset by the next read.
    const char *restarted() const
    {
        return restarted_;
    }

  private:
    // Waits for the file to change; false when it was truncated or replaced
    // (and is then open at its start) or Ctrl-C came.
    bool wait();
    void watch();
    // Whether a pipe's bytes or end arrive within milliseconds.
    bool pipe_ready(int milliseconds);

    std::FILE *file_;
#ifdef _WIN32
    class PipeReader;
    std::unique_ptr<PipeReader> pipe_; // a pipe's or a terminal's reads (Fill::some)
#endif
    std::string path_;
    bool owned_ = false; // file_ was opened here, after a replacement
    bool regular_ = false;
    Fill fill_;
    std::uint64_t position_ = 0;
    int error_ = 0;
    const char *restarted_ = nullptr;
    int notify_ = -1; // the inotify descriptor, or -1
    int watch_ = -1;
};

// From now on Ctrl-C ends a FollowSource's wait rather than the process.
void catch_interrupt();

} // namespace qaxdbg

#endif // QAXDBG_TOOL_FOLLOW_HPP
