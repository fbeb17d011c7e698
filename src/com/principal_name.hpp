// The principal-name line of the authentication-information printer: the
// pointer, then NULL or the name between double quotes.
#ifndef QAXDBG_PRINCIPAL_NAME_HPP
#define QAXDBG_PRINCIPAL_NAME_HPP

#include "QaxDbg.h"
#include "pointer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qax {

// Writes label, "0x" and the pointer in this build's form (pointer.hpp), then
// " NULL" for a null name or the name in the locale's narrow encoding
// between double quotes, and the line end.
void write_principal_name(std::FILE *stream, const char *label, const WCHAR *name);

// The line's start as write_principal_name writes it, into buffer: for a null
// name the whole line ("... NULL\n"); otherwise up to the opening quote,
// which kPrincipalNameEnd (the closing quote and the line end) follows after
// the name. The characters written, or -1 when they do not fit.
int format_principal_head(char *buffer, std::size_t size, const char *label, const WCHAR *name);
// The same for a name pointer's bits (0: NULL) in the form of a build of
// width, for readers of a log that either build printed.
int format_principal_head(char *buffer, std::size_t size, const char *label, std::uint64_t bits,
                          PointerWidth width);
inline constexpr char kPrincipalNameEnd[] = "\"\n";

} // namespace qax

#endif // QAXDBG_PRINCIPAL_NAME_HPP
