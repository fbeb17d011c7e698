// The input file named on qaxdbg's command line.
#ifndef QAXDBG_TOOL_INPUT_FILE_HPP
#define QAXDBG_TOOL_INPUT_FILE_HPP

#include "input/decompress.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qaxdbg {

// The input named on the command line: "-" is standard input. Opened in
// binary mode; name() is what messages call it (its control characters
// escaped).
class Input {
  public:
    explicit Input(const std::string &path);
    ~Input();
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    // Null when the file could not be opened or is a directory (a message
    // has been written).
    std::FILE *file() const
    {
        return file_;
    }
    const char *name() const
    {
        return name_.c_str();
    }

    // The bytes from where the input stands to its end, when it is a regular
    // file (not a pipe or a terminal).
    std::optional<std::uint64_t> bytes_left() const;

    // Up to most of the input's first bytes, when it is a regular file (read
    // again from its start); none for a pipe or a terminal.
    std::vector<unsigned char> head(std::size_t most) const;

    // The compression of a regular file's bytes from where it stands, read
    // ahead and sought back; none for other input (a pipe's bytes cannot be
    // read twice: its source stack finds out as it reads).
    qax::Compression compression() const;

  private:
    std::FILE *file_ = nullptr;
    std::string name_;
    bool owned_ = false;
};

// The bytes to skip for a checked --skip text: its number, or for "-N" all
// but the last N bytes of input. Empty, after a message, when "-N" is given
// for an input that is not a regular file, or for one whose size is unknown
// (the system gives 0 bytes but it holds data).
// With decompressed, the input's bytes are read decompressed: "-N" is
// refused for a compressed file, whose decompressed size is not known.
std::optional<std::uint64_t> resolve_skip(const std::string &text, const Input &input,
                                          bool decompressed = false);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_INPUT_FILE_HPP
