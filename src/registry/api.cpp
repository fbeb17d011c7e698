// Exported registry helpers: thin wrappers over walk.cpp and value.cpp.
#include "QaxDbg.h"
#include "registry.hpp"

extern "C" {

// Gives the registry helpers C linkage, so callers link to them by plain names without C++
// mangling. Arguments and the int32_t result pass through unchanged, which leaves the rules on
// them to the qax::registry functions.
QAXDBG_API int32_t QAXDBG_CALL ForEachKey(HKEY base_key, const char *key_path,
                                          QAX_KEY_CALLBACK callback)
{
    return qax::registry::for_each_key(base_key, key_path, callback);
}

QAXDBG_API int32_t QAXDBG_CALL ForEachValue(HKEY base_key, const char *key_path,
                                            QAX_VALUE_CALLBACK callback)
{
    return qax::registry::for_each_value(base_key, key_path, callback);
}

// The three output pointers go on as given; nothing is buffered or copied here.
QAXDBG_API int32_t QAXDBG_CALL GetValueData(HKEY base_key, const char *key_path,
                                            const char *entry_name, DWORD *type_out, BYTE *data_out,
                                            DWORD *length_out)
{
    return qax::registry::get_value_data(base_key, key_path, entry_name, type_out, data_out,
                                         length_out);
}

// Unlike GetValueData, this takes no output pointers, so the caller gets back only the result
// code.
QAXDBG_API int32_t QAXDBG_CALL PrintValue(HKEY base_key, const char *key_path,
                                          const char *entry_name)
{
    return qax::registry::print_value(base_key, key_path, entry_name);
}

} // extern "C"
