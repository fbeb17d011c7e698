// Byte-order marks: the one place that knows their bytes and tells which
// one a text begins with. Header only, without platform headers: the text
// source of dump text and logs, the threaded log scan and the Linux
// stand-in's .reg parser use it, each deciding what a mark means to it.
#ifndef QAXDBG_COMMON_BYTE_ORDER_MARK_HPP
#define QAXDBG_COMMON_BYTE_ORDER_MARK_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qax {

// The UTF-8 byte-order mark, which a text may begin with.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

namespace bom {

// The UTF-16 marks: U+FEFF in either byte order.
inline constexpr std::string_view kUtf16leMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16beMark = "\xFE\xFF";

// The bytes of the longest mark: enough of a text's start to tell.
inline constexpr std::size_t kMaxSize = 3;

enum class Mark : std::uint8_t { none, utf8, utf16le, utf16be };

struct Found {
    Mark mark;
    std::size_t size; // the mark's bytes; 0 for none
};

constexpr bool starts_with(const unsigned char *head, std::size_t size, std::string_view mark)
{
    if (size < mark.size()) {
        return false;
    }
    for (std::size_t i = 0; i < mark.size(); ++i) {
        if (head[i] != static_cast<unsigned char>(mark[i])) {
            return false;
        }
    }
    return true;
}

// The mark that the first size bytes of a text begin with. A text shorter
// than kMaxSize bytes is told by the bytes it has.
constexpr Found classify(const unsigned char *head, std::size_t size)
{
    if (starts_with(head, size, kUtf16leMark)) {
        return {Mark::utf16le, kUtf16leMark.size()};
    }
    if (starts_with(head, size, kUtf16beMark)) {
        return {Mark::utf16be, kUtf16beMark.size()};
    }
    if (starts_with(head, size, kUtf8Mark)) {
        return {Mark::utf8, kUtf8Mark.size()};
    }
    return {Mark::none, 0};
}

static_assert(kUtf8Mark.size() == kMaxSize && kUtf16leMark.size() < kMaxSize);
static_assert([] {
    constexpr unsigned char kText[] = {0xEF, 0xBB, 0xBF, 'a'};
    return classify(kText, 4).mark == Mark::utf8 && classify(kText, 3).size == 3 &&
           classify(kText, 2).mark == Mark::none;
}());

} // namespace bom
} // namespace qax

#endif // QAXDBG_COMMON_BYTE_ORDER_MARK_HPP
