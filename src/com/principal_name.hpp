// The text of the principal-name line of the authentication-information
// printer: the name a live record's pointer points to, a zero-terminated
// string of UTF-16 code units.
#ifndef QAXDBG_PRINCIPAL_NAME_HPP
#define QAXDBG_PRINCIPAL_NAME_HPP

#include <cstdint>
#include <cstdio>

namespace qax {

// Writes head (the line up to the opening quote), the name at pointer in the
// locale's narrow encoding, and the closing quote and line end. pointer is
// a live WCHAR string of this process: nothing else reads through it.
void write_principal_name(std::FILE *stream, const char *head, std::uint64_t pointer);

} // namespace qax

#endif // QAXDBG_PRINCIPAL_NAME_HPP
