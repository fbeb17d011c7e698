// The writer of .reg files: "Windows Registry Editor Version 5.00" text of a
// key and all below it, which the reader takes back to the same keys and
// values.
#ifndef QAXPLATFORM_REGFILE_EXPORT_HPP
#define QAXPLATFORM_REGFILE_EXPORT_HPP

#include "QaxPlatform.h"
#include "registry_store.hpp"

#include <string>

namespace qaxreg {

// The text of top and its subtree, without the byte-order mark (tree lock
// held, shared at least). A key gets a [key] line when it has values or no
// subkeys; a key with subkeys and no values is made again by its subkeys'
// lines. ERROR_INVALID_DATA for a name that no line can hold (one with a
// line break).
LONG render_reg(const Key &top, std::u16string &text);

} // namespace qaxreg

#endif // QAXPLATFORM_REGFILE_EXPORT_HPP
