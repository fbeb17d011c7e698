// The format scanner of the log scanner: a printf format run backwards. A
// line is taken apart along the literal text and the conversions of the
// format that printed it, and a block reader accepts it only when printing
// the values read gives the line again, byte for byte.
#ifndef QAXDBG_SCAN_FORMAT_SCAN_HPP
#define QAXDBG_SCAN_FORMAT_SCAN_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qax {

enum class Fit : std::uint8_t {
    none, // the line is not of this layout
    bad,  // it is, but its values do not agree or do not fit
    good,
};

struct Scanned {
    Fit fit = Fit::none;
    std::size_t count = 0; // numbers read
    std::size_t end = 0;   // the characters of the line read (of a fit that is not none)
};

// Takes line apart along format: its literal characters must stand in the
// line as they are; each conversion (%X, %d, %u with a zero flag and a
// width) reads a number into values, at most max of them. A final "\n" in
// the format is the end of the line; a format without one matches the start
// of the line. A number with more digits than any 32-bit value has makes the
// fit bad.
Scanned scan_format(std::string_view format, std::string_view line, std::int64_t *values,
                    std::size_t max);

// What printing the numbers a line was read into gives, told without
// printing: known when every conversion of the format is a %X, %d or %u
// followed by literal text that cannot continue its number, and the format
// ends in "\n"; then the line is printed again exactly when printed holds
// (each number stands as printf writes its value: padding, no leading zero
// beyond the width, no "-0") and the conversions get the values read.
struct Reprint {
    bool known = false;
    bool printed = false;
    std::uint32_t as_signed = 0; // bit i: conversion i is a %d, its value a 32-bit int

    // The number conversion i writes for its argument arg.
    std::int64_t shown(std::size_t i, std::uint32_t arg) const
    {
        return (as_signed >> i & 1u) != 0 ? std::int64_t{static_cast<std::int32_t>(arg)}
                                          : std::int64_t{arg};
    }
};

// scan_format, and what printing the numbers read gives into reprint.
Scanned scan_format(std::string_view format, std::string_view line, std::int64_t *values,
                    std::size_t max, Reprint &reprint);

// A format taken apart once, to scan many lines along it: its literal runs
// and its conversions. Only a format that the scanner can also test for
// being printed again has a plan (see Reprint: %X, %d and %u conversions,
// each followed by text that ends its number, and a final "\n").
class FormatPlan {
  public:
    static constexpr std::size_t kMaxConversions = 12;

    FormatPlan() = default;
    explicit FormatPlan(const char *format);

    // False when format has no plan.
    bool usable() const
    {
        return usable_;
    }

    // What scan_format(format, line, values, max, reprint) gives, by the plan.
    Scanned scan(std::string_view line, std::int64_t *values, std::size_t max,
                 Reprint &reprint) const;

  private:
    struct Step {
        std::uint16_t literal_at = 0; // the literal text before the conversion
        std::uint16_t literal_size = 0;
        std::uint16_t width = 0;
        char conv = 0;
        bool zero = false;
        bool padded_hex = false;    // a %0NX of at most eight digits
        bool plain_decimal = false; // a %d or %u without a width
    };
    const char *format_ = nullptr;
    Step steps_[kMaxConversions] = {};
    std::uint16_t count_ = 0;
    std::uint16_t tail_at_ = 0; // the literal text after the last conversion
    std::uint16_t tail_size_ = 0;
    std::uint32_t as_signed_ = 0;
    bool usable_ = false;
};

// The plans of the formats a scanner meets, each made the first time it is
// asked for; a fixed number of them, kept for as long as the scanner lives.
class FormatPlans {
  public:
    FormatPlans();

    // format's plan; null when it has none (or no room is left): scan it
    // with scan_format.
    const FormatPlan *find(const char *format)
    {
        for (std::size_t i = slot_of(format);; i = (i + 1) % kSlots) {
            const Slot &slot = slots_[i];
            if (slot.format == format) {
                return slot.plan.usable() ? &slot.plan : nullptr;
            }
            if (slot.format == nullptr) {
                return add(i, format);
            }
        }
    }

  private:
    // Where format's search begins: formats are a program's constants, told
    // apart by their addresses.
    static std::size_t slot_of(const char *format)
    {
        const auto key = reinterpret_cast<std::uintptr_t>(format);
        return static_cast<std::size_t>((std::uint64_t{key} >> 3) * 0x9E3779B97F4A7C15u >> 54) %
               kSlots;
    }
    // Makes format's plan in the free slot i.
    const FormatPlan *add(std::size_t i, const char *format);

    struct Slot {
        const char *format = nullptr;
        FormatPlan plan;
    };
    static constexpr std::size_t kSlots = 1024; // a power of two, well above the catalog's
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// True when the length bytes of rendered (a formatted line, length < 0 when
// formatting failed) are line: with line_end, the whole line and its "\n";
// without, the start of line.
bool same_line(const char *rendered, int length, std::string_view line, bool line_end);

} // namespace qax

#endif // QAXDBG_SCAN_FORMAT_SCAN_HPP
