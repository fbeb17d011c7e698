// The COM authentication-information printer: the seven members of a
// COAUTHINFO, one line each, in the order of the record. The enumerated
// members show the symbolic name of the RPC constant their value stands for.
#ifndef QAXDBG_COAUTHINFO_HPP
#define QAXDBG_COAUTHINFO_HPP

#include "QaxDbg.h"

#include <cstdio>

namespace qax {

// Writes the seven lines; nothing when stream or record is null.
void print_coauthinfo(std::FILE *stream, const COAUTHINFO *record);

} // namespace qax

#endif // QAXDBG_COAUTHINFO_HPP
