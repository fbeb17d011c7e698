// QaxRegImportFile and QaxRegExportFile: .reg files to and from the store.
//
// An import reads its whole file twice: once to check it, changing
// nothing, and once, under the store's lock, to apply it. A bad file thus
// changes nothing, and no other thread sees half of a good one.
#include "QaxPlatform.h"
#include "byte_order_mark.hpp"
#include "regfile_export.hpp"
#include "regfile_parse.hpp"
#include "registry_store.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <shared_mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using qaxreg::Key;
using qaxreg::Store;

// Sink for the first pass of an import: it drops every entry, so that parse_reg runs only for its
// verdict and the position of the first fault.
class CheckOnly final : public qaxreg::RegSink {
  public:
    void open_key(int, std::string_view) override
    {
    }
    void delete_key(int, std::string_view) override
    {
    }
    void set_value(std::string_view, DWORD, const BYTE *, std::size_t) override
    {
    }
    void delete_value(std::string_view) override
    {
    }
};

// Applies entries to the store; the caller holds its lock exclusively.
class Apply final : public qaxreg::RegSink {
  public:
    explicit Apply(Store &store) : store_(store)
    {
    }
    void open_key(int root, std::string_view path) override
    {
        // create_path wants a place to say whether the key is new; an import has no use for the
        // answer. key_ becomes the target of the values that follow.
        bool created = false;
        // The reader has checked every name's length already.
        qaxreg::create_path(store_.root(root), path, key_, created);
    }
    void delete_key(int root, std::string_view path) override
    {
        // Forgotten first, since the key of the last [key] line may lie in the subtree that goes
        // away: after [HKEY_USERS\a\b], the entry [-HKEY_USERS\a] would leave key_ pointing to a
        // deleted key.
        key_ = nullptr;
        // A path that is not there is no error, and a key without a parent is left alone.
        if (Key *found = qaxreg::find_path(store_.root(root), path);
            found != nullptr && found->parent != nullptr) {
            qaxreg::delete_subkey(*found->parent, *found);
        }
    }
    void set_value(std::string_view name, DWORD type, const BYTE *data, std::size_t size) override
    {
        qaxreg::set_value(*key_, name, type, data, size);
    }
    void delete_value(std::string_view name) override
    {
        qaxreg::delete_value(*key_, name);
    }

  private:
    Store &store_;
    // Target of set_value and delete_value, which do not test it: the parser sends values only
    // after an open_key with no delete_key since.
    Key *key_ = nullptr;
};

// Maps the errno of a failed file call to a Win32 code; a number not listed gives otherwise, so
// that opening, reading and writing each keep their own general error. EISDIR matters for reads:
// on Linux fopen with "rb" opens a directory and only the read fails.
LONG error_of_errno(int number, LONG otherwise)
{
    switch (number) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return otherwise;
    }
}

void say(char *error, std::size_t error_size, const char *path, const char *what)
{
    if (error != nullptr && error_size > 0) {
        std::snprintf(error, error_size, "%s: %s", path, what);
    }
}

LONG read_file(const char *path, std::vector<unsigned char> &bytes, char *error,
               std::size_t error_size)
{
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        const int number = errno;
        say(error, error_size, path, std::strerror(number));
        return error_of_errno(number, ERROR_CANTOPEN);
    }
    // Closes the file as well, so whoever calls it must return straight away.
    const auto too_large = [&] {
        std::fclose(file);
        char what[64];
        std::snprintf(what, sizeof what, "the file is larger than %u MiB",
                      QAX_REG_FILE_MAX_BYTES / (1024u * 1024u));
        say(error, error_size, path, what);
        return ERROR_FILE_TOO_LARGE;
    };
    // A regular file says its size: a huge one is refused before any read.
    // Anything else (a pipe, a device) is read up to the limit.
    struct stat status {};
    if (::fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > QAX_REG_FILE_MAX_BYTES) {
        return too_large();
    }
    unsigned char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Tested before the insert, so bytes never grows past the limit; a file of exactly that
        // size still passes.
        if (bytes.size() + got > QAX_REG_FILE_MAX_BYTES) {
            return too_large();
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread gives 0 both at the end and on an error; ferror tells them apart. It and errno are
    // read before fclose, which ends the stream and may change errno.
    const bool failed = std::ferror(file) != 0;
    const int number = errno;
    std::fclose(file);
    if (failed) {
        say(error, error_size, path, std::strerror(number));
        return error_of_errno(number, ERROR_READ_FAULT);
    }
    return ERROR_SUCCESS;
}

LONG write_file(const char *path, const std::u16string &text)
{
    // A failed export removes only a file it created itself: the path may
    // name something that was there before (a device, another file).
    struct stat before {};
    // Asked before fopen, since "wb" creates the file and the answer would then be yes.
    const bool existed = ::stat(path, &before) == 0;
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        return error_of_errno(errno, ERROR_CANTWRITE);
    }
    // UTF-16LE after its byte-order mark, written in pieces.
    bool ok = std::fwrite(qax::bom::kUtf16leMark.data(), 1, qax::bom::kUtf16leMark.size(), file) ==
              qax::bom::kUtf16leMark.size();
    std::vector<unsigned char> chunk;
    // In UTF-16 units: a full piece makes 65536 bytes, so a large export needs only a small second
    // buffer.
    constexpr std::size_t piece = 32768;
    for (std::size_t at = 0; ok && at < text.size(); at += piece) {
        chunk.clear();
        for (std::size_t i = at; i < text.size() && i < at + piece; ++i) {
            // Low byte first: u'A', 0x0041, goes out as 41 00.
            chunk.push_back(static_cast<unsigned char>(text[i]));
            chunk.push_back(static_cast<unsigned char>(text[i] >> 8));
        }
        ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
    }
    // fclose stands on the left so that it runs even after a failed write; it also flushes the
    // last buffered bytes, so its failure counts as a write error.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        if (!existed) {
            std::remove(path);
        }
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

} // namespace

extern "C" {

QAXPLATFORM_API LONG QaxRegImportFile(const char *path, char *error, size_t error_size)
{
    if (error != nullptr && error_size > 0) {
        error[0] = '\0';
    }
    if (path == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    try {
        std::vector<unsigned char> bytes;
        if (const LONG status = read_file(path, bytes, error, error_size);
            status != ERROR_SUCCESS) {
            return status;
        }
        // The first pass runs without the lock, so a long check holds up no other thread.
        qaxreg::ParseError fault;
        CheckOnly check;
        if (!qaxreg::parse_reg(bytes.data(), bytes.size(), check, fault)) {
            if (error != nullptr && error_size > 0) {
                std::snprintf(error, error_size, "%s:%zu:%zu: %s", path, fault.line, fault.column,
                              fault.expected);
            }
            return ERROR_INVALID_DATA;
        }
        Store &store = Store::instance();
        const std::unique_lock lock(store.tree_mutex());
        Apply apply(store);
        // The same bytes were accepted just before, so the result is not looked at again.
        qaxreg::parse_reg(bytes.data(), bytes.size(), apply, fault);
        return ERROR_SUCCESS;
    } catch (...) {
        say(error, error_size, path, "out of memory");
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

QAXPLATFORM_API LONG QaxRegExportFile(HKEY key, const char *key_path, const char *path)
{
    try {
        Store &store = Store::instance();
        qaxreg::Ref base;
        // The handle is judged first: with a bad key and a null path the caller gets the key's
        // error.
        if (const LONG status = store.resolve(key, base); status != ERROR_SUCCESS) {
            return status;
        }
        if (path == nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
        if (key_path != nullptr && key_path[0] == '\\') {
            return ERROR_BAD_PATHNAME;
        }
        std::u16string text;
        {
            const std::shared_lock lock(store.tree_mutex());
            // Asked under the lock, because another thread may have deleted the key since resolve
            // returned.
            if (base.key->deleted) {
                return ERROR_KEY_DELETED;
            }
            const Key *top =
                qaxreg::find_path(*base.key, key_path != nullptr ? key_path : std::string_view());
            if (top == nullptr) {
                return ERROR_FILE_NOT_FOUND;
            }
            if (const LONG status = qaxreg::render_reg(*top, text); status != ERROR_SUCCESS) {
                return status;
            }
        }
        // The lock is released by now: text is a finished copy, so a slow disk holds up no thread
        // that wants to change the store.
        return write_file(path, text);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

} // extern "C"
