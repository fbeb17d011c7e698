// The 18 exported record printers by type name, each callable with an
// untyped record: for tests and benchmarks that must go through the exports
// themselves, not the field tables behind them.
#ifndef QAXDBG_TEST_EXPORTED_PRINTERS_HPP
#define QAXDBG_TEST_EXPORTED_PRINTERS_HPP

#include "QaxDbg.h"

#include <cstdio>

namespace qaxtest {

struct ExportedPrinter {
    const char *name;
    void (*print)(std::FILE *stream, const void *record);
};

template <typename Record, void (*Print)(std::FILE *, const Record *)>
void print_untyped(std::FILE *stream, const void *record)
{
    Print(stream, static_cast<const Record *>(record));
}

// clang-format off
#define QAX_EXPORTED(Type) ExportedPrinter{#Type, &print_untyped<Type, &fPrint_##Type>}
inline constexpr ExportedPrinter kExportedPrinters[] = {
    QAX_EXPORTED(V_FRAME), QAX_EXPORTED(V_ERR), QAX_EXPORTED(V_STATUS), QAX_EXPORTED(V_TIME),
    QAX_EXPORTED(V_VTIME), QAX_EXPORTED(V_VTC), QAX_EXPORTED(V_VTCREG), QAX_EXPORTED(V_READ),
    QAX_EXPORTED(V_SINF), QAX_EXPORTED(VTIMER), QAX_EXPORTED(V_LOG), QAX_EXPORTED(V_DEFRSC),
    QAX_EXPORTED(V_DEFSC), QAX_EXPORTED(V_RDRSC), QAX_EXPORTED(V_WRTSC), QAX_EXPORTED(V_IOR),
    QAX_EXPORTED(V_DEBUG), QAX_EXPORTED(QAX_V_TDR),
};
#undef QAX_EXPORTED
// clang-format on

} // namespace qaxtest

#endif // QAXDBG_TEST_EXPORTED_PRINTERS_HPP
