// The principal name is a zero-terminated string of UTF-16 code units.
//
// On Windows the runtime's own wide-string conversion ("%ls") turns it into
// the narrow code page, within the line's one write.
//
// Linux has no 16-bit wide string in printf, so the code units are joined
// into characters here (a surrogate pair into one) and each is converted to
// the current locale's multibyte encoding with c32rtomb. A character the
// locale cannot represent, and an unpaired surrogate, become "?". The text
// goes out through a fixed buffer, so a long name takes several writes; the
// stream stays locked across them, and no other thread's output can fall
// inside the line.
#include "principal_name.hpp"

#include "QaxDbg.h"
#include "common/utf16.hpp"
#include "output/output.h"

#ifndef _WIN32
#include <climits>
#include <cuchar>
#include <cwchar>
#endif

namespace qax {

#ifndef _WIN32
namespace {

// The multibyte text of a UTF-16 string, produced a buffer at a time.
class LocaleText {
  public:
    explicit LocaleText(const char16_t *units) : next_(units)
    {
    }

    bool done() const
    {
        return done_;
    }

    // Fills buffer with the text of as many whole characters as fit and a
    // terminating zero; size must exceed MB_LEN_MAX.
    void fill(char *buffer, std::size_t size)
    {
        std::size_t used = 0;
        while (!done_ && size - used > MB_LEN_MAX) {
            used += convert(next_character(), buffer + used);
        }
        buffer[used] = '\0';
    }

  private:
    static constexpr char32_t kUnpaired = 0xFFFFFFFFu;

    // The next character; 0 at the end, kUnpaired for a lone surrogate.
    char32_t next_character()
    {
        const char16_t unit = *next_;
        if (unit == 0) {
            return 0;
        }
        ++next_;
        if (utf16::is_high_surrogate(unit) && utf16::is_low_surrogate(*next_)) {
            const char16_t low = *next_++;
            return utf16::join_surrogates(unit, low);
        }
        if (utf16::is_surrogate(unit)) {
            return kUnpaired;
        }
        return unit;
    }

    // Writes the bytes of character at out (at most MB_LEN_MAX), returns
    // their count. At the end, the bytes that return a stateful encoding to
    // its initial shift state, without the zero.
    std::size_t convert(char32_t character, char *out)
    {
        if (character == 0) {
            done_ = true;
            const std::size_t length = std::c32rtomb(out, U'\0', &state_);
            return length == static_cast<std::size_t>(-1) ? 0 : length - 1;
        }
        const std::mbstate_t before = state_;
        std::size_t length = static_cast<std::size_t>(-1);
        if (character != kUnpaired) {
            length = std::c32rtomb(out, character, &state_);
        }
        if (length == static_cast<std::size_t>(-1)) {
            state_ = before;
            length = std::c32rtomb(out, U'?', &state_);
        }
        return length == static_cast<std::size_t>(-1) ? 0 : length;
    }

    const char16_t *next_;
    std::mbstate_t state_{};
    bool done_ = false;
};

} // namespace
#endif

void write_principal_name(std::FILE *stream, const char *head, std::uint64_t pointer)
{
    static constexpr char kEnd[] = "\"\n";
    // The caller's pointer, which the record's image holds as its bits.
    const auto *name = reinterpret_cast<const WCHAR *>( // NOLINT(performance-no-int-to-ptr)
        static_cast<std::uintptr_t>(pointer));
#ifdef _WIN32
    qax_fprintf(stream, "%s%ls%s", head, name, kEnd);
#else
    LocaleText text(name);
    char piece[256];
    text.fill(piece, sizeof piece);
    if (text.done()) {
        qax_fprintf(stream, "%s%s%s", head, piece, kEnd);
        return;
    }
    flockfile(stream);
    qax_fprintf(stream, "%s%s", head, piece);
    while (!text.done()) {
        text.fill(piece, sizeof piece);
        qax_fprintf(stream, "%s", piece);
    }
    qax_fprintf(stream, "%s", kEnd);
    funlockfile(stream);
#endif
}

} // namespace qax
