// QaxDbg.dll as the Windows loader sees it: each export of the list found by
// name and by ordinal, the entry routine's answers, and a loaded copy writing
// to the caller's own FILE.
#include "QaxDbg.h"
#include "support/capture.hpp"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

// The DLL's entry routine, compiled into this program too (src/output/dllmain.c).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

struct Export {
    unsigned ordinal;
    const char *name;
};

// Generated from src/exports.txt.
const Export kExports[] = {
#include "qaxdbg_exports.inc"
};

unsigned ordinal_of(const std::string &name)
{
    for (const Export &entry : kExports) {
        if (name == entry.name) {
            return entry.ordinal;
        }
    }
    return 0;
}

using FramePrinter = void(QAXDBG_CALL *)(FILE *, const V_FRAME *);

// GetProcAddress's result as the function type it is known to have.
template <typename Function> Function as(FARPROC proc)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

DWORD WINAPI idle_thread(LPVOID)
{
    return 0;
}

std::string module_path(HMODULE module)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, length);
}

TEST(WindowsDll, FindsEachExportByNameAndByOrdinal)
{
    HMODULE dll = LoadLibraryA("QaxDbg.dll");
    ASSERT_NE(dll, nullptr) << "LoadLibraryA failed, error " << GetLastError();
    for (const Export &entry : kExports) {
        SCOPED_TRACE(entry.name);
        const FARPROC by_name = GetProcAddress(dll, entry.name);
        EXPECT_NE(by_name, nullptr);
        EXPECT_EQ(GetProcAddress(dll, MAKEINTRESOURCEA(entry.ordinal)), by_name);
        // The names carry no cdecl or stdcall decoration.
        std::string decorated(1, '_');
        decorated += entry.name;
        EXPECT_EQ(GetProcAddress(dll, decorated.c_str()), nullptr);
    }
    EXPECT_TRUE(FreeLibrary(dll));
}

TEST(WindowsDll, EntryRoutineReportsSuccessForEveryNotification)
{
    for (DWORD reason :
         {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH}) {
        EXPECT_TRUE(DllMain(nullptr, reason, nullptr)) << "reason " << reason;
    }
}

// A second copy of the DLL, loaded and unloaded while a thread comes and
// goes, prints into a FILE that this program opened: one C runtime for both.
TEST(WindowsDll, LoadedCopyWritesToTheCallersStream)
{
    const std::string copy = qaxtest::temp_path("dll") + ".dll";
    ASSERT_TRUE(
        CopyFileA(module_path(GetModuleHandleA("QaxDbg.dll")).c_str(), copy.c_str(), FALSE));

    HMODULE dll = LoadLibraryA(copy.c_str());
    ASSERT_NE(dll, nullptr) << "LoadLibraryA failed, error " << GetLastError();
    EXPECT_NE(dll, GetModuleHandleA("QaxDbg.dll"));

    HANDLE thread = CreateThread(nullptr, 0, idle_thread, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);

    V_FRAME frame{};
    frame.request_id = 42;
    frame.dest_stn = 0x0102;
    const auto print =
        as<FramePrinter>(GetProcAddress(dll, MAKEINTRESOURCEA(ordinal_of("fPrint_V_FRAME"))));
    ASSERT_NE(print, nullptr);
    const std::string through_copy = qaxtest::capture([&](FILE *out) { print(out, &frame); });
    EXPECT_EQ(through_copy, qaxtest::capture([&](FILE *out) { fPrint_V_FRAME(out, &frame); }));
    EXPECT_EQ(through_copy.substr(0, 33), "Request ID      : 0x0000002A(42)\n");

    EXPECT_TRUE(FreeLibrary(dll));
    EXPECT_TRUE(DeleteFileA(copy.c_str()));
}

} // namespace
