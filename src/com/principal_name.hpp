// The principal-name line of the authentication-information printer: the
// pointer, then NULL or the name between double quotes.
#ifndef QAXDBG_PRINCIPAL_NAME_HPP
#define QAXDBG_PRINCIPAL_NAME_HPP

#include "QaxDbg.h"
#include "pointer.hpp"

#include <cstdio>

namespace qax {

// Writes label, "0x" and the pointer as QAX_POINTER_FORMAT shows it, then
// " NULL" for a null name or the name in the locale's narrow encoding
// between double quotes, and the line end.
void write_principal_name(std::FILE *stream, const char *label, const WCHAR *name);

} // namespace qax

#endif // QAXDBG_PRINCIPAL_NAME_HPP
