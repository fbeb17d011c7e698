// The one reader of dump text lines, shared by every reader of dump text
// (the --hex decoder and the log scanner): one line read back into its
// address and bytes, the rules by which lines join into one dump, and the
// page prompt that a paged dump leaves in its text.
//
// A line is a dump line only when it is exactly, byte for byte, the line
// that render_dump_line writes for the address and bytes it shows: address,
// hex area (upper-case digits, as the dump writes them), padding and
// character column. A line that reads back therefore prints back the same,
// but for the spaces it ended in: an editor that strips trailing spaces may
// have taken them off (a byte 0x20 shows as a space, and a line of them
// ends after its hex digits), so a line may lack the spaces its rendering
// ends in. Its bytes are then those of its hex digits, which stand whole,
// and every character missing is one of them that shows as a space.
//
// Lines join into one dump while each line's address is the previous line's
// plus its byte count (modulo 2^32). A new dump begins after a short line
// (a dump's last line), after a page prompt that the reader quit at (no "\r"
// after it), after an empty or "#" line, and at a line whose address is the
// one the input's first dump began at (dumps of several files one after
// another, each from 0). Any other address is wrong.
#ifndef QAXDBG_INPUT_DUMP_LINE_HPP
#define QAXDBG_INPUT_DUMP_LINE_HPP

#include "dump/dump.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qax {

// What both readers of hex text expect where a byte's digits stand, in the
// words of a message: a dump line's hex area and xxd -p text alike.
inline constexpr const char *kExpectPair = "a hex digit pair";
inline constexpr const char *kExpectSecondDigit = "a second hex digit";

// The address and bytes one dump line shows.
struct DumpLine {
    std::uint32_t address = 0;
    unsigned char bytes[kDumpBytesPerLine] = {};
    std::size_t count = 0; // 1 to 16
};

// What reading a text line as a dump line found.
struct DumpLineRead {
    bool ok = false;
    DumpLine line; // when ok
    // When not ok: the first column (from 0) where text differs from every
    // dump line, text.size() when it ends too early, and what a dump line
    // has there ("a hex digit of the address", "the end of the line", ...).
    std::size_t column = 0;
    const char *expected = nullptr;
};

// Reads text, one line without its line end, as a dump line.
DumpLineRead read_dump_line(std::string_view text) noexcept;

// True when text starts as a dump line does: eight hex digits (either case),
// ten spaces and a hex digit. A reader that must tell a damaged dump line
// from other text (the first line of a --hex input) takes such a line for a
// dump line and reports where it is wrong.
bool starts_as_dump_line(std::string_view text) noexcept;

// How a line of dump text begins with a page prompt.
enum class DumpPrompt : std::uint8_t {
    none, // no prompt at its start
    key,  // the prompt and "\r": a key was pressed, the dump goes on
    quit, // the prompt alone: the reader quit there, the dump ended
};

// The prompt at the start of text (if any) and its length with the "\r"
// that follows a key; what follows it is read as the rest of the line (the
// next dump's first line may stand there after a quit). A line that ended in
// "\r\n" must be given without it: the prompt of "prompt\r\n" is a quit.
struct DumpPromptRead {
    DumpPrompt kind = DumpPrompt::none;
    std::size_t length = 0;
};
DumpPromptRead read_dump_prompt(std::string_view text) noexcept;

// Where each dump line of an input stands, by the rules above.
class DumpSequence {
  public:
    enum class Place : std::uint8_t {
        begins,    // the first line of a dump
        continues, // the next line of the open dump
        wrong,     // an address that neither continues nor begins a dump
    };

    // Where a line at address stands, given the lines taken before it.
    Place place(std::uint32_t address) const noexcept
    {
        if (!open_) {
            return Place::begins;
        }
        if (address == next_) {
            return Place::continues;
        }
        return address == first_ ? Place::begins : Place::wrong;
    }

    // Takes a line whose place was not wrong; a short line ends its dump.
    void take(const DumpLine &line) noexcept
    {
        if (!started_) {
            started_ = true;
            first_ = line.address;
        }
        open_ = line.count == kDumpBytesPerLine;
        next_ = line.address + static_cast<std::uint32_t>(line.count);
    }

    // Ends the open dump: an empty or "#" line, or a prompt quit at.
    void end() noexcept
    {
        open_ = false;
    }

    // Goes on as if a dump at first had been taken before (a reader that
    // starts inside an input whose first dump began there).
    void assume_first(std::uint32_t first) noexcept
    {
        started_ = true;
        first_ = first;
        open_ = false;
    }

    // Whether a dump is open (its last line taken was a whole line).
    bool open() const noexcept
    {
        return open_;
    }

    // The address that continues the open dump (when a dump is open).
    // Whether a dump was taken yet, and the address the first one began at.
    bool started() const noexcept
    {
        return started_;
    }
    std::uint32_t first_address() const noexcept
    {
        return first_;
    }

    std::uint32_t next_address() const noexcept
    {
        return next_;
    }

  private:
    std::uint32_t first_ = 0; // the input's first dump began here
    std::uint32_t next_ = 0;
    bool started_ = false;
    bool open_ = false;
};

} // namespace qax

#endif // QAXDBG_INPUT_DUMP_LINE_HPP
