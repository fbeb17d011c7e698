// The COM authentication-information printer: the seven members of a
// COAUTHINFO, one line each, in the order of the record. The enumerated
// members show the symbolic name of the RPC constant their value stands for.
#ifndef QAXDBG_COAUTHINFO_HPP
#define QAXDBG_COAUTHINFO_HPP

#include "QaxDbg.h"
#include "pointer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qax {

// Writes the seven lines; nothing when stream or record is null.
void print_coauthinfo(std::FILE *stream, const COAUTHINFO *record);

// The lines, one per member in the order of the record, described by one
// table of the member each line shows (coauthinfo.cpp). Each but the
// principal name's (principal_name.hpp) can be rendered alone, for readers
// that check a line against the printed text.
inline constexpr std::size_t kCoauthinfoLines = 7;
inline constexpr std::size_t kCoauthinfoPrincipalLine = 2;

// The label of a line: the member's name padded to 21 characters, then ": ".
const char *coauthinfo_label(std::size_t line);

// The name of the member that line shows, as in the header.
const char *coauthinfo_member(std::size_t line);

// The value of the member that line shows (a pointer member as its bits).
std::uintptr_t coauthinfo_value(const COAUTHINFO &record, std::size_t line);

// Sets the member that line shows (a pointer member from its bits).
void set_coauthinfo_value(COAUTHINFO &record, std::size_t line, std::uintptr_t value);

// Renders line (not the principal name's) of record with its line end into
// buffer, zero-terminated; the characters written, or -1 when they do not fit.
int format_coauthinfo_line(char *buffer, std::size_t size, std::size_t line,
                           const COAUTHINFO &record);
// The same for the value line shows (a pointer's bits in the form of a build
// of width), for readers of a log that either build printed.
int format_coauthinfo_line(char *buffer, std::size_t size, std::size_t line, std::uint64_t value,
                           PointerWidth width);

// Whether line shows a pointer member.
bool coauthinfo_shows_pointer(std::size_t line);

} // namespace qax

#endif // QAXDBG_COAUTHINFO_HPP
