/*
 * Opens the tool's input, looks ahead in it without losing its place, and turns a --skip text into
 * a byte count. The constructor leaves either an open stream or a null one, and the other methods
 * use the stream unchecked, so file() has to be tested first. bytes_left decides for the rest:
 * head and compression read ahead only once it has found a regular file, and resolve_skip counts
 * back from its result.
 */
#include "input_file.hpp"

#include "escaped_text.hpp"
#include "exit_status.hpp"
#include "host.hpp"
#include "numbers.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace qaxdbg {

std::optional<std::uint64_t> resolve_skip(const std::string &text, const Input &input,
                                          bool decompressed)
{
    // A count from the start needs nothing from the input, so it also works on a pipe.
    const std::optional<std::uint64_t> back = skip_from_end(text);
    if (!back) {
        return skip_from_start(text);
    }
    const qax::Compression compression =
        decompressed ? input.compression() : qax::Compression::none;
    if (compression != qax::Compression::none) {
        message("--skip %s: counting from the end needs the size of the decompressed bytes, "
                "which %s does not give (it is %s-compressed)",
                text.c_str(), input.name(), qax::compression_name(compression));
        return std::nullopt;
    }
    const std::optional<std::uint64_t> left = input.bytes_left();
    if (!left) {
        message("--skip %s: counting from the end needs a regular file; %s is not one",
                text.c_str(), input.name());
        return std::nullopt;
    }
    if (*left == 0) {
        // A file that the system says is empty may hold data all the same
        // (/proc files): its end is not known, so nothing counts back from it.
        std::FILE *file = input.file();
        const int c = std::fgetc(file);
        if (c != EOF) {
            std::ungetc(c, file);
            message("--skip %s: counting from the end needs the size of %s, which is unknown "
                    "(the system gives 0 bytes, but it holds data)",
                    text.c_str(), input.name());
            return std::nullopt;
        }
        // Reaching the end set the end-of-file flag, which is cleared; after a read error the
        // flags stay set.
        if (std::ferror(file) == 0) {
            std::clearerr(file);
        }
    }
    // With 100 bytes left, "-30" skips 70, while "-100" and "-200" skip 0: the comparison keeps
    // the unsigned subtraction from wrapping.
    return *left > *back ? *left - *back : 0;
}

Input::Input(const std::string &path)
{
    if (path == "-") {
        file_ = stdin;
        name_ = "(standard input)";
    } else {
        name_ = escaped(path);
        file_ = open_file(path);
        if (file_ == nullptr) {
            message("%s: %s", name_.c_str(), std::strerror(open_error(path, errno)));
            return;
        }
        owned_ = true;
    }
    // A directory opens on some systems and fails only at its first read,
    // which an empty range never makes.
    struct stat status {};
    if (fstat(fileno(file_), &status) == 0 && S_ISDIR(status.st_mode)) {
        message("%s: %s", name_.c_str(), std::strerror(EISDIR));
        if (owned_) {
            std::fclose(file_);
        }
        // Clearing owned_ along with the pointer keeps the destructor from closing the stream a
        // second time.
        file_ = nullptr;
        owned_ = false;
    }
}

std::optional<std::uint64_t> Input::bytes_left() const
{
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const off_t at = ftello(file_);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // A failed ftello (-1) counts as position 0.
    const auto position = static_cast<std::uint64_t>(at > 0 ? at : 0);
    return size > position ? size - position : 0;
}

std::vector<unsigned char> Input::head(std::size_t most) const
{
    std::vector<unsigned char> bytes;
    if (!bytes_left()) {
        return bytes;
    }
    const off_t at = ftello(file_);
    if (at < 0 || fseeko(file_, 0, SEEK_SET) != 0) {
        return bytes;
    }
    bytes.resize(most);
    // Cut to what was read: a most of 512 on a 10-byte file gives 10 bytes.
    bytes.resize(std::fread(bytes.data(), 1, most, file_));
    std::clearerr(file_);
    fseeko(file_, at, SEEK_SET);
    return bytes;
}

qax::Compression Input::compression() const
{
    if (!bytes_left()) {
        return qax::Compression::none;
    }
    const off_t at = ftello(file_);
    if (at < 0) {
        return qax::Compression::none;
    }
    unsigned char magic[qax::kMagicBytes];
    const std::size_t got = std::fread(magic, 1, sizeof magic, file_);
    // A read error comes again when the input is read.
    std::clearerr(file_);
    if (fseeko(file_, at, SEEK_SET) != 0) {
        return qax::Compression::none;
    }
    // A short file gives fewer than kMagicBytes, so only the got bytes that were filled are passed
    // on.
    return qax::compression_of({magic, got});
}

Input::~Input()
{
    // Set only after a successful open, so standard input is left open and a null stream is not
    // closed.
    if (owned_) {
        std::fclose(file_);
    }
}

} // namespace qaxdbg
